// The saved games on any values: the input is written as the settings file's values
// (saved_store_input.h), the stores load it, and the controller starts Classic and Hard Mode on
// it, where each saved game is checked whole and put on the board or refused for a fresh one,
// then plays one fall step. Nothing may crash, write outside the board or overflow.
//
// One game in its play scene lasts the run, and each input restarts only what a start loads
// from the store; the menus around a start and the moves after it are the saved-play fuzzer's.
// The store's files live in memory (memory_vfs.h): the store code and SQLite are the real ones,
// only the disk is not. FUZZ_LOG=1 shows the game's log, to see which check an input reaches.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/runs/headless_runner.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "game/control_game.h"
#include "saved_store_input.h"
#include "scratch_dir.h"

namespace {

using fuzzing::Scratch;

// A frame as long as a fall step at the slowest speed, so that each start is followed by one.
constexpr double kFrameDt = 0.8;

struct World {
    World() : session(Options()), backend(session.Runtime(), kFrameDt) {
        backend.RunFrames(1);
        PerformAction(backend, ScriptAction{0, "mode", "classic", 0});
        backend.RunFrames(1);
        // Recording each start as a replay is the replay tests' business, and the most costly
        // part of a start.
        if (ControlGame::instance) ControlGame::instance->playLog = nullptr;
    }

    static SessionOptions Options() {
        SessionOptions options;
        options.dataDir = Scratch();
        options.seed = 1;
        options.ads = "none";
        options.levels = fuzzing::Levels();
        return options;
    }

    bool InPlay() {
        const ControlGame* game = ControlGame::instance;
        return game && !game->playLog && session.Runtime().SceneName() == "main";
    }

    Session session;
    platform::headless::HeadlessBackend backend;
};

std::unique_ptr<World> world;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(getenv("FUZZ_LOG") != nullptr);
    fuzzing::MemoryVfs::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!world || !world->InPlay()) {
        world.reset();
        world = std::make_unique<World>();
    }
    fuzzing::RestartStores(world->session, Scratch() / "settings.db",
                           std::string_view(reinterpret_cast<const char*>(data), size),
                           fuzzing::StoreFormat::Current, fuzzing::Stores::SavedGames);
    ControlGame& game = *ControlGame::instance;
    for (GameMode mode : {GameMode::Classic, GameMode::HardMode}) {
        game.daily = false;
        game.gameMode = mode;
        game.StartGame();
        world->backend.RunFrames(1);
    }
    return 0;
}
