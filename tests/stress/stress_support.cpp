/*
 * Turns a saved store into one JSON object of keys and values, so that tests can compare what was
 * saved with what a running game shows. The object comes either from the file through plain SQLite
 * or from the game's own Settings, and both routes give integers and texts the same form. The
 * board and number readers work on that object, and the resume check sets their results against
 * the state the game reports. The rest feeds the tests: run counts, weighted random input, short
 * levels, a heap measure and a healthy store with a game in progress in two modes.
 */
#include "stress/stress_support.h"

#include <fmt/format.h>
#include <malloc.h>
#include <sqlite3.h>

#include "replay/replay_recorder.h"
#include "save/daily_manager.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save/json_helper.h"
#include "save/level_manager.h"
#include "support/session_fixture.h"

namespace stress {
namespace {

// Fallback for GetString that no real saved text should equal. Getting it back means that the key
// holds something other than text.
constexpr std::string_view kNotText = "\x01 not a text";

std::string HardPrefix() {
    return std::string(HardModeManager::firstPlayKey);
}

// Classic keys stand bare, while HardMode puts its own marker key in front of the same names:
// "Score" for Classic, HardPrefix() + "Score" for HardMode.
std::string Prefix(Mode mode) {
    return mode == Mode::Classic ? "" : HardPrefix();
}

// The key whose presence shows that the mode has a saved game. For HardMode it equals the prefix,
// but Classic has a marker and an empty prefix, so the two functions cannot be merged.
std::string Marker(Mode mode) {
    return std::string(mode == Mode::Classic ? ClassicManager::firstPlayKey
                                             : HardModeManager::firstPlayKey);
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

// Only the exact value "full" selects the long run; an unset variable or another value means the
// quick one.
bool FullRun() {
    const char* run = std::getenv("STACKFALL_STRESS");
    return run && std::string_view(run) == "full";
}

int Runs(int quick, int full) {
    return FullRun() ? full : quick;
}

// Settings is asked key by key, so a key left out of this list is absent from StoreContents yet
// still turns up in ReadStoreFile, and the two no longer compare equal. A newly saved key has to
// be added here. The list is built on the first call and shared afterwards.
const std::vector<std::string>& SavedKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {std::string(ClassicManager::firstPlayKey),
                                      std::string(HardModeManager::firstPlayKey),
                                      std::string(LevelManager::firstPlayKey),
                                      std::string(LevelManager::LevelsKey),
                                      std::string(LevelManager::UnlockedKey),
                                      std::string(ClassicManager::countLineKey),
                                      "RemoveAds"};
        const std::string piece(GameManager::currentPieceKey);
        const std::string pivot(GameManager::rotatePivotKey);
        // Eleven names under two prefixes give 22 keys. Positions take two keys, one for X and one
        // for Y. The line count is listed above instead, as it has no HardMode twin.
        for (const std::string& prefix : {std::string(), HardPrefix()}) {
            for (const std::string& name :
                 {std::string(GameManager::matrixKey), std::string(GameManager::scoreKey),
                  std::string(GameManager::bestKey), piece + "X", piece + "Y", pivot + "X",
                  pivot + "Y", std::string(GameManager::holdPieceKey),
                  std::string(GameManager::holdColorKey), std::string(GameManager::nextPieceKey),
                  std::string(GameManager::nextColorKey)}) {
                k.push_back(prefix + name);
            }
        }
        for (GameMode mode : {GameMode::Classic, GameMode::HardMode}) {
            k.push_back(replay_keys::InPlay(mode));
            k.push_back(replay_keys::Best(mode));
        }
        for (int slot = 0; slot < replay_keys::kLastGames; ++slot) {
            k.push_back(replay_keys::Last(slot));
        }
        k.emplace_back(replay_keys::kLastNext);
        k.emplace_back(replay_keys::kBestDaily);
        for (std::string_view key : {DailyManager::dayKey, DailyManager::scoreKey,
                                     DailyManager::bestKey, DailyManager::streakKey}) {
            k.emplace_back(key);
        }
        std::sort(k.begin(), k.end());  // the file's order, so the two compare equal
        return k;
    }();
    return keys;
}

// Reads the file without going through Settings, so a fault there cannot hide in the result. A
// missing file returns with exists false. Otherwise integrity is "ok" for a sound file or holds
// the error text, and keys holds whatever rows could be read.
StoreFile ReadStoreFile(const std::filesystem::path& db) {
    StoreFile file;
    // With an error code, a failing lookup counts as a missing file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(db, ec)) return file;
    file.exists = true;

    sqlite3* raw = nullptr;
    // No create: a missing file is reported above, never made here.
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        file.integrity = fmt::format("cannot open: {}", raw ? sqlite3_errmsg(raw) : "no memory");
        // SQLite usually hands out a handle even when opening fails. It carries the message read
        // above, so it is closed after that; closing a null handle does nothing.
        sqlite3_close(raw);
        return file;
    }
    // Closes the connection on each return from here on. sqlite3_close refuses while a statement
    // is open, which is why the helper below finalizes on both of its paths.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conn(raw, &sqlite3_close);
    // The log stays for the next start to recover, as a crash leaves it.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Runs one statement and passes its rows to the callback. Returns an empty string on success
    // and SQLite's message otherwise; rows delivered before an error have already been handled by
    // then.
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return std::string(sqlite3_errmsg(raw));
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(raw));
    };
    auto text = [](sqlite3_stmt* stmt, int column) {
        // The text is fetched before its length, because the fetch may convert the value and
        // change its size. The explicit length keeps embedded zero bytes, and SQL NULL becomes an
        // empty string.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
    };

    std::string check;
    // A sound database yields the single row "ok"; several problems are joined as "first; second".
    // If the check itself fails, its error message replaces the rows gathered so far.
    const std::string failed = each("PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        check += (check.empty() ? "" : "; ") + text(stmt, 0);
    });
    file.integrity = OneLine(failed.empty() ? check : failed);

    std::set<std::string> tables;
    each("SELECT name FROM sqlite_schema WHERE type = 'table'",
         [&](sqlite3_stmt* stmt) { tables.insert(text(stmt, 0)); });
    // An empty database has no such table. That leaves keys empty and adds nothing to integrity.
    if (!tables.contains("settings")) return file;
    const std::string unreadable =
        each("SELECT key, value FROM settings ORDER BY key", [&](sqlite3_stmt* stmt) {
            const std::string key = text(stmt, 0);
            switch (sqlite3_column_type(stmt, 1)) {
                case SQLITE_INTEGER:
                    file.keys[key] = sqlite3_column_int64(stmt, 1);
                    break;
                case SQLITE_TEXT:
                    file.keys[key] = text(stmt, 1);
                    break;
                case SQLITE_FLOAT:
                    // Wrapped in an object so that it cannot pass for an ordinary value: a real
                    // 41.0 becomes {"real": 41.0}, which differs from the integer 41.
                    file.keys[key] = {{"real", sqlite3_column_double(stmt, 1)}};
                    break;
                default:
                    // Blobs are recorded by length, not content. SQL NULL lands here too, with
                    // length 0.
                    file.keys[key] = {{"blob", sqlite3_column_bytes(stmt, 1)}};
                    break;
            }
        });
    if (!unreadable.empty()) file.integrity += "; cannot read the settings: " + unreadable;
    return file;
}

