#pragma once
// `stackfall` with a window: the session in the SDL window, stepped in real time.

#include <algorithm>
#include <memory>
#include <optional>

#include "app/replay/replay_player.h"
#include "app/replay/replay_viewer.h"
#include "app/runs/game_run.h"
#include "app/scene/session.h"
#include "engine/runtime.h"
#include "engine/settings.h"
#include "platform/sdl/window.h"
#include "replay/replay.h"

struct WindowRunOptions {
    SessionOptions session;
    platform::sdl::WindowOptions window;
    // The window's place and size carry over between windows and runs; a page sizes its canvas
    // itself, so the browser keeps none.
    bool keepPlacement = true;
    // `--record`: the last game played, written here once the window closes.
    std::string recordOut;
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
    // Frames per frame of real time: 2 and 4 play a replay faster, each frame the same step.
    void SetSpeed(int factor) { speed = std::max(1, factor); }

private:
    engine::Runtime& runtime;
    platform::sdl::SdlWindow& window;
    double step;
    double lag = 0;
    double last = 0;
    int speed = 1;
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

// A replay in the window: its own session on a scratch folder, the window, the loop, the player
// and the watcher's controls.
class WindowReplay {
public:
    WindowReplay(const Replay& replay, const WindowRunOptions& options);
    ~WindowReplay();
    WindowReplay(const WindowReplay&) = delete;
    WindowReplay& operator=(const WindowReplay&) = delete;

    // One turn of the loop at real time `now`; returns the frames it ran.
    int Turn(double now);
    engine::Runtime& Runtime() { return session.Runtime(); }
    FrameLoop& Loop() { return loop; }
    ReplayPlayer& Player() { return player; }
    ReplayViewer& Viewer() { return *viewer; }
    platform::sdl::SdlWindow& Window() { return window; }

private:
    ScratchDataDir scratch;
    std::shared_ptr<ads::ReplayAdSdk> replayAds;
    Session session;
    platform::sdl::SdlWindow window;
    FrameLoop loop;
    ReplayPlayer player;
    std::optional<ReplayViewer> viewer;
    // A frame was drawn: the sounds left for later are made in the turns after it.
    bool drawn = false;
};

// The game in the window: the main session, and while a Watch plays, the replay's own session in
// its place. The game's singletons allow one session at a time and a window is bound to its
// runtime, so a Watch ends the main session (its store committed) and its window, plays the
// replay, then rebuilds both on the player's folder and comes back to the screen it left.
class WindowGame {
public:
    explicit WindowGame(const WindowRunOptions& options);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // One turn at real time `now`, with the swaps a Watch and its Leave ask for; returns the
    // frames it ran.
    int Turn(double now);
    // The player closed the game (in the main game or during a replay).
    bool Over();
    // The game quits: the window's place is kept and the store committed.
    void Quit();
    // The last Classic or Hard Mode game recorded, as the main session last held it.
    const ::Replay* Recorded() const { return recorded ? &*recorded : nullptr; }

    bool Watching() const { return watch.has_value(); }
    // The main game; only while no replay plays.
    Session& Main() { return *session; }
    WindowReplay& Replay() { return *watch; }
    engine::Runtime& Runtime() { return watch ? watch->Runtime() : session->Runtime(); }
    FrameLoop& Loop() { return watch ? watch->Loop() : *loop; }
    // The window on screen now: the replay's while one plays. A swap replaces it.
    platform::sdl::SdlWindow& Window() { return watch ? watch->Window() : *window; }
    bool Focused() { return Window().Focused(); }
    // How many times the runtime and window on screen were replaced (a Watch and its Leave).
    int Swaps() const { return swaps; }

private:
    void OpenMain(const SessionOptions& so, const platform::sdl::WindowOptions& wo);
    void CloseMain();
    void StartWatch(WatchRequest request);
    void EndWatch();

    WindowRunOptions options;
    std::optional<Session> session;
    // The main session drew a frame: the sounds left for later are made in the turns after it.
    bool drawn = false;
    std::optional<platform::sdl::SdlWindow> window;
    std::optional<FrameLoop> loop;
    std::optional<WindowReplay> watch;
    std::optional<WatchRequest> back;
    std::optional<::Replay> recorded;
    int swaps = 0;
    bool closed = false;
};

// The main game's own key before the window's: Space is the instant drop in a game in play with
// the option on; true when it took the key.
bool InstantDropKey(SDL_Keycode key);

// Runs the game until the player closes the window; returns the process exit code.
int RunWindow(const WindowRunOptions& options);

// Plays a replay in the window until the watcher leaves.
int RunWindowReplay(const Replay& replay, const WindowRunOptions& options);
