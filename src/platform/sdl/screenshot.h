#pragma once
// Drawing with no display: the software renderer on a surface, and PNG files of it.
//
// Implements: an offscreen screen of any size that draws the scene with the same code as the
// window and reads SDL events pushed onto the queue (so tests click and press keys as a player
// would); the last frame of a headless run written as a PNG (`--screenshot`); the program's
// icon, painted and written as a PNG for the desktop entry.
// Leaves out: sound (an offscreen screen is silent) and focus (it has no window).

#include <SDL.h>

#include <string>

#include "art/canvas_size.h"
#include "engine/runtime.h"
#include "platform/sdl/drawing.h"
#include "platform/sdl/handles.h"
#include "platform/sdl/input.h"

namespace platform::sdl {

class OffscreenScreen final : public engine::Platform {
public:
    // Throws std::runtime_error when SDL cannot start or the surface cannot be made.
    explicit OffscreenScreen(int width = art::kCanvasWidth, int height = art::kCanvasHeight,
                             const std::string& fontFamily = "DejaVu Sans");
    ~OffscreenScreen() override;
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

    // As the runtime's platform: pushed events at step 1, drawing at step 5.
    void Attach(engine::Runtime& runtime);
    void PollEvents(engine::Runtime& runtime) override;
    void Draw(engine::Runtime& runtime) override;

    // The pixel at (x, y) of the last drawing, in surface pixels.
    engine::Color PixelAt(int x, int y);
    // Writes the last drawing; false (and the reason logged) when it cannot.
    bool SavePng(const std::string& path);

    int Width() const { return surface->w; }
    int Height() const { return surface->h; }
    SceneRenderer& Scene() { return *scene; }
    Input& GetInput() { return input; }
    SDL_Renderer* Renderer() const { return renderer.get(); }

private:
    SdlLibraries libraries{false};
    SurfacePtr surface;
    RendererPtr renderer;
    std::unique_ptr<SceneRenderer> scene;
    Input input;
    engine::Runtime* attached = nullptr;
};

// Draws the scene as it is now and writes it to `path` as a PNG: at the canvas size, or at
// `width` x `height` pixels (a phone's screen, letterboxed) when both are given. Logs and
// returns false on failure.
bool WriteScreenshot(engine::Runtime& runtime, const std::string& path, int width = 0,
                     int height = 0);
// The program's icon, `size` pixels square; `maskable`: the full-bleed one for home screens
// that cut it to a shape of their own.
bool WriteIcon(const std::string& path, int size = 256, bool maskable = false);

}  // namespace platform::sdl
