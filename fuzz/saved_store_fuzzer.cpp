// The saved state on any values: the input is written as the settings file's values, then the
// stores load it, their Get operations read it, and a game of each mode starts and plays a few
// moves on it. Nothing may crash, read out of bounds or overflow.
//
// Input: one value per line, `KIND KEY=VALUE`, KIND one of i (integer), t (text), r (real),
// b (blob); any other line is a text under its own bytes. The seeds in fuzz/corpus/saved_store
// are stores the game wrote.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_runner.h"
#include "app/session.h"
#include "engine/log.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "scratch_dir.h"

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

void Play(platform::headless::HeadlessBackend& backend, const char* mode) {
    PerformAction(backend, ScriptAction{0, "mode", mode, 0});
    backend.RunFrames(2);
    PerformAction(backend, ScriptAction{0, "level", "2", 0});  // on the level list only
    backend.RunFrames(2);
    for (const char* control : {"rotate", "hold", "rotate", "left", "rotate", "right", "hold"}) {
        const std::string c = control;
        if (c == "left" || c == "right") {
            backend.Press(c);
            backend.RunFrames(8);
            backend.Release(c);
        } else {
            backend.Click(c);
        }
        backend.RunFrames(3);
    }
    backend.Press("down");
    backend.RunFrames(60);
    backend.Release("down");
    backend.Click("pause");
    backend.RunFrames(1);
    backend.Click("home");
    backend.RunFrames(1);
    backend.Click("back");
    backend.RunFrames(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = Scratch();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    WriteStore(dir / "settings.db", std::string_view(reinterpret_cast<const char*>(data), size));

    SessionOptions options;
    options.dataDir = dir;
    options.seed = 1;
    options.ads = "none";
    options.levels = Levels();
    Session session(options);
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
    platform::headless::HeadlessBackend backend(session.Runtime());
    backend.RunFrames(1);
    for (const char* mode : {"classic", "hard", "level"}) Play(backend, mode);
    session.Quit();
    return 0;
}