// Builds the same shape as the keys of ReadStoreFile, but from what the game itself would read.
// Absent keys are left out rather than filled with defaults.
engine::JsonValue StoreContents(const engine::Settings& settings) {
    engine::JsonValue keys = engine::JsonValue::object();
    for (const std::string& key : SavedKeys()) {
        if (!settings.HasKey(key)) continue;
        // The text read comes first because it reveals the type: a Score of 340 gives the marker
        // back and is then read as an integer.
        std::string text = settings.GetString(key, kNotText);
        if (text != kNotText) {
            keys[key] = std::move(text);
        } else {
            keys[key] = settings.GetInt(key);
        }
    }
    return keys;
}

const char* ModeButton(Mode mode) {
    return mode == Mode::Classic ? "mode-classic" : "mode-hard";
}

// A key that is missing or holds something other than an integer gives the fallback, so a damaged
// value does not throw here.
int32_t IntOr(const engine::JsonValue& keys, const std::string& key, int32_t fallback) {
    const auto it = keys.find(key);
    if (it == keys.end() || !it->is_number_integer()) return fallback;
    return it->get<int32_t>();
}

// The matrix is saved as a list of texts, one per column, and each of them is again a list of
// cells from the bottom up. This turns it into rows from the top down: a 3 in column 4, cell 11
// becomes the character '3' at index 4 of row kBoardHeight - 1 - 11. A missing or unreadable
// matrix gives "", which equals no board.
engine::JsonValue BoardOf(const engine::JsonValue& keys, const std::string& prefix) {
    const auto it = keys.find(prefix + std::string(GameManager::matrixKey));
    if (it == keys.end() || !it->is_string()) return "";
    std::vector<std::vector<int32_t>> columns;
    try {
        for (const std::string& column :
             JsonHelper::FromJson<std::string>(it->get<std::string>())) {
            columns.push_back(JsonHelper::FromJson<int32_t>(column));
        }
    } catch (const engine::JsonError&) {
        return "";
    }
    engine::JsonValue board = engine::JsonValue::array();
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        std::string row;
        for (size_t x = 0; x < columns.size(); ++x) {
            const auto& column = columns[x];
            // A column shorter than the board reads as empty above its end. Extra columns are
            // kept, so they show up as rows that are too wide.
            const int32_t c =
                static_cast<size_t>(y) < column.size() ? column[static_cast<size_t>(y)] : 0;
            row += c == 0 ? '.' : static_cast<char>('0' + c);
        }
        board.push_back(row);
    }
    return board;
}

