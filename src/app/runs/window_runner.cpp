#include "app/runs/window_runner.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ads/replay_ad_sdk.h"
#include "app/replay/replay_file.h"
#include "app/replay/replay_player.h"
#include "app/replay/replay_viewer.h"
#include "app/runs/game_run.h"
#include "app/runs/key_table.h"
#include "app/runs/quit_signals.h"
#include "engine/log.h"
#include "platform/sdl/handles.h"
#include "ui/ingame/drop_controls.h"

namespace {

// Without a display SDL falls back to drivers that draw into memory: a window that nobody can
// see, which would run until it is killed.
void RequireVisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy") {
        throw std::runtime_error("no display to show the window on (SDL's video driver is '" +
                                 name + "'); start it from a desktop session, or use --headless");
    }
}

}  // namespace

void LoadWindowPlacement(const engine::Settings& settings, platform::sdl::WindowOptions& options) {
    if (!settings.HasKey(kWindowWidth) || !settings.HasKey(kWindowHeight)) return;
    const int width = settings.GetInt(kWindowWidth);
    const int height = settings.GetInt(kWindowHeight);
    // A damaged value opens the window at its default size rather than as a sliver.
    if (width < 180 || height < 320 || width > 16384 || height > 16384) return;
    options.width = width;
    options.height = height;
    if (settings.HasKey(kWindowX) && settings.HasKey(kWindowY)) {
        options.position = SDL_Point{settings.GetInt(kWindowX), settings.GetInt(kWindowY)};
    }
}

void SaveWindowPlacement(engine::Settings& settings, const SDL_Rect& placement) {
    settings.SetInt(kWindowX, placement.x);
    settings.SetInt(kWindowY, placement.y);
    settings.SetInt(kWindowWidth, placement.w);
    settings.SetInt(kWindowHeight, placement.h);
}

FrameLoop::FrameLoop(engine::Runtime& rt, platform::sdl::SdlWindow& w, double s)
    : runtime(rt), window(w), step(s) {}

int FrameLoop::Turn(double now) {
    double elapsed = started ? std::clamp(now - last, 0.0, kMaxElapsed) : 0.0;
    started = true;
    last = now;

    // Focus lost: the game is in the background, as a phone's would be. Nothing runs.
    if (!window.Focused()) {
        window.PumpWhileStill(runtime);
        still = true;
        lag = 0;
        return 0;
    }
    // What lives above the game (an ad's own timers) goes on, frozen game or not.
    runtime.OverlayTick(elapsed);
    // A full-screen ad covers the game: only its own controls work.
    if (runtime.Suspended()) {
        window.PollEvents(runtime);
        window.DrawNow(runtime);
        still = true;
        lag = 0;
        return 0;
    }
    if (still) {
        still = false;
        elapsed = 0;
    }

    lag += elapsed * speed;
    const int most = kMaxCatchUp * speed;
    const int due = std::min(static_cast<int>(lag / step), most);
    if (due == most) lag = std::min(lag, due * step);
    int ran = 0;
    for (int i = 0; i < due; ++i) {
        if (runtime.QuitRequested() || !window.Focused() || runtime.Suspended()) break;
        window.SetDrawEnabled(i == due - 1);
        runtime.Frame(step);
        lag -= step;
        ++ran;
    }
    window.SetDrawEnabled(true);
    return ran;
}

namespace {

// The window's options for the next window of the run: where the last one stood, as large, full
// screen or not.
platform::sdl::WindowOptions Following(platform::sdl::WindowOptions options,
                                       platform::sdl::SdlWindow& last) {
    if (const auto placement = last.NormalPlacement()) {
        options.width = placement->w;
        options.height = placement->h;
        options.position = SDL_Point{placement->x, placement->y};
    }
    options.fullscreen = last.Fullscreen();
    return options;
}

}  // namespace

WindowGame::WindowGame(const WindowRunOptions& o) : options(o) {
    options.session.canWatch = true;
    platform::sdl::WindowOptions wo = options.window;
    OpenMain(options.session, wo);
}

WindowGame::~WindowGame() {
    Quit();
}

bool InstantDropKey(SDL_Keycode key) {
    return key == SDLK_SPACE && DropControls::instance && DropControls::instance->SpacePressed();
}

void WindowGame::OpenMain(const SessionOptions& so, const platform::sdl::WindowOptions& given) {
    session.emplace(so);
    drawn = false;
    platform::sdl::WindowOptions wo = given;
    if (options.keepPlacement) LoadWindowPlacement(session->Runtime().GetSettings(), wo);
    window.emplace(session->Runtime(), wo);
    window->GetInput().SetTable(GameInputTable());
    window->GetInput().onKey = InstantDropKey;
    loop.emplace(session->Runtime(), *window);
}

void WindowGame::CloseMain() {
    if (!session) return;
    if (const auto placement = options.keepPlacement ? window->NormalPlacement() : std::nullopt) {
        SaveWindowPlacement(session->Runtime().GetSettings(), *placement);
    }
    session->Quit();
    // Kept past the session: a window closed during a replay has no main session left.
    if (const ::Replay* latest = session->Recorder() ? session->Recorder()->Latest() : nullptr) {
        recorded = *latest;
    }
    loop.reset();
    window.reset();
    session.reset();
}

void WindowGame::StartWatch(WatchRequest request) {
    WindowRunOptions wo = options;
    if (options.keepPlacement) wo.window = Following(options.window, *window);
    wo.session.storedInts = request.viewOptions;
    CloseMain();
    back = std::move(request);
    watch.emplace(back->replay, wo);
    ++swaps;
}

