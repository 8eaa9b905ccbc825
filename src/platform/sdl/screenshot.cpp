/*
 * Draws the scene without a display, into a surface in memory, and turns surfaces into PNG files.
 * An `OffscreenScreen` can be attached to a runtime as its platform, taking queued events and
 * drawing frames, or be made for one picture, as `WriteScreenshot` does. Pixels are read only
 * after the renderer has been flushed, because SDL may hold drawing commands back. Screen pictures
 * lose their alpha on the way to the encoder, while icons go to it directly. File failures end as
 * a logged reason and a false result.
 */
#include "platform/sdl/screenshot.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "art/painters.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#include "platform/sdl/art_library.h"

namespace platform::sdl {

namespace {

// A PNG is made in memory, where nothing can fail half-way, then written whole and checked:
// SDL_image's own file writing does not check the close, so a full disk passed for success.
struct MemoryFile {
    std::string bytes;
    // The cursor may stand beyond the end after a seek; a later write then fills the gap with zero
    // bytes.
    size_t at = 0;
};

MemoryFile& Of(SDL_RWops* rw) {
    return *static_cast<MemoryFile*>(rw->hidden.unknown.data1);
}

std::optional<std::string> EncodePng(SDL_Surface* s) {
    MemoryFile file;
    // The deleter releases only the SDL_RWops structure. The bytes belong to `file`, which is
    // declared earlier and so outlives the stream that points to it.
    std::unique_ptr<SDL_RWops, decltype(&SDL_FreeRW)> rw(SDL_AllocRW(), &SDL_FreeRW);
    if (!rw) return std::nullopt;
    rw->hidden.unknown.data1 = &file;
    rw->size = [](SDL_RWops* c) { return static_cast<Sint64>(Of(c).bytes.size()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        MemoryFile& f = Of(c);
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? static_cast<Sint64>(f.at)
                                                    : static_cast<Sint64>(f.bytes.size());
        // SDL_SetError returns -1, which is how a seek reports failure; the cursor stays where it
        // was.
        if (base + offset < 0) return SDL_SetError("seek before the start");
        f.at = static_cast<size_t>(base + offset);
        return static_cast<Sint64>(f.at);
    };
    rw->read = [](SDL_RWops* c, void* out, size_t size, size_t count) -> size_t {
        MemoryFile& f = Of(c);
        if (size == 0 || f.at >= f.bytes.size()) return 0;
        // Only whole items are read: with 10 bytes left and items of 4, two items are copied and
        // the cursor moves 8.
        const size_t n = std::min(count, (f.bytes.size() - f.at) / size);
        std::memcpy(out, f.bytes.data() + f.at, n * size);
        f.at += n * size;
        return n;
    };
    rw->write = [](SDL_RWops* c, const void* in, size_t size, size_t count) -> size_t {
        MemoryFile& f = Of(c);
        const size_t n = size * count;
        // Grows only when the write passes the end, so writing after a seek back replaces bytes in
        // place. With 100 bytes and the cursor at 90, writing 20 makes the size 110.
        if (f.bytes.size() < f.at + n) f.bytes.resize(f.at + n);
        std::memcpy(f.bytes.data() + f.at, in, n);
        f.at += n;
        return count;
    };
    rw->close = [](SDL_RWops*) { return 0; };
    // The 0 tells SDL_image not to close the stream, which stays with the unique_ptr.
    if (IMG_SavePNG_RW(s, rw.get(), 0) != 0) return std::nullopt;
    return std::move(file.bytes);
}

bool SavePngFile(SDL_Surface* s, const std::string& path) {
    // Encoding and writing report differently: the first leaves its reason in SDL's error text,
    // the second throws. An exception other than FileWriteError passes through to the caller.
    const std::optional<std::string> png = EncodePng(s);
    if (!png) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, SdlErrorText()));
        return false;
    }
    try {
        engine::WriteWholeFile(path, *png);
        return true;
    } catch (const engine::FileWriteError& e) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, e.what()));
        return false;
    }
}

bool SaveSurface(SDL_Surface* s, const std::string& path) {
    // PNGs of the game carry no alpha: what is on screen is opaque.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, SdlErrorText()));
        return false;
    }
    return SavePngFile(rgb.get(), path);
}

}  // namespace

OffscreenScreen::OffscreenScreen(int width, int height, const std::string& fontFamily)
    : input([this](float x, float y) {
          // Fingers come as fractions of the output; the scene is laid out in view pixels.
          const engine::Screen* view = attached ? &attached->GetApp().screen : nullptr;
          // This runs when a finger is converted, not at construction, so it follows a later
          // Attach and a changing view. At 0.5 across a view 800 wide, x is 400; with no runtime
          // attached the surface's size is used.
          const float w =
              view ? static_cast<float>(view->ViewWidth()) : static_cast<float>(surface->w);
          const float h =
              view ? static_cast<float>(view->ViewHeight()) : static_cast<float>(surface->h);
          return art::Point{x * w, y * h};
      }) {
    // Sizes below 1 are raised to 1. PixelAt depends on this pixel format.
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                 SDL_PIXELFORMAT_ARGB8888));
    if (!surface) throw std::runtime_error("cannot make an offscreen surface: " + SdlErrorText());
    // The renderer draws straight into the surface's memory, so the surface has to outlive it; the
    // member order in the class sees to that.
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) throw std::runtime_error("cannot draw offscreen: " + SdlErrorText());
    scene = std::make_unique<SceneRenderer>(renderer.get(), fontFamily);
}

OffscreenScreen::~OffscreenScreen() {
    // Leaves the runtime without a pointer to a destroyed screen. The runtime must therefore still
    // exist here.
    if (attached) attached->SetPlatform(nullptr);
}

void OffscreenScreen::Attach(engine::Runtime& runtime) {
    attached = &runtime;
    runtime.SetPlatform(this);
}

void OffscreenScreen::PollEvents(engine::Runtime& runtime) {
    // Comes before the queue is emptied, so that this frame's events are handled after the new
    // frame has begun.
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
    // Rows are `pitch` bytes apart, which can be more than four bytes per pixel times the width,
    // so the row is found in bytes and only then read as 32-bit pixels.
    const auto* row =
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    // Alpha is the top byte, then red, green and blue: 0xFF102030 gives red 0x10, green 0x20, blue
    // 0x30 and alpha 0xFF.
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
}

bool OffscreenScreen::SavePng(const std::string& path) {
    SDL_RenderFlush(renderer.get());
    return SaveSurface(surface.get(), path);
}

bool WriteScreenshot(engine::Runtime& runtime, const std::string& path, int width, int height) {
    // One missing dimension discards the other too: 800 x 0 takes both from the app's screen.
    if (width <= 0 || height <= 0) {
        width = runtime.GetApp().screen.width;
        height = runtime.GetApp().screen.height;
    }
    try {
        OffscreenScreen screen(width, height);
        // The scene is drawn directly, without Attach, so the runtime keeps the platform it
        // already has.
        screen.Scene().Draw(runtime);
        return screen.SavePng(path);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, e.what()));
        return false;
    }
}

bool WriteIcon(const std::string& path, int size, bool maskable) {
    SurfacePtr surface =
        MakeSurface(maskable ? art::PaintMaskableIcon(size) : art::PaintAppIcon(size));
    if (!surface) {
        engine::Log::Error(fmt::format("cannot write the picture {}: {}", path, SdlErrorText()));
        return false;
    }
    // Skips the RGB24 conversion that screen pictures go through, so the alpha channel is handed
    // to the encoder.
    return SavePngFile(surface.get(), path);
}

}  // namespace platform::sdl
