#pragma once
// `stackfall` with a window: the session in the SDL window, stepped in real time.

#include <algorithm>

#include "app/session.h"
#include "engine/runtime.h"
#include "engine/settings.h"
#include "platform/sdl/window.h"

struct WindowRunOptions {
    SessionOptions session;
    platform::sdl::WindowOptions window;
};

// The fixed-step loop: real time accumulates and the runtime steps at a fixed 1/60 s, with
// the catch-up clamped and one drawing per turn. Time is given, not read, so tests can drive it.
class FrameLoop {
public:
    static constexpr int kMaxCatchUp = 5;
    // A stall longer than this (a debugger, a dragged window) is not played back.
    static constexpr double kMaxElapsed = 0.25;

    FrameLoop(engine::Runtime& runtime, platform::sdl::SdlWindow& window, double step = 1.0 / 60.0);

    // One turn at real time `now` (seconds): runs the frames that are due and returns how many.
    // Without focus nothing runs until it comes back, and then no lost time is made up.
    int Turn(double now);
    double Step() const { return step; }
    // Seconds of real time from the last turn until the next frame is due.
    double UntilDue() const { return std::max(0.0, step - lag); }

private:
    engine::Runtime& runtime;
    platform::sdl::SdlWindow& window;
    double step;
    double lag = 0;
    double last = 0;
    bool started = false;
    bool still = false;
};

// The window's place and size between runs, in the settings store under keys of its own.
inline constexpr const char* kWindowX = "WindowX";
inline constexpr const char* kWindowY = "WindowY";
inline constexpr const char* kWindowWidth = "WindowWidth";
inline constexpr const char* kWindowHeight = "WindowHeight";
void LoadWindowPlacement(const engine::Settings& settings, platform::sdl::WindowOptions& options);
void SaveWindowPlacement(engine::Settings& settings, const SDL_Rect& placement);

// Runs the game until the player closes the window; returns the process exit code.
int RunWindow(const WindowRunOptions& options);