void WindowGame::EndWatch() {
    const platform::sdl::WindowOptions wo =
        options.keepPlacement ? Following(options.window, watch->Window()) : options.window;
    watch.reset();
    OpenMain(Session::Reopening(options.session, *back), wo);
    // The rebuilt scene lays itself out on a first frame of its own, not shown, and then stands
    // where the player left it.
    window->SetDrawEnabled(false);
    session->Runtime().Frame(loop->Step());
    window->SetDrawEnabled(true);
    session->ComeBack(*back);
    back.reset();
    ++swaps;
}

int WindowGame::Turn(double now) {
    if (closed) return 0;
    if (watch) {
        const int ran = watch->Turn(now);
        if (watch->Runtime().QuitRequested()) {
            if (watch->Viewer().Left()) {
                EndWatch();
            } else {
                // The window was closed during the replay: the game's store was committed as the
                // replay began, and nothing of the replay is kept.
                watch.reset();
                closed = true;
            }
        }
        return ran;
    }
    const int ran = loop->Turn(now);
    // In turns that ran (a window in the background makes nothing), but not in the one that
    // drew the first frame: that frame is the one a player waits for.
    if (drawn && ran > 0) session->MakeSomeSounds();
    drawn = drawn || ran > 0;
    if (std::optional<WatchRequest> request = session->TakeWatchRequest()) {
        StartWatch(std::move(*request));
    }
    return ran;
}

bool WindowGame::Over() {
    return closed || (session && session->Runtime().QuitRequested());
}

void WindowGame::Quit() {
    watch.reset();
    CloseMain();
}

int RunWindow(const WindowRunOptions& options) {
    // --- set-up ---
    // Ours before SDL starts, so that SDL leaves SIGINT and SIGTERM to us as well.
    const quit_signals::Catch signals;
    // Checked before the session opens anything in the data dir.
    const platform::sdl::SdlLibraries video(true);
    RequireVisibleDriver();
    WindowGame game(options);

    // --- the loop ---
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!game.Over()) {
        if (const int signal = quit_signals::Received(); signal != 0) {
            engine::Log::Info(fmt::format("quitting on {}", quit_signals::Name(signal)));
            break;
        }
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (game.Turn(now) > 0) continue;
        // Nothing was due: sleep until something is, or until an event wakes a still window.
        // Waking every millisecond to find nothing due would cost more than the game itself.
        if (!game.Focused()) {
            SDL_WaitEventTimeout(nullptr, 100);
        } else {
            SDL_Delay(static_cast<Uint32>(std::clamp(game.Loop().UntilDue() * 1000.0, 1.0, 16.0)));
        }
    }

    // --- tear-down ---
    game.Quit();
    if (!options.recordOut.empty() && !WriteRecordedGame(game.Recorded(), options.recordOut)) {
        return 1;
    }
    return 0;
}

namespace {

// The watcher's own keys. They reach it even while its replay is paused and no frame runs, and
// they go no further: Space pressing the focused Pause as well would undo the pause.
bool ReplayKey(ReplayViewer& v, SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE:
            v.TogglePause();
            return true;
        case SDLK_1:
            v.SetSpeed(1);
            return true;
        case SDLK_2:
            v.SetSpeed(2);
            return true;
        case SDLK_4:
            v.SetSpeed(4);
            return true;
        case SDLK_ESCAPE:
            v.Leave();
            return true;
        default:
            return false;
    }
}

}  // namespace

WindowReplay::WindowReplay(const Replay& replay, const WindowRunOptions& options)
    : replayAds(std::make_shared<ads::ReplayAdSdk>()),
      session([&] {
          SessionOptions so = options.session;
          so.dataDir = scratch.Path();
          so.replayAds = replayAds;
          so.record = false;
          // Watching is not playing: the landings of a replay are not felt.
          so.vibrate = nullptr;
          so.replaySeed = ReplaySeed(replay);
          return so;
      }()),
      window(session.Runtime(), options.window),
      loop(session.Runtime(), window),
      player(session.Runtime(), *replayAds, replay) {
    window.GetInput().SetTable(GameInputTable());
    // The first frame lays the scene out and locks the game's controls; the watcher's come after.
    session.Runtime().Frame(loop.Step());
    viewer.emplace(session.Runtime(), player, [this](int factor) { loop.SetSpeed(factor); });
    window.GetInput().onKey = [this](SDL_Keycode key) { return ReplayKey(*viewer, key); };
}

WindowReplay::~WindowReplay() {
    window.GetInput().onKey = nullptr;
    session.Quit();
}

int WindowReplay::Turn(double now) {
    const int ran = loop.Turn(now);
    viewer->Update();
    if (drawn && ran > 0) session.MakeSomeSounds();
    drawn = drawn || ran > 0;
    return ran;
}

int RunWindowReplay(const Replay& replay, const WindowRunOptions& options) {
    // --- set-up ---
    const quit_signals::Catch signals;
    const platform::sdl::SdlLibraries video(true);
    RequireVisibleDriver();
    WindowReplay watch(replay, options);

    // --- the loop ---
    engine::Runtime& runtime = watch.Runtime();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!runtime.QuitRequested() && quit_signals::Received() == 0) {
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (watch.Turn(now) > 0) continue;
        SDL_Delay(static_cast<Uint32>(std::clamp(watch.Loop().UntilDue() * 1000.0, 1.0, 16.0)));
    }
    return 0;
}
