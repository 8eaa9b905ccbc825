// Drawing costs on the software renderer at 540 x 960: a busy frame (full board, both
// previews, every text, a menu open), the same game without the menu, and a cold start to the
// first drawn frame. With a display (bench/window.sh runs one under Xvfb), also the busy frame
// drawn and presented in a real window by whatever renderer the window picks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "engine/scene_view.h"
#include "game/control_game.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window.h"

namespace {

struct DrawBenchDir {
    DrawBenchDir() : path(std::filesystem::path(STACKFALL_BINARY_DIR) / "bench-draw") {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~DrawBenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// A Classic game with every row but the top few full (no row complete), something held, the
// next piece shown; the pause menu open when `paused`.
struct BusyGame {
    explicit BusyGame(bool paused) : session(Options(dir.path)), backend(session.Runtime()) {
        backend.RunFrames(1);
        backend.Click("mode-classic");
        backend.RunFrames(2);
        backend.Click("hold");
        backend.RunFrames(2);
        ControlGame& game = *ControlGame::instance;
        for (int y = 0; y < kBoardHeight - 5; ++y) {
            for (int x = 0; x < kBoardWidth - 1; ++x) {
                game.SpawnBox(Location(x, y), static_cast<BoxColor>(1 + (x + y) % 7));
            }
        }
        if (paused) backend.Click("pause");
        backend.RunFrames(1);
    }
    static SessionOptions Options(const std::filesystem::path& dataDir) {
        SessionOptions o;
        o.dataDir = dataDir;
        o.ads = "none";
        o.seed = 3;
        return o;
    }
    DrawBenchDir dir;
    Session session;
    platform::headless::HeadlessBackend backend;
};

void DrawFrames(benchmark::State& state, bool paused) {
    engine::Log::SetStderr(false);
    BusyGame game(paused);
    platform::sdl::OffscreenScreen screen(540, 960);
    engine::Runtime& rt = game.session.Runtime();
    // Warm: pictures painted, texts set, the menu's background kept.
    for (int i = 0; i < 5; ++i) screen.Draw(rt);
    int64_t frames = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        bench::CountAllocations count;
        screen.Draw(rt);
        allocations += count.Count();
        ++frames;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    state.counters["items"] = static_cast<double>(screen.Scene().View().Items().size());
}

void BM_DrawBusyFrameWithMenu(benchmark::State& state) {
    DrawFrames(state, true);
}
BENCHMARK(BM_DrawBusyFrameWithMenu)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DrawBusyFrameInPlay(benchmark::State& state) {
    DrawFrames(state, false);
}
BENCHMARK(BM_DrawBusyFrameInPlay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// From nothing to the first frame drawn offscreen: the session (stores, levels, scene, sounds),
// SDL, the fonts, the pictures, one frame.
void BM_ColdStartToFirstDrawnFrame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    for (auto _ : state) {
        DrawBenchDir dir;
        const auto start = std::chrono::steady_clock::now();
        {
            SessionOptions o = BusyGame::Options(dir.path);
            o.withSoundSamples = true;
            Session session(o);
            platform::sdl::OffscreenScreen screen(540, 960);
            screen.Attach(session.Runtime());
            session.Runtime().Frame(1.0 / 60.0);
            screen.PixelAt(0, 0);
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            session.Runtime().SetPlatform(nullptr);
            session.Quit();
        }
    }
}
BENCHMARK(BM_ColdStartToFirstDrawnFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The busy frame in a window on the display, drawn and presented every frame (as a frame that
// changes is). CPU time is the whole process's, so a GL driver's own threads count too.
void BM_WindowBusyFrame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    BusyGame game(false);
    engine::Runtime& rt = game.session.Runtime();
    platform::sdl::WindowOptions options;
    options.audio = false;
    platform::sdl::SdlWindow window(rt, options);
    auto frame = [&] {
        window.Scene().Draw(rt);
        SDL_RenderPresent(window.Renderer());
    };
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) frame();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.Renderer(), &info);
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool asked = driver && *driver;
    state.SetLabel(std::string(info.name ? info.name : "?") + (asked ? " (asked for)" : ""));
}

// The real Classic game in a window, the fast fall held: every malloc of the process
// in a whole frame (events, game, drawing and presenting, the store's commit), for frames in
// which a piece lands and the next one enters. The game starts over when it is lost.
void BM_WindowLandingFrameAllocations(benchmark::State& state) {
    engine::Log::SetStderr(false);
    DrawBenchDir dir;
    Session session(BusyGame::Options(dir.path));
    engine::Runtime& rt = session.Runtime();
    platform::sdl::WindowOptions options;
    platform::sdl::SdlWindow window(rt, options);
    const double dt = 1.0 / 60.0;
    auto reachable = [&](const char* name) {
        engine::SceneView view;
        view.Build(rt, false);
        return view.Reachable(name);
    };
    auto click = [&](const char* name) {
        if (engine::Button* b = reachable(name)) b->Click();
    };
    // The player holds the fast fall, so that pieces land often.
    auto holdDown = [&] {
        if (engine::Button* b = reachable("down")) b->Press();
    };
    for (int i = 0; i < 5; ++i) rt.Frame(dt);
    click("mode-classic");
    for (int i = 0; i < 5; ++i) rt.Frame(dt);
    holdDown();
    int64_t landings = 0;
    int64_t allocations = 0;
    int64_t most = 0;
    for (auto _ : state) {
        ControlGame* game = ControlGame::instance;
        if (!game || game->CheckLost()) {
            state.PauseTiming();
            click("give-up");
            for (int i = 0; i < 3; ++i) rt.Frame(dt);
            click("restart");
            for (int i = 0; i < 5; ++i) rt.Frame(dt);
            holdDown();
            state.ResumeTiming();
            continue;
        }
        const Location before = game->rotatePivot;
        int64_t count = 0;
        {
            const bench::CountAllocations counting;
            rt.Frame(dt);
            count = counting.Count();
        }
        const Location after = game->rotatePivot;
        const bool landed = ControlGame::instance == game && after != before &&
                            !(after.x == before.x && std::abs(after.y - before.y) == 1);
        if (!landed) continue;
        ++landings;
        allocations += count;
        most = std::max(most, count);
    }
    const double perLanding =
        landings ? static_cast<double>(allocations) / static_cast<double>(landings) : 0.0;
    state.counters["allocs/landing"] = perLanding;
    state.counters["allocs/landing_max"] = static_cast<double>(most);
    state.counters["landings"] = static_cast<double>(landings);
    state.SetLabel("goal: <= 2 per frame where a piece lands");
}

// Only where there is a display to open a window on.
const bool windowBenchRegistered = [] {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    benchmark::RegisterBenchmark("BM_WindowBusyFrame", BM_WindowBusyFrame)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_WindowLandingFrameAllocations",
                                 BM_WindowLandingFrameAllocations)
        ->Iterations(1800)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