// Counts the entries of the saved level list itself, not the separate LevelsUnlocked number. A
// missing or unreadable list counts as 0.
int UnlockedLevels(const engine::JsonValue& keys) {
    const auto it = keys.find(std::string(LevelManager::LevelsKey));
    if (it == keys.end() || !it->is_string()) return 0;
    try {
        return static_cast<int>(JsonHelper::FromJson<Level>(it->get<std::string>()).size());
    } catch (const engine::JsonError&) {
        return 0;
    }
}

testing::AssertionResult IsFreshGame(const engine::JsonValue& state) {
    // The reported board includes the falling piece, so its cells are collected first and left out
    // of the search for landed ones.
    std::set<std::pair<int, int>> falling;
    for (const auto& cell : state.at("current")) {
        falling.emplace(cell.at(0).get<int>(), cell.at(1).get<int>());
    }
    const auto& board = state.at("board");
    for (size_t row = 0; row < board.size(); ++row) {
        const std::string line = board[row].get<std::string>();
        for (size_t x = 0; x < line.size(); ++x) {
            // Rows run from the top down, so row 0 is y = kBoardHeight - 1, matching the order
            // BoardOf produces.
            const int y = kBoardHeight - 1 - static_cast<int>(row);
            if (line[x] != '.' && !falling.contains({static_cast<int>(x), y})) {
                return testing::AssertionFailure()
                       << "a fresh game has a landed cell at (" << x << ", " << y
                       << "): " << state.at("board").dump();
            }
        }
    }
    if (state.at("score") != 0) {
        return testing::AssertionFailure() << "a fresh game scores " << state.at("score");
    }
    if (state.at("holdType") != -1) {
        return testing::AssertionFailure() << "a fresh game holds " << state.at("holdType");
    }
    return testing::AssertionSuccess();
}

