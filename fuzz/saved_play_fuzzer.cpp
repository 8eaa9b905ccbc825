// The saved state on any values, played: the input is written as the settings file's values
// (saved_store_input.h), then the stores load it, their Get operations read it, and a game of
// each mode starts through the home screen and plays a few moves on it, and the level list opens
// on the unlocked count. Nothing may crash, read out of bounds or overflow. Slower than the
// saved-store fuzzer, which starts the saved games alone; this one reaches the menus and the
// moves of a resumed game.
//
// The store's files live in memory (memory_vfs.h). FUZZ_LOG=1 shows the game's log.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/runs/headless_runner.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "saved_store_input.h"
#include "scratch_dir.h"
#include "ui/control_ui.h"
#include "ui/home/ui_home.h"

namespace {

using fuzzing::Scratch;

// Every Get over whatever was loaded; the list ones may refuse with a JsonError.
void ReadEverything(const GameManager& s) {
    try {
        (void)s.GetMatrix();
    } catch (const engine::JsonError&) {
    }
    try {
        (void)s.GetCurrentPiece();
    } catch (const engine::JsonError&) {
    }
    (void)s.GetScore();
    (void)s.GetBest();
    (void)s.GetRotatePivot();
    (void)s.GetHoldPiece();
    (void)s.GetHoldColor();
    (void)s.GetNextPiece();
    (void)s.GetNextColor();
}

// A fifteenth of a second a frame: the same play in a quarter of the frames.
constexpr double kFrameDt = 1.0 / 15.0;

// Whether the mode put the saved game back: its falling piece is the saved one. A game the
// checks refused starts fresh, and a fresh game's play is the other tests' business.
bool Resumed(const GameManager* saved) {
    const ControlGame* game = ControlGame::instance;
    if (!saved || !game || saved->currentPiece.empty()) return false;
    if (game->currentBox.size() != saved->currentPiece.size()) return false;
    for (size_t i = 0; i < saved->currentPiece.size(); ++i) {
        const Location at = game->currentBox[i]->location;
        if (at.x != saved->currentPiece[i].x || at.y != saved->currentPiece[i].y) return false;
    }
    return true;
}

void Home(platform::headless::HeadlessBackend& backend) {
    backend.Click("pause");
    backend.RunFrames(1);
    backend.Click("home");
    backend.RunFrames(1);
}

// Starts the mode, where its saved game is checked; a game let through is played until its
// piece has turned, been held, moved both ways and landed.
void Play(platform::headless::HeadlessBackend& backend, const char* mode,
          const GameManager* saved) {
    PerformAction(backend, ScriptAction{0, "mode", mode, 0});
    backend.RunFrames(1);
    if (Resumed(saved)) {
        for (const char* control : {"rotate", "hold", "rotate", "left", "right", "hold"}) {
            const std::string c = control;
            if (c == "left" || c == "right") {
                backend.Press(c);
                backend.RunFrames(2);
                backend.Release(c);
            } else {
                backend.Click(c);
            }
            backend.RunFrames(1);
        }
        backend.Press("down");
        backend.RunFrames(15);
        backend.Release("down");
    }
    Home(backend);
}

// The level list reads the unlocked count; the second level opens if the count allows it.
void PlayLevels(platform::headless::HeadlessBackend& backend) {
    PerformAction(backend, ScriptAction{0, "mode", "level", 0});
    backend.RunFrames(1);
    PerformAction(backend, ScriptAction{0, "level", "2", 0});
    backend.RunFrames(2);
    Home(backend);
    backend.Click("back");
    backend.RunFrames(1);
}

bool AtHome() {
    const ControlUI* menus = ControlUI::instance;
    const UIHome* home = UIHome::instance;
    return menus && menus->HomeMenu && menus->HomeMenu->ActiveInHierarchy() && home && home->Home &&
           home->Home->ActiveInHierarchy();
}

// One game for the whole run, at its home screen between inputs. Building and tearing down the
// scene would cost ten times an input's play, so each input restarts only what a start loads
// from the store: the store itself and the four stores' components, as at start-up.
struct World {
    World() : session(Options()), backend(session.Runtime(), kFrameDt) { backend.RunFrames(1); }

    static SessionOptions Options() {
        SessionOptions options;
        options.dataDir = Scratch();
        options.seed = 1;
        options.ads = "none";
        options.levels = fuzzing::Levels();
        return options;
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
    // A game left anywhere but home (an input it lost, say) is rebuilt, so that every input
    // starts from the same screen.
    if (!world || !AtHome()) {
        world.reset();
        world = std::make_unique<World>();
    }
    fuzzing::RestartStores(world->session, Scratch() / "settings.db",
                           std::string_view(reinterpret_cast<const char*>(data), size),
                           fuzzing::StoreFormat::Older, fuzzing::Stores::All);
    for (const GameManager* s : {static_cast<const GameManager*>(ClassicManager::instance),
                                 static_cast<const GameManager*>(HardModeManager::instance)}) {
        if (s) ReadEverything(*s);
    }
    if (LevelManager::instance) {
        try {
            (void)LevelManager::instance->GetLevel();
        } catch (const engine::JsonError&) {
        }
    }
    Play(world->backend, "classic", ClassicManager::instance);
    Play(world->backend, "hard", HardModeManager::instance);
    PlayLevels(world->backend);
    return 0;
}
