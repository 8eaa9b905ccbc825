#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "art/painters.h"
#include "platform/sdl/art_library.h"

namespace platform::sdl {

bool PreferSoftwareRenderer(const char* renderDriver, bool gpuDevice,
                            const char* libglAlwaysSoftware) {
    if (renderDriver && *renderDriver) return false;  // the player's choice stands
    const bool forcedSoftware = libglAlwaysSoftware && *libglAlwaysSoftware &&
                                std::string_view(libglAlwaysSoftware) != "0" &&
                                std::string_view(libglAlwaysSoftware) != "false";
    return !gpuDevice || forcedSoftware;
}

bool SoftwareGlRenderer(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "SWR", "Software Rasterizer"})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

namespace {

RendererPtr OpenSoftwareRenderer(SDL_Window* window) {
    // Straight into the window's surface (shared memory under X11): SDL would otherwise
    // present that surface through a GL texture, loading the very driver we avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

#ifndef __EMSCRIPTEN__
// A GPU the kernel drives shows up as a render node. Where the platform says nothing, assume
// one: desktops elsewhere have one.
bool GpuDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
#else
    return true;
#endif
}

// The GL context the accelerated renderer made, by name; empty for any other renderer.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    const std::string_view driver = info.name;
    if (!driver.starts_with("opengl")) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

#endif

#ifdef __EMSCRIPTEN__
// Asking for a 2D context on a canvas that already holds WebGL gives none, and SDL's software
// path would then fail inside the page's script rather than report it.
EM_JS(int, CanvasTakes2d, (), { return Module['canvas'].getContext('2d') ? 1 : 0; });

// The page draws through WebGL whatever rasterises it behind (a phone's GPU, or a software GL
// on a machine without one): the desktop's software-GL check does not apply there.
RendererPtr OpenRenderer(SDL_Window* window) {
    RendererPtr r(
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!r) r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
    if (!r && CanvasTakes2d()) r = OpenSoftwareRenderer(window);
    return r;
}
#else
RendererPtr OpenRenderer(SDL_Window* window) {
    if (PreferSoftwareRenderer(SDL_GetHint(SDL_HINT_RENDER_DRIVER), GpuDevice(),
                               std::getenv("LIBGL_ALWAYS_SOFTWARE"))) {
        if (RendererPtr r = OpenSoftwareRenderer(window)) return r;
    }
    RendererPtr r(
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // A GPU node but a CPU rasteriser behind GL (a virtual display, a missing driver).
    if (r && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && SoftwareGlRenderer(GlRendererName(r.get()))) {
        r.reset();
        if (RendererPtr soft = OpenSoftwareRenderer(window)) return soft;
        r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
    }
    if (!r) r = OpenSoftwareRenderer(window);
    return r;
}
#endif

// A window placed where no display is (a monitor unplugged since) could never be seen: it must
// overlap one by a good part of a title bar.
bool OnADisplay(const SDL_Rect& rect) {
    constexpr int kVisible = 48;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        SDL_Rect overlap{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&rect, &bounds, &overlap) &&
            overlap.w >= kVisible && overlap.h >= kVisible) {
            return true;
        }
    }
    return false;
}

}  // namespace

SdlWindow::SdlWindow(engine::Runtime& rt, const WindowOptions& options)
    : runtime(rt), input([this](float x, float y) { return TouchToLogical(x, y); }) {
    int width = std::max(1, options.width);
    int height = std::max(1, options.height);
    // A laptop screen may be shorter than the game: keep the shape, fit the height.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h * 9 / 10) {
        const int fitted = usable.h * 9 / 10;
        width = std::max(1, width * fitted / height);
        height = fitted;
    }
    // Smooth scaling for the letterboxed canvas on accelerated renderers.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
        (options.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (options.position && OnADisplay({options.position->x, options.position->y, width, height})) {
        x = options.position->x;
        y = options.position->y;
    }
    window.reset(SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags));
    if (!window) throw std::runtime_error("cannot open the window: " + SdlErrorText());
    windowId = SDL_GetWindowID(window.get());
    NotePlacement();
    SDL_SetWindowMinimumSize(window.get(), 180, 320);
    renderer = OpenRenderer(window.get());
    if (!renderer) throw std::runtime_error("cannot draw in the window: " + SdlErrorText());
    engine::Screen& screen = runtime.GetApp().screen;
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer.get(), &ow, &oh);
    screen.FitView(ow, oh);
    SDL_RenderSetLogicalSize(renderer.get(), screen.ViewWidth(), screen.ViewHeight());