// Mode and best are checked first, as they must hold with or without a game in progress. After
// that the state must be either a fresh game or equal to the save field by field.
testing::AssertionResult ResumesExactly(const engine::JsonValue& state,
                                        const engine::JsonValue& keys, Mode mode) {
    const std::string p = Prefix(mode);
    const char* modeName = mode == Mode::Classic ? "Classic" : "HardMode";
    if (state.value("mode", "") != modeName) {
        return testing::AssertionFailure()
               << "the game runs " << state.value("mode", "nothing") << ", not " << modeName;
    }
    const int32_t best = IntOr(keys, p + "Best", 0);
    if (state.at("best") != best) {
        return testing::AssertionFailure()
               << modeName << " shows best " << state.at("best") << ", saved " << best;
    }
    // Without the marker, or with NextPiece missing or -1, there is nothing to resume, and a fresh
    // game is the right outcome.
    if (!keys.contains(Marker(mode)) || IntOr(keys, p + "NextPiece", -1) == -1) {
        testing::AssertionResult fresh = IsFreshGame(state);
        if (!fresh) fresh << " (" << modeName << " had no game in progress)";
        return fresh;
    }

    engine::JsonValue expected = engine::JsonValue::object();
    expected["board"] = BoardOf(keys, p);
    engine::JsonValue current = engine::JsonValue::array();
    try {
        const auto xs = JsonHelper::FromJson<int32_t>(keys.value(p + "CurrentPieceX", ""));
        const auto ys = JsonHelper::FromJson<int32_t>(keys.value(p + "CurrentPieceY", ""));
        // Pairs the two lists by position: X 4,5,4,5 with Y 11,11,10,10 gives (4,11), (5,11),
        // (4,10), (5,10). The order counts in the comparison, and the surplus of a longer list is
        // ignored.
        for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
            current.push_back(engine::JsonValue::array({xs[i], ys[i]}));
        }
    } catch (const engine::JsonError& e) {
        return testing::AssertionFailure()
               << "the saved falling piece cannot be read: " << e.what();
    }
    expected["current"] = current;
    expected["pivot"] = engine::JsonValue::array(
        {IntOr(keys, p + "RotatePivotX", 0), IntOr(keys, p + "RotatePivotY", 0)});
    expected["nextType"] = IntOr(keys, p + "NextPiece", 0);
    expected["nextColor"] = IntOr(keys, p + "NextColor", 0);
    expected["holdType"] = IntOr(keys, p + "HoldPiece", 0);
    expected["holdColor"] = IntOr(keys, p + "HoldColor", 0);
    expected["score"] = IntOr(keys, p + "Score", 0);
    if (mode == Mode::Classic) expected["countLine"] = IntOr(keys, "countLine", 0);

    // Gathers all differing fields before failing, so one run shows the whole extent of a bad
    // resume.
    std::string differences;
    for (const auto& [field, value] : expected.items()) {
        if (state.at(field) != value) {
            differences += fmt::format("\n  {}: saved {}, resumed {}", field, value.dump(),
                                       state.at(field).dump());
        }
    }
    if (differences.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << modeName << " did not resume as saved:" << differences;
}

// Draws one control by weight. The weights add up to 56, so "press down" with 8 comes up about
// once in seven. It uses the generator's raw output with a modulus, as the results of the standard
// distributions may differ between libraries and a seed would not replay the same way.
ScriptAction RandomControl(std::mt19937& rng) {
    static const std::vector<std::pair<int, std::string>> kControls = {
        {8, "press down"},  {3, "release down"},  {3, "press left"}, {3, "release left"},
        {3, "press right"}, {3, "release right"}, {4, "rotate"},     {2, "hold"},
        {1, "pause"},       {2, "continue"},      {1, "restart"},    {1, "home"},
        {3, "give-up"},     {1, "revival"},       {3, "next-level"}, {2, "mode classic"},
        {2, "mode hard"},   {2, "mode level"},    {3, "level"},      {1, "back"},
        {3, "ad-close"},    {2, "ad-reward"},
    };
    static const int total = [] {
        int t = 0;
        for (const auto& control : kControls) t += control.first;
        return t;
    }();
    int pick = static_cast<int>(rng() % static_cast<unsigned>(total));
    std::string chosen;
    for (const auto& [weight, control] : kControls) {
        // Takes each weight off the pick until it drops below zero. A pick of 9 goes to 1 after
        // "press down" and to -2 after "release down", which is chosen. Since the pick is below
        // the total, some entry is always found.
        if ((pick -= weight) < 0) {
            chosen = control;
            break;
        }
    }
    ScriptAction a;
    const size_t space = chosen.find(' ');
    a.action = chosen.substr(0, space);
    if (space != std::string::npos) a.arg = chosen.substr(space + 1);
    if (a.action == "level") {
        // Mostly the newest unlocked level, so that wins keep unlocking the next.
        const int unlocked =
            LevelManager::instance ? static_cast<int>(LevelManager::instance->levels.size()) : 1;
        // Three draws in four take the newest level, the rest any from 1 to unlocked. The count is
        // used as a modulus, so the level list must not be empty.
        a.arg = std::to_string(
            rng() % 4 ? unlocked : 1 + static_cast<int>(rng() % static_cast<unsigned>(unlocked)));
    }
    return a;
}

// The levels differ in name alone, from "quick 1" on, and share a Score mission of 8.
std::vector<LevelInfo> QuickLevels(int count) {
    std::vector<LevelInfo> levels;
    for (int i = 0; i < count; ++i) {
        levels.push_back(
            testing_support::MakeLevel(fmt::format("quick {}", i + 1), {}, {MissonType::Score, 8}));
    }
    return levels;
}

size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces malloc, so the figures of glibc would miss the program's blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks are mapped outside the arenas and counted apart in hblkhd; without that term a
    // growing big buffer would go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

