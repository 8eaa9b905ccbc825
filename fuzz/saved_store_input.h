#pragma once
// What the saved-store fuzzers share: an input written as the settings file's values, a small
// level list, and the restart of everything a start loads from the store.
//
// Input: one value per line, `KIND KEY=VALUE`, KIND one of i (integer), t (text), r (real),
// b (blob); any other line is a text under its own bytes. The seeds in fuzz/corpus/saved_store
// are stores the game wrote, and saved games one step from sound: a repeated cell, cells off
// the board, a shape that is none.

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene/session.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "memory_vfs.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"

namespace fuzzing {

// The file a settings store is found in: as this game writes it now, or from before the checked
// copies of the values that only grow, which every start then brings up to date.
enum class StoreFormat { Current, Older };

namespace detail {

inline const char* SchemaOf(StoreFormat format) {
    return format == StoreFormat::Current
               ? "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                 "CREATE TABLE highest(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL,"
                 " sum INTEGER NOT NULL) WITHOUT ROWID;"
                 "CREATE TABLE highest_copy(key TEXT PRIMARY KEY NOT NULL,"
                 " value INTEGER NOT NULL, sum INTEGER NOT NULL) WITHOUT ROWID;"
                 "PRAGMA user_version = 2"
               : "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                 "WITHOUT ROWID; PRAGMA user_version = 1";
}

struct Db {
    explicit Db(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) __builtin_trap();
    }
    ~Db() { sqlite3_close(db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* db = nullptr;
};

// An empty store of the format, made once: making its tables for each input was a fifth of the
// input's time.
inline const std::vector<char>& EmptyStore(StoreFormat format) {
    static std::vector<char> made[2];
    std::vector<char>& bytes = made[format == StoreFormat::Current ? 0 : 1];
    if (bytes.empty()) {
        const std::filesystem::path name = "empty-store";
        MemoryVfs& vfs = MemoryVfs::Install();
        {
            const Db d(name);
            sqlite3_exec(d.db, SchemaOf(format), nullptr, nullptr, nullptr);
        }
        bytes = vfs.Contents(name);
        if (bytes.empty()) __builtin_trap();
    }
    return bytes;
}

}  // namespace detail

// Call it with no connection open on `path`.
inline void WriteStore(const std::filesystem::path& path, std::string_view input,
                       StoreFormat format) {
    MemoryVfs::Install().Put(path.string(), detail::EmptyStore(format));
    const detail::Db d(path);
    // One transaction, its journal in memory: a commit for each line, each with a journal file
    // made and deleted, was a quarter of an input.
    sqlite3_exec(d.db, "PRAGMA journal_mode = MEMORY; BEGIN", nullptr, nullptr, nullptr);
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
    sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr);
}

inline std::vector<LevelInfo> Levels() {
    std::vector<LevelInfo> levels(2);
    for (LevelInfo& level : levels) {
        level.rows.resize(kBoardHeight);
        for (Row& row : level.rows) row.cells.assign(kBoardWidth, BoxColor::Space);
        level.misson1 = {MissonType::Score, 8};
    }
    levels[1].rows[kBoardHeight - 1].cells[3] = BoxColor::Red;
    return levels;
}

// Which stores' components an input makes again: those of the two saved games, or all four.
// The others read the store through the runtime each time, so they outlive a reopened store.
enum class Stores { SavedGames, All };

// The store reopened on the input's values, and the stores' components made again on it, as at
// start-up: each reads its values from the store as it is made.
inline void RestartStores(Session& session, const std::filesystem::path& store,
                          std::string_view input, StoreFormat format, Stores which) {
    engine::Runtime& rt = session.Runtime();
    const bool all = which == Stores::All;
    const engine::Component* stores[] = {ClassicManager::instance, HardModeManager::instance,
                                         all ? DailyManager::instance : nullptr,
                                         all ? LevelManager::instance : nullptr};
    for (const engine::Component* component : stores) {
        if (component) engine::DestroyImmediate(&component->Object());
    }
    rt.CloseSettings();
    MemoryVfs::Install().Clear();
    WriteStore(store, input, format);
    rt.OpenSettings(store.string());
    // The same pieces for the same input, whatever came before it.
    engine::Random::Seed(1);
    rt.CreateObject("ClassicManager")
        ->AddComponent<ClassicManager>(session.Settings().classicKeyPrefix);
    rt.CreateObject("HardModeManager")->AddComponent<HardModeManager>();
    if (all || !DailyManager::instance)
        rt.CreateObject("DailyManager")->AddComponent<DailyManager>();
    if (all || !LevelManager::instance)
        rt.CreateObject("LevelManager")->AddComponent<LevelManager>();
}

}  // namespace fuzzing
