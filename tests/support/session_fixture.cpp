/*
 * Runs one game session at a time with a headless backend built on that session's runtime. Launch
 * creates the pair and has to come before input, frames or state reads, since these use both
 * pointers unchecked. Each input helper runs one frame after its input, so the game has received
 * it on return. Saved keys are read through the running game's own store connection.
 */
#include "support/session_fixture.h"

#include <sqlite3.h>

#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "app/runs/state_out.h"

namespace testing_support {

SessionTest::SessionTest() {
    engine::Log::SetStderr(false);
}

SessionTest::~SessionTest() {
    // The backend was built on the session's runtime, so it goes first.
    backend.reset();
    session.reset();
}

void SessionTest::Launch(SessionOptions options) {
    backend.reset();
    session.reset();
    options.dataDir = dataDir.Path();
    if (!options.seed) options.seed = 0;  // tests replay the same pieces unless they say
    // Kept after the data dir and seed are filled in, so Relaunch repeats the same setup.
    lastOptions = options;
    session = std::make_unique<Session>(options);
    backend = std::make_unique<platform::headless::HeadlessBackend>(session->Runtime());
    Frames(1);  // the scene's OnStart
}

void SessionTest::Quit() {
    if (session) session->Quit();
    backend.reset();
    session.reset();
}

void SessionTest::Relaunch() {
    SessionOptions options = lastOptions;
    Quit();
    Launch(options);
}

void SessionTest::Click(const std::string& control) {
    backend->Click(control);
    Frames(1);
}

void SessionTest::Press(const std::string& control) {
    backend->Press(control);
    Frames(1);
}

void SessionTest::Release(const std::string& control) {
    backend->Release(control);
    Frames(1);
}

void SessionTest::Act(const std::string& action) {
    for (const ScriptAction& a : ParseScript("0 " + action)) PerformAction(*backend, a);
    Frames(1);
}

engine::JsonValue SessionTest::State() {
    return GameStateSnapshot(Rt());
}

namespace {

std::vector<std::pair<std::string, std::string>> KeysOn(sqlite3* db) {
    std::vector<std::pair<std::string, std::string>> keys;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &stmt, nullptr);
    // A failed prepare leaves stmt null, which gives an empty list. The texts are copied into
    // strings because SQLite's pointers last only until the next step.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    return keys;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SessionTest::StoredKeys() {
    Rt().GetSettings().Commit();
    // The store holds its file alone: read on its own connection.
    sqlite3* db = Rt().GetSettings().ConnectionForTest();
    if (!db) return {};
    return KeysOn(db);
}

LevelInfo MakeLevel(const std::string& name, const std::vector<std::string>& rowsTopFirst,
                    Mission first, Mission second) {
    LevelInfo level;
    level.levelName = name;
    level.misson1 = first;
    level.misson2 = second;
    for (int j = 0; j < kBoardHeight; ++j) {
        Row row;
        // Missing rows and short rows are filled with empty squares, and anything beyond the
        // board's size is ignored.
        const std::string text =
            j < static_cast<int>(rowsTopFirst.size()) ? rowsTopFirst[static_cast<size_t>(j)] : "";
        for (int x = 0; x < kBoardWidth; ++x) {
            const char c = x < static_cast<int>(text.size()) ? text[static_cast<size_t>(x)] : '.';
            // A digit becomes the colour of that number: '3' - '0' is 3.
            row.cells.push_back(c == '.' ? BoxColor::Space : static_cast<BoxColor>(c - '0'));
        }
        level.rows.push_back(row);
    }
    return level;
}

}  // namespace testing_support