namespace good_store {

// Rows are indexed as 18 - y, so the numbers read as game heights. The 3s at x 4 and 5, y 10 and
// 11, are the falling piece and must match the CurrentPiece lists in WriteGoodStore. Both landed
// rows have gaps, so neither is complete.
std::vector<std::string> ClassicBoard() {
    std::vector<std::string> rows(kBoardHeight, "...........");
    rows[18 - 11] = "....33.....";
    rows[18 - 10] = "....33.....";
    rows[18 - 1] = "12.4567.12.";
    rows[18 - 0] = "1234567912.";
    return rows;
}

// The column of 1s at x 8, y 12 to 15, is the falling piece and must match the HardMode
// CurrentPiece lists in WriteGoodStore.
std::vector<std::string> HardBoard() {
    std::vector<std::string> rows(kBoardHeight, "...........");
    for (int y = 12; y <= 15; ++y) rows[static_cast<size_t>(18 - y)] = "........1..";
    rows[18 - 0] = "..33..44..5";
    return rows;
}

// The reverse of BoardOf: rows become columns from the bottom up, each encoded as a text and then
// encoded again as a list. The column and cell counts may differ from the board's, which yields a
// matrix of the wrong shape; cells outside the board are written as 0.
std::string MatrixText(const std::vector<std::string>& rows, int columns, int cells) {
    std::vector<std::string> texts;
    for (int x = 0; x < columns; ++x) {
        std::vector<int32_t> column;
        for (int y = 0; y < cells; ++y) {
            const char c = x < kBoardWidth && y < kBoardHeight
                               ? rows[static_cast<size_t>(18 - y)][static_cast<size_t>(x)]
                               : '.';
            column.push_back(c == '.' ? 0 : c - '0');
        }
        texts.push_back(JsonHelper::ToJson(column));
    }
    return JsonHelper::ToJson(texts);
}

// Writes a store that ResumesExactly takes for a game in progress in both modes: the markers are
// there and both NextPiece values differ from -1. Boards, piece positions and pivots belong
// together, so a change to one needs the others changed too.
void WriteGoodStore(const std::filesystem::path& db) {
    engine::Settings s(db);
    // As the game declares them: a best and the unlocked count are kept in checked copies.
    for (const char* kept : {"Best", "TestHardMode222222Best", "LevelsUnlocked"}) {
        s.KeepHighest(kept);
    }
    for (const char* marker : {"TestClassic111111", kHard, "TestLevel4"}) s.SetInt(marker, 0);
    s.SetString("Levels", R"({"Items":[{"id":0,"state":1},{"id":1,"state":1},)"
                          R"({"id":2,"state":1},{"id":3,"state":1}]})");
    s.SetInt("LevelsUnlocked", kUnlocked);
    s.SetString("Matrix", MatrixText(ClassicBoard()));
    s.SetString("CurrentPieceX", R"({"Items":[4,5,4,5]})");
    s.SetString("CurrentPieceY", R"({"Items":[11,11,10,10]})");
    s.SetInt("RotatePivotX", 4);
    s.SetInt("RotatePivotY", 10);
    s.SetInt("Score", 340);
    s.SetInt("Best", kClassicBest);
    s.SetInt("countLine", 12);
    s.SetInt("NextPiece", 7);
    s.SetInt("NextColor", 2);
    s.SetInt("HoldPiece", 1);
    s.SetInt("HoldColor", 6);
    // Serves both as HardMode's marker, set above, and as the prefix of its keys.
    const std::string h = kHard;
    s.SetString(h + "Matrix", MatrixText(HardBoard()));
    s.SetString(h + "CurrentPieceX", R"({"Items":[8,8,8,8]})");
    s.SetString(h + "CurrentPieceY", R"({"Items":[15,14,13,12]})");
    s.SetInt(h + "RotatePivotX", 8);
    s.SetInt(h + "RotatePivotY", 13);
    s.SetInt(h + "Score", 50);
    s.SetInt(h + "Best", kHardBest);
    s.SetInt(h + "NextPiece", 3);
    s.SetInt(h + "NextColor", 5);
    // Nothing is held here, while the Classic game holds a piece, so the store covers both cases.
    s.SetInt(h + "HoldPiece", -1);
    s.SetInt(h + "HoldColor", 0);
    s.Commit();
}  // closing folds the log into the file: the damage below works on the whole store

}  // namespace good_store

}  // namespace stress