#ifndef __EMSCRIPTEN__
    // A page has no window icon to set (its manifest's icons stand for it): not painted there.
    if (SurfacePtr icon = MakeSurface(art::PaintAppIcon(128)))
        SDL_SetWindowIcon(window.get(), icon.get());
#endif

    scene = std::make_unique<SceneRenderer>(renderer.get(), options.fontFamily);
    scene->SetPaintAhead(options.paintAhead);
    scene->SetPartialRedraw(options.partialRedraw);
    input.onToggleFullscreen = [this] { ToggleFullscreen(); };
    if (options.audio) {
        audio = std::make_unique<MixerOutput>();
        if (!audio->IsOpen()) audio.reset();
    }

    engine::App& app = runtime.GetApp();
    app.openUrl = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
    app.setClipboard = [](const std::string& text) {
        return SDL_SetClipboardText(text.c_str()) == 0;
    };
    runtime.SetPlatform(this);
    runtime.SetAudioOutput(audio.get());
}

SdlWindow::~SdlWindow() {
    runtime.SetPlatform(nullptr);
    runtime.SetAudioOutput(nullptr);
    engine::App& app = runtime.GetApp();
    app.openUrl = nullptr;
    app.setClipboard = nullptr;
}

art::Point SdlWindow::TouchToLogical(float x, float y) const {
    // SDL's renderer has already made the finger relative to the letterboxed game area (its
    // logical viewport); mapping it through the window again would put it lower the taller
    // the bars are.
    const engine::Screen& screen = runtime.GetApp().screen;
    return {x * static_cast<float>(screen.ViewWidth()),
            y * static_cast<float>(screen.ViewHeight())};
}

void SdlWindow::SetFocused(bool value, engine::Runtime& rt) {
    if (focused == value) return;
    focused = value;
    // A key or finger held when the game went to the background would never be let go.
    if (!focused) input.ReleaseAll(rt);
    // Sound stands still with the game, and a game in play goes to its pause menu.
    if (audio) audio->SetPaused(!focused);
    rt.SetInBackground(!focused);
    // What the player comes back to (the pause menu) is shown while the loop stands still.
    if (!focused) redraw = true;
}

void SdlWindow::NotePlacement() {
    const Uint32 flags = SDL_GetWindowFlags(window.get());
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                 SDL_WINDOW_MINIMIZED)) {
        return;
    }
    SDL_Rect rect{};
    SDL_GetWindowPosition(window.get(), &rect.x, &rect.y);
    SDL_GetWindowSize(window.get(), &rect.w, &rect.h);
    // SDL reports where the inside of the window is, and a window manager puts the frame where
    // it is asked to: without the frame's width the window would creep at every start.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window.get(), &top, &left, nullptr, nullptr) == 0) {
        rect.x -= left;
        rect.y -= top;
    }
    normalPlacement = rect;
}

std::optional<SDL_Rect> SdlWindow::NormalPlacement() {
    SDL_PumpEvents();
    NotePlacement();
    return normalPlacement;
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& e, engine::Runtime& rt) {
    if (e.windowID != windowId && e.windowID != 0) return;
    if (e.event == SDL_WINDOWEVENT_MOVED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        NotePlacement();
    }
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetFocused(false, rt);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        // A browser tab back in front sends only this.
        case SDL_WINDOWEVENT_SHOWN:
            SetFocused(true, rt);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            rt.RequestQuit();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw = true;
            break;
        default:
            break;
    }
}

void SdlWindow::PollEvents(engine::Runtime& rt) {
    input.NewFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            rt.RequestQuit();
        } else if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e.window, rt);
        } else if (focused) {
            input.Handle(e, rt);
        }
    }
    if (pauseDue && focused) {
        pauseDue = false;
        input.PauseIfPlaying(rt);
    }
}

void SdlWindow::PumpWhileStill(engine::Runtime& rt) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            rt.RequestQuit();
        } else if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e.window, rt);
        } else if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
            input.Handle(e, rt);
        }
        // Everything else is the player touching a game that is not in front: dropped.
    }
    if (redraw) DrawNow(rt);
}

void SdlWindow::Draw(engine::Runtime& rt) {
    if (!drawEnabled) return;
    DrawNow(rt);
}

bool SdlWindow::DrawNow(engine::Runtime& rt) {
    // An unchanged picture is not drawn again: most frames of a game only wait for the next
    // fall step, and a window that presents nothing new costs nothing.
    if (redraw) {
        scene->Draw(rt);
    } else if (!scene->DrawIfChanged(rt)) {
        ++skipped;
        return false;
    }
    redraw = false;
    SDL_RenderPresent(renderer.get());
    ++presented;
    return true;
}

bool SdlWindow::Fullscreen() const {
    return (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window.get(), Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw = true;
}

}  // namespace platform::sdl
