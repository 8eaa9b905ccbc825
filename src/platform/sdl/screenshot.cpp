#include "platform/sdl/screenshot.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <stdexcept>

#include "engine/log.h"
#include "platform/sdl/art.h"

namespace platform::sdl {

namespace {

bool SaveSurface(SDL_Surface* s, const std::string& path) {
    // PNGs of the game carry no alpha: what is on screen is opaque.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, SdlErrorText()));
        return false;
    }
    return true;
}

}  // namespace

OffscreenScreen::OffscreenScreen(int width, int height, const std::string& fontFamily)
    : input([this](float x, float y) {
          return Point{x * static_cast<float>(surface->w), y * static_cast<float>(surface->h)};
      }) {
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                 SDL_PIXELFORMAT_ARGB8888));
    if (!surface) throw std::runtime_error("cannot make an offscreen surface: " + SdlErrorText());
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) throw std::runtime_error("cannot draw offscreen: " + SdlErrorText());
    scene = std::make_unique<SceneRenderer>(renderer.get(), fontFamily);
}

OffscreenScreen::~OffscreenScreen() {
    if (attached) attached->SetPlatform(nullptr);
}

void OffscreenScreen::Attach(engine::Runtime& runtime) {
    attached = &runtime;
    runtime.SetPlatform(this);
}

void OffscreenScreen::PollEvents(engine::Runtime& runtime) {
    input.NewFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            runtime.RequestQuit();
        } else {
            input.Handle(e, runtime);
        }
    }
}

void OffscreenScreen::Draw(engine::Runtime& runtime) {
    scene->Draw(runtime);
    SDL_RenderFlush(renderer.get());
}

engine::Color OffscreenScreen::PixelAt(int x, int y) {
    SDL_RenderFlush(renderer.get());
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return {};
    const auto* row =
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
}

bool OffscreenScreen::SavePng(const std::string& path) {
    SDL_RenderFlush(renderer.get());
    return SaveSurface(surface.get(), path);
}

bool WriteScreenshot(engine::Runtime& runtime, const std::string& path) {
    try {
        OffscreenScreen screen(runtime.GetApp().screen.width, runtime.GetApp().screen.height);
        screen.Scene().Draw(runtime);
        return screen.SavePng(path);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, e.what()));
        return false;
    }
}

bool WriteIcon(const std::string& path, int size) {
    SurfacePtr surface = MakeSurface(PaintAppIcon(size));
    if (!surface || IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, SdlErrorText()));
        return false;
    }
    return true;
}

}  // namespace platform::sdl
