#pragma once
// The backend with a real window: what `stackfall` opens without --headless.
//
// Implements: a resizable, high-DPI aware portrait window (540 x 960 logical pixels, made
// smaller to fit a small screen), letterboxed at any size, F11 for fullscreen; the events of
// each frame handed to the input; drawing and presenting at the frame's draw step (only when the
// loop asks, so a catch-up draws once, and only when the picture changed); SDL's software
// renderer on the window's surface where no GPU is, rather than GL rasterised on the CPU;
// focus loss or minimising stands the loop still and lets go of every held control; closing
// the window quits the game; links and the clipboard through SDL; sound through the mixer.
// Leaves out: the frame loop itself (src/app/window_runner) and any window chrome of our own.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "art/canvas_size.h"
#include "engine/runtime.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/drawing.h"
#include "platform/sdl/handles.h"
#include "platform/sdl/input.h"

namespace platform::sdl {

struct WindowOptions {
    std::string title = "stackfall";
    // window size in screen coordinates; shrunk to fit the display
    int width = art::kCanvasWidth;
    int height = art::kCanvasHeight;
    // Where the window's top left goes; kept only when the window lands on a display.
    std::optional<SDL_Point> position;
    bool fullscreen = false;
    bool audio = true;
    std::string fontFamily = "DejaVu Sans";
    // Paints only the pictures the first frame shows before it, the scene's others over the
    // still frames that follow (a page at a high pixel ratio, where painting them all first
    // keeps the player waiting).
    bool paintAhead = false;
    // Changed frames draw only where the picture changed: the output keeps its picture from
    // one frame to the next (a page's canvas made to).
    bool partialRedraw = false;
};

// Whether the window should draw with SDL's software renderer into the window's own surface
// instead of asking for an accelerated one: when nobody chose a render driver (`renderDriver`
// is SDL's hint, null when unset) and no GPU can be had (`gpuDevice` false, or Mesa told to
// rasterise on the CPU by `libglAlwaysSoftware`), so that "accelerated" would mean GL drawn on
// the CPU at several times the cost.
bool PreferSoftwareRenderer(const char* renderDriver, bool gpuDevice,
                            const char* libglAlwaysSoftware);
// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool SoftwareGlRenderer(std::string_view glRenderer);

class SdlWindow final : public engine::Platform {
public:
    // Throws std::runtime_error when no window can be opened.
    SdlWindow(engine::Runtime& runtime, const WindowOptions& options);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void PollEvents(engine::Runtime& runtime) override;
    void Draw(engine::Runtime& runtime) override;

    // While the loop stands still (no focus): only focus, quit and redraws are acted on.
    void PumpWhileStill(engine::Runtime& runtime);
    // Draws and presents now, outside any frame, when the picture changed or the window asked
    // for a redraw (a redraw while the loop stands still); returns whether it presented.
    bool DrawNow(engine::Runtime& runtime);
    // Frames presented, and frames skipped because nothing on screen had changed.
    int64_t Presented() const { return presented; }
    int64_t Skipped() const { return skipped; }
    bool Focused() const { return focused; }
    // The loop draws only the last of the frames it runs in one turn.
    void SetDrawEnabled(bool on) { drawEnabled = on; }
    // The game went to the background and came back: the next events open the pause menu.
    void PauseAtNextEvents() { pauseDue = true; }
    void ToggleFullscreen();
    bool Fullscreen() const;
    // The window's place and size when last seen neither full screen, maximised nor minimised:
    // what the next run opens with. Nothing while it has only been full screen.
    // Takes in a move or resize still on its way first, so a quit right after one keeps it.
    std::optional<SDL_Rect> NormalPlacement();

    SDL_Window* Window() const { return window.get(); }
    SDL_Renderer* Renderer() const { return renderer.get(); }
    SceneRenderer& Scene() { return *scene; }
    Input& GetInput() { return input; }
    MixerOutput* Audio() const { return audio.get(); }
    uint32_t WindowId() const { return windowId; }

private:
    void HandleWindowEvent(const SDL_WindowEvent& e, engine::Runtime& runtime);
    void SetFocused(bool value, engine::Runtime& runtime);
    void NotePlacement();
    art::Point TouchToLogical(float x, float y) const;

    SdlLibraries libraries{true};
    engine::Runtime& runtime;
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<SceneRenderer> scene;
    Input input;
    std::unique_ptr<MixerOutput> audio;
    uint32_t windowId = 0;
    bool focused = true;
    bool drawEnabled = true;
    bool redraw = false;
    bool pauseDue = false;
    int64_t presented = 0;
    int64_t skipped = 0;
    std::optional<SDL_Rect> normalPlacement;
};

}  // namespace platform::sdl
