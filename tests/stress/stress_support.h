#pragma once
// What the stress tests share: the long-run switch, the saved keys read from the file or from the
// store, and the check that a resumed game is exactly a saved one.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/runs/script.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "game/types/level_records.h"

namespace stress {

// STACKFALL_STRESS=full (make stress) selects the long runs; `make test` runs the short ones.
bool FullRun();
int Runs(int quick, int full);

// Every key the game writes, both modes' prefixes included.
const std::vector<std::string>& SavedKeys();

// The store as a JSON object of key -> value in key order: integers as numbers, texts as
// strings. Keys of a kind the game never writes appear as {"real": x} or {"blob": size}.
struct StoreFile {
    bool exists = false;
    std::string integrity;  // PRAGMA integrity_check, one line
    engine::JsonValue keys = engine::JsonValue::object();
};
// Reads the file as a restart would find it, and leaves its log in place for the next start.
StoreFile ReadStoreFile(const std::filesystem::path& db);

// What the store holds right now, reads seeing the pending writes: the state the next commit
// puts in the file.
engine::JsonValue StoreContents(const engine::Settings& settings);

enum class Mode { Classic, HardMode };
const char* ModeButton(Mode mode);

// The game's snapshot (GameStateSnapshot) just after the mode button started the mode is the
// game saved in `keys` (the board, the falling piece, the pivot, next, hold, score, best and
// Classic's line count), or a fresh game where the saved one had ended.
testing::AssertionResult ResumesExactly(const engine::JsonValue& state,
                                        const engine::JsonValue& keys, Mode mode);
// A fresh game: nothing on the board but the falling piece, no score.
testing::AssertionResult IsFreshGame(const engine::JsonValue& state);

// The board of a saved Matrix text, top row first as the snapshot shows it ("" if unreadable).
engine::JsonValue BoardOf(const engine::JsonValue& keys, const std::string& prefix);

int32_t IntOr(const engine::JsonValue& keys, const std::string& key, int32_t fallback);
int UnlockedLevels(const engine::JsonValue& keys);

// A control a player might press on any screen, weighted toward play so that most frames move a
// piece and save it; controls not on screen do nothing, as for a player.
ScriptAction RandomControl(std::mt19937& rng);

// Level boards won by the first landing, so that random play unlocks level after level.
std::vector<LevelInfo> QuickLevels(int count);

// Live heap bytes: ASan's own count under ASan, malloc's otherwise.
size_t LiveHeapBytes();

// A store as the game writes it: two games in progress, both best scores and four unlocked
// levels. The file is closed, so its log is folded in and damage works on the whole store.
namespace good_store {

constexpr const char* kHard = "TestHardMode222222";
constexpr int kClassicBest = 1234;
constexpr int kHardBest = 777;
constexpr int kUnlocked = 4;

// Rows top first, '.' for an empty square: the saved Classic board holds its falling square
// (colour 3) at (4, 10)-(5, 11); the HardMode one an upright I (colour 1) at (8, 12)-(8, 15).
std::vector<std::string> ClassicBoard();
std::vector<std::string> HardBoard();
// The saved Matrix text of `rows`, cut or padded to `columns` columns of `cells` cells.
std::string MatrixText(const std::vector<std::string>& rows, int columns = kBoardWidth,
                       int cells = kBoardHeight);
void WriteGoodStore(const std::filesystem::path& db);

}  // namespace good_store

}  // namespace stress
