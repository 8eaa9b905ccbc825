// The saved state on any values: the input is written as the settings file's values, then the
// stores load it, their Get operations read it, and a game of each mode starts and plays a few
// moves on it. Nothing may crash, read out of bounds or overflow.
//
// Input: one value per line, `KIND KEY=VALUE`, KIND one of i (integer), t (text), r (real),
// b (blob); any other line is a text under its own bytes. The seeds in fuzz/corpus/saved_store
// are stores the game wrote, and saved games one step from sound: a repeated cell, cells off
// the board, a shape that is none.
//
// The store's files live in memory (memory_vfs.h): the store code and SQLite are the real ones,
// only the disk is not, so an input costs its play and not its syncs. FUZZ_LOG=1 shows the game's
// log, to see which check an input reaches.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_runner.h"
#include "app/session.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/control_game.h"
#include "memory_vfs.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "scratch_dir.h"
#include "ui/control_ui.h"
#include "ui/ui_home.h"

namespace {

namespace fs = std::filesystem;

using fuzzing::Scratch;

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

void WriteStore(const fs::path& path, std::string_view input) {
    Db d;
    if (sqlite3_open(path.c_str(), &d.db) != SQLITE_OK) __builtin_trap();
    sqlite3_exec(d.db,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                 "WITHOUT ROWID; PRAGMA user_version = 1",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &put,
                       nullptr);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view line = input.substr(start, end - start);
        start = end + 1;
        char kind = 't';
        if (line.size() >= 2 && line[1] == ' ') {
            kind = line[0];
            line.remove_prefix(2);
        }
        const size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        const std::string value(equals == std::string_view::npos ? "" : line.substr(equals + 1));
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        switch (kind) {
            case 'i':
                sqlite3_bind_int64(put, 2, std::strtoll(value.c_str(), nullptr, 10));
                break;
            case 'r':
                sqlite3_bind_double(put, 2, std::strtod(value.c_str(), nullptr));
                break;
            case 'b':
                sqlite3_bind_blob(put, 2, value.data(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_text(put, 2, value.data(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
        }
        sqlite3_step(put);
        sqlite3_reset(put);
        if (end == input.size()) break;
    }
    sqlite3_finalize(put);
}

std::vector<LevelInfo> Levels() {
    std::vector<LevelInfo> levels(2);
    for (LevelInfo& level : levels) {
        level.rows.resize(kBoardHeight);
        for (Row& row : level.rows) row.cells.assign(kBoardWidth, BoxColor::Space);
        level.misson1 = {MissonType::Score, 8};
    }
    levels[1].rows[kBoardHeight - 1].cells[3] = BoxColor::Red;
    return levels;
}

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
        options.levels = Levels();
        return options;
    }

    Session session;
    platform::headless::HeadlessBackend backend;
};

std::unique_ptr<World> world;

void RestartStores(engine::Runtime& rt, const fs::path& store, std::string_view input) {
    const engine::Component* stores[] = {ClassicManager::instance, HardModeManager::instance,
                                         DailyManager::instance, LevelManager::instance};
    for (const engine::Component* component : stores) {
        if (component) engine::DestroyImmediate(&component->Object());
    }
    rt.CloseSettings();
    fuzzing::MemoryVfs::Install().Clear();
    WriteStore(store, input);
    rt.OpenSettings(store.string());
    // The same pieces for the same input, whatever came before it.
    engine::Random::Seed(1);
    rt.CreateObject("ClassicManager")
        ->AddComponent<ClassicManager>(world->session.Settings().classicKeyPrefix);
    rt.CreateObject("HardModeManager")->AddComponent<HardModeManager>();
    rt.CreateObject("DailyManager")->AddComponent<DailyManager>();
    rt.CreateObject("LevelManager")->AddComponent<LevelManager>();
}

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
    engine::Runtime& rt = world->session.Runtime();
    RestartStores(rt, Scratch() / "settings.db",
                  std::string_view(reinterpret_cast<const char*>(data), size));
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
