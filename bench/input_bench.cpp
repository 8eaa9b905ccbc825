// Input to frame: from a key press on SDL's queue to the end of the frame that has moved the
// piece and drawn it (offscreen, 540 x 960). A window waits on top of this for the display's
// next refresh.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/runs/key_table.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "game/control_game.h"
#include "platform/sdl/screenshot.h"

namespace {

struct InputBenchDir {
    InputBenchDir() : path(std::filesystem::path(STACKFALL_BINARY_DIR) / "bench-input") {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~InputBenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

void BM_KeyPressToDrawnFrame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    InputBenchDir dir;
    SessionOptions options;
    options.dataDir = dir.path;
    options.ads = "none";
    options.seed = 3;
    Session session(options);
    engine::Runtime& rt = session.Runtime();
    platform::sdl::OffscreenScreen screen(540, 960);
    screen.GetInput().SetTable(GameInputTable());
    screen.Attach(rt);
    auto frame = [&] { rt.Frame(1.0 / 60.0); };

    frame();
    rt.Find("mode-classic")->GetComponent<engine::Button>()->Click();
    ControlGame& game = *ControlGame::instance;
    for (int i = 0; i < 600 && game.currentBox.empty(); ++i) frame();
    if (game.currentBox.empty()) {
        state.SkipWithError("no piece came");
        return;
    }
    // The piece stays where it is; only the presses move it.
    rt.GetClock().SetTimeScale(0);

    SDL_Keycode key = SDLK_LEFT;
    int64_t moved = 0;
    int64_t presses = 0;
    for (auto _ : state) {
        const int x = game.currentBox.front()->location.x;
        const auto start = std::chrono::steady_clock::now();
        PushKey(SDL_KEYDOWN, key);
        frame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++presses;
        if (game.currentBox.front()->location.x != x) {
            ++moved;
        } else {
            key = key == SDLK_LEFT ? SDLK_RIGHT : SDLK_LEFT;  // at the wall: the other way
        }
        PushKey(SDL_KEYUP, key == SDLK_LEFT ? SDLK_RIGHT : SDLK_LEFT);
        PushKey(SDL_KEYUP, key);
        frame();
    }
    // Nearly every press moves the piece in the frame it arrives in; the rest meet a wall.
    state.counters["moved"] = static_cast<double>(moved) / static_cast<double>(presses);
    rt.SetPlatform(nullptr);
    session.Quit();
}
BENCHMARK(BM_KeyPressToDrawnFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
