/*
 * Turns the progress held in a settings store into a checked JSON text, and merges such a text
 * back into a store. Export and Import go through the same mode and part tables and the same key
 * builder, so both directions agree on what a game consists of and where it is kept. On the way
 * in, the whole text is first read into a plain Progress value, and the store is written only once
 * that has succeeded. Each group is then compared with what the store holds and taken or left on
 * its own.
 */
#include "save/progress_transfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/json.h"
#include "game/types/enums.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/game_manager.h"
#include "save/hard_mode_manager.h"
#include "save/json_helper.h"
#include "save/level_manager.h"
#include "save/replay_keys.h"
#include "save/saved_list.h"

namespace progress {

namespace {

// More than any release will ship; a count past it is damage.
constexpr int64_t kMostLevels = 1000;

// A row's index in kModes is also its index in Progress::bests and Progress::games. The names are
// written into files, so changing one makes earlier exports unreadable.
struct Mode {
    const char* name;  // in the file
    GameMode mode;
    std::string_view marker;  // the store's first-play key, also the prefix of its keys
};
constexpr std::array<Mode, 2> kModes{{
    {"classic", GameMode::Classic, ClassicManager::firstPlayKey},
    {"hardMode", GameMode::HardMode, HardModeManager::firstPlayKey},
}};

// Decides which getter Export uses and which JSON type Read demands for a part.
enum class Kind { Int, Text };
struct Part {
    std::string_view name;
    Kind kind;
};
// The keys of a saved game, after its mode's prefix; its best travels on its own.
constexpr std::array<Part, 10> kGameParts{{
    {GameManager::matrixKey, Kind::Text},
    {"CurrentPieceX", Kind::Text},
    {"CurrentPieceY", Kind::Text},
    {"RotatePivotX", Kind::Int},
    {"RotatePivotY", Kind::Int},
    {GameManager::scoreKey, Kind::Int},
    {GameManager::holdPieceKey, Kind::Int},
    {GameManager::holdColorKey, Kind::Int},
    {GameManager::nextPieceKey, Kind::Int},
    {GameManager::nextColorKey, Kind::Int},
}};
// In the file beside a game's parts: Classic's rows cleared (which set its speed) and the
// replay recorded so far, so the game goes on recording where it stood.
constexpr std::string_view kRowsPart = "rows";
constexpr std::string_view kReplayPart = "replay";

// Classic's keys start with the scene's prefix, Hard Mode's with its marker.
struct Keys {
    // Only a view: the caller's prefix must outlive this object.
    std::string_view classicPrefix;
    // For Hard Mode, the part "CurrentPieceX" becomes "TestHardMode222222CurrentPieceX".
    std::string operator()(const Mode& m, std::string_view part) const {
        return std::string(m.mode == GameMode::Classic ? classicPrefix : m.marker) +
               std::string(part);
    }
};

// The higher of the list's length and the kept count, held within 1 to kMostLevels: a list of 12
// beside a count of 15 gives 15, and an unreadable list beside a count of 0 gives 1.
int64_t OpenLevels(const engine::Settings& store) {
    int64_t open = 0;
    if (store.HasKey(LevelManager::LevelsKey)) {
        try {
            open = static_cast<int64_t>(
                save::ReadList<Level>(store, std::string(LevelManager::LevelsKey)).size());
        } catch (const engine::JsonError&) {
            open = 0;  // the kept count says what is open
        }
    }
    return std::clamp<int64_t>(std::max<int64_t>(open, store.GetInt(LevelManager::UnlockedKey)), 1,
                               kMostLevels);
}

// A streak runs on only if its last day is today or the day before. An older day, or one ahead of
// today, counts as 0, and so does a negative streak.
int32_t RunningStreak(int32_t day, int32_t streak, int32_t today) {
    if (day != today && day != DailyManager::DayBefore(today)) return 0;
    return std::max(0, streak);
}

// --- reading a file: every failure is the player's reason ---

[[noreturn]] void Damaged(const std::string& what) {
    // Being noreturn, it lets the readers below use a value straight after its check, with no else
    // branch.
    throw TransferError(fmt::format("This progress file is damaged: {}", what));
}

// The result points into `object` and lives no longer than it. `where` completes the player's
// sentence, as in: the classic game has no "CurrentPieceX".
const engine::JsonValue& Field(const engine::JsonValue& object, const char* name,
                               const std::string& where) {
    if (!object.is_object() || !object.contains(name)) {
        Damaged(fmt::format("{} has no \"{}\"", where, name));
    }
    return object.at(name);
}

int32_t IntField(const engine::JsonValue& object, const char* name, const std::string& where,
                 int64_t low = INT32_MIN) {
    const engine::JsonValue& v = Field(object, name, where);
    // Compared as 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a
    // negative number. A number written as 3.0 is refused too.
    if (!v.is_number_integer() || v.get<int64_t>() < low || v.get<int64_t>() > INT32_MAX) {
        Damaged(fmt::format("\"{}\" in {} is not a whole number from {}", name, where, low));
    }
    return static_cast<int32_t>(v.get<int64_t>());
}

// `score` repeats the score found among `parts`, so Import can compare games without searching.
// `rows` is set for Classic only, and `replay` stays empty when the file has none.
struct Game {
    std::vector<std::pair<std::string, engine::JsonValue>> parts;  // key after the prefix
    int32_t score = 0;
    std::optional<int32_t> rows;
    std::string replay;
};

struct Progress {
    std::array<int32_t, kModes.size()> bests{};
    std::array<std::optional<Game>, kModes.size()> games;
    int64_t levels = 1;
    int32_t dailyBest = 0;
    int32_t dailyDay = 0;
    int32_t dailyScore = 0;
    int32_t dailyStreak = 0;
};

// Returns a complete Progress or throws. Name and version are judged before the check value, so a
// file of another game or a newer format gets its own reason instead of being called damaged.
Progress Read(std::string_view text) {
    // Tested before parsing, so an oversized text costs no parse.
    if (text.size() > kMostBytes) {
        throw TransferError("This is not a progress file of this game: it is far too large");
    }
    engine::JsonValue file;
    try {
        file = engine::ParseJson(text);
    } catch (const engine::JsonError&) {
        throw TransferError("This is not a progress file of this game");
    }
    if (!file.is_object() || !file.contains("game") || !file.at("game").is_string()) {
        throw TransferError("This is not a progress file of this game");
    }
    const std::string game = file.at("game").get<std::string>();
    if (game != kGameName) {
        throw TransferError(fmt::format("This progress file is of another game (\"{}\")", game));
    }
    const engine::JsonValue& version = Field(file, "version", "the file");
    if (!version.is_number_integer()) Damaged("its version is not a number");
    if (version.get<int64_t>() > kFormatVersion) {
        throw TransferError(fmt::format(
            "This progress file is from a newer version of the game (format {}; this one reads "
            "{})",
            version.get<int64_t>(), kFormatVersion));
    }
    if (version.get<int64_t>() < 1) Damaged("its version is no version");
    const engine::JsonValue& p = Field(file, "progress", "the file");
    const engine::JsonValue& check = Field(file, "check", "the file");
    // The check covers the compact dump of the parsed member, the same form Export hashes, so the
    // file's indentation does not matter but a changed value does.
    if (!p.is_object() || !check.is_string() || check.get<std::string>() != Check(p.dump())) {
        Damaged("its check value does not match what it holds");
    }

    Progress out;
    for (size_t i = 0; i < kModes.size(); ++i) {
        const Mode& m = kModes[i];
        const engine::JsonValue& mode = Field(p, m.name, "the file");
        out.bests[i] = IntField(mode, "best", m.name, 0);
        // Null is what Export writes for a mode never played; the empty slot makes Import skip
        // that mode.
        if (!mode.contains("game") || mode.at("game").is_null()) continue;
        const engine::JsonValue& g = mode.at("game");
        const std::string where = fmt::format("the {} game", m.name);
        Game read;
        for (const Part& part : kGameParts) {
            const std::string name(part.name);
            const engine::JsonValue& v = Field(g, name.c_str(), where);
            if (part.kind == Kind::Text ? !v.is_string() : !v.is_number_integer()) {
                Damaged(fmt::format("\"{}\" in {} is of the wrong kind", name, where));
            }
            // Called for its range check alone: Import later narrows these values to 32 bits
            // without testing them again.
            if (part.kind == Kind::Int) IntField(g, name.c_str(), where);
            read.parts.emplace_back(name, v);
        }
        // The loop lets any 32-bit score through; this second read refuses a negative one.
        read.score = IntField(g, std::string(GameManager::scoreKey).c_str(), where, 0);
        if (m.mode == GameMode::Classic) {
            read.rows = IntField(g, std::string(kRowsPart).c_str(), where, 0);
        }
        // Unlike the rows, the replay may be missing without the file being refused.
        if (g.contains(std::string(kReplayPart))) {
            const engine::JsonValue& r = g.at(std::string(kReplayPart));
            if (!r.is_string()) Damaged(fmt::format("the replay of {} is not a text", where));
            read.replay = r.get<std::string>();
        }
        out.games[i] = std::move(read);
    }
    const engine::JsonValue& levels = Field(p, "levels", "the file");
    out.levels = IntField(levels, "unlocked", "levels", 1);
    if (out.levels > kMostLevels) Damaged("it opens more levels than the game has");
    const engine::JsonValue& daily = Field(p, "daily", "the file");
    out.dailyBest = IntField(daily, "best", "daily", 0);
    out.dailyDay = IntField(daily, "day", "daily", 0);
    out.dailyScore = IntField(daily, "score", "daily", 0);
    out.dailyStreak = IntField(daily, "streak", "daily", 0);
    return out;
}

}  // namespace

// FNV-1a, 64 bits: enough to tell a damaged or hand-edited file.
std::string Check(std::string_view text) {
    uint64_t h = 14695981039346656037ULL;
    for (const char c : text) {
        // Without the cast, a platform with signed char would extend bytes from 0x80 up into the
        // high bits and give another check value for the same text.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    // Padded to 16 digits, so leading zeros are kept.
    return fmt::format("{:016x}", h);
}

std::string Export(const engine::Settings& store, std::string_view classicPrefix) {
    const Keys Key{classicPrefix};
    engine::JsonValue p = engine::JsonValue::object();
    for (const Mode& m : kModes) {
        engine::JsonValue mode = engine::JsonValue::object();
        // Read refuses a negative best, so one is written as 0 to keep the export importable.
        mode["best"] = std::max(0, store.GetInt(Key(m, GameManager::bestKey)));
        engine::JsonValue game = nullptr;
        // A mode never played has no game to take along.
        if (store.HasKey(m.marker)) {
            game = engine::JsonValue::object();
            for (const Part& part : kGameParts) {
                const std::string key = Key(m, part.name);
                if (part.kind == Kind::Text) {
                    game[std::string(part.name)] = store.GetString(key);
                } else {
                    game[std::string(part.name)] = store.GetInt(key);
                }
            }
            if (m.mode == GameMode::Classic) {
                game[std::string(kRowsPart)] =
                    std::max(0, store.GetInt(ClassicManager::countLineKey));
            }
            game[std::string(kReplayPart)] = store.GetString(replay_keys::InPlay(m.mode));
        }
        mode["game"] = std::move(game);
        p[m.name] = std::move(mode);
    }
    // Already between 1 and kMostLevels, the range Read accepts.
    p["levels"] = {{"unlocked", OpenLevels(store)}};
    p["daily"] = {{"best", std::max(0, store.GetInt(DailyManager::bestKey))},
                  {"day", std::max(0, store.GetInt(DailyManager::dayKey))},
                  {"score", std::max(0, store.GetInt(DailyManager::scoreKey))},
                  {"streak", std::max(0, store.GetInt(DailyManager::streakKey))}};
    engine::JsonValue file = engine::JsonValue::object();
    file["game"] = kGameName;
    file["version"] = kFormatVersion;
    // Dumped before `p` is moved from. The file itself is indented, but the check is taken over
    // this compact text.
    const std::string body = p.dump();
    file["progress"] = std::move(p);
    file["check"] = Check(body);
    return file.dump(1) + "\n";
}

std::string Import(engine::Settings& store, std::string_view text, int32_t today,
                   std::string_view classicPrefix) {
    const Keys Key{classicPrefix};
    // Must stay ahead of every write below: a text that is refused throws here, with the store
    // still as it was.
    const Progress in = Read(text);
    std::vector<std::string> took;

    // Shared by both modes and the daily best, so the player reads "best scores" once however many
    // rose.
    bool bestRose = false;
    for (size_t i = 0; i < kModes.size(); ++i) {
        const Mode& m = kModes[i];
        const std::string bestKey = Key(m, GameManager::bestKey);
        // Comes before the key is read or set, the order LevelManager::FirstTimePlay also uses for
        // its count.
        store.KeepHighest(bestKey);
        if (in.bests[i] > store.GetInt(bestKey)) {
            store.SetInt(bestKey, in.bests[i]);
            bestRose = true;
        }
    }
    store.KeepHighest(DailyManager::bestKey);
    if (in.dailyBest > store.GetInt(DailyManager::bestKey)) {
        store.SetInt(DailyManager::bestKey, in.dailyBest);
        bestRose = true;
    }
    if (bestRose) took.emplace_back("best scores");

    const int64_t open = OpenLevels(store);
    // The list is replaced whole, which closes nothing because it is longer than what is open
    // here. With 7 open and 12 in the file, ids 0 to 11 are written and the count becomes 12; each
    // id equals its place, as LevelManager expects.
    if (in.levels > open) {
        std::vector<Level> levels;
        for (int64_t i = 0; i < in.levels; ++i) {
            levels.push_back(Level{static_cast<int>(i), State::UnLock});
        }
        // Without this marker LevelManager::FirstTimePlay would take the store for a first start
        // and rebuild the list from the kept count instead of reading it.
        if (!store.HasKey(LevelManager::firstPlayKey)) store.SetInt(LevelManager::firstPlayKey, 0);
        store.SetString(LevelManager::LevelsKey, JsonHelper::ToJson(levels));
        store.KeepHighest(LevelManager::UnlockedKey);
        store.SetInt(LevelManager::UnlockedKey, static_cast<int32_t>(in.levels));
        took.push_back(fmt::format("{} levels open", in.levels));
    }

    // The day, its counted score and the streak belong together: the side whose streak still
    // runs longer brings all three, so today's attempt is never counted twice.
    const int32_t here = RunningStreak(store.GetInt(DailyManager::dayKey),
                                       store.GetInt(DailyManager::streakKey), today);
    const int32_t there = RunningStreak(in.dailyDay, in.dailyStreak, today);
    // On equal running streaks the later day wins: with 4 on both sides, a file last played today
    // beats a store last played yesterday. Two streaks of 0 take nothing.
    if (there > here ||
        (there == here && there > 0 && in.dailyDay > store.GetInt(DailyManager::dayKey))) {
        store.SetInt(DailyManager::dayKey, in.dailyDay);
        store.SetInt(DailyManager::scoreKey, in.dailyScore);
        store.SetInt(DailyManager::streakKey, in.dailyStreak);
        took.push_back(fmt::format("a daily streak of {}", there));
    }

    for (size_t i = 0; i < kModes.size(); ++i) {
        const Mode& m = kModes[i];
        if (!in.games[i]) continue;
        const Game& g = *in.games[i];
        const bool hasGame = store.HasKey(m.marker);
        const int32_t score = store.GetInt(Key(m, GameManager::scoreKey));
        // A tie keeps the game here, so importing the same file again changes nothing. Where the
        // mode was never played, the file's game is taken even at score 0.
        if (hasGame && g.score <= score) continue;
        // The marker is what says the mode has a game, for Export as well; one already present
        // keeps its value.
        if (!hasGame) store.SetInt(m.marker, 0);
        for (const auto& [part, value] : g.parts) {
            // Read has matched each value to its part's kind, so whatever is not a text is an
            // integer that passed IntField.
            if (value.is_string()) {
                store.SetString(Key(m, part), value.get<std::string>());
            } else {
                store.SetInt(Key(m, part), static_cast<int32_t>(value.get<int64_t>()));
            }
        }
        // This key carries no mode prefix, so it is written apart from the other parts.
        if (g.rows) store.SetInt(ClassicManager::countLineKey, *g.rows);
        // Written even when empty, so the replaced game's replay is not left beside the imported
        // board.
        store.SetString(replay_keys::InPlay(m.mode), g.replay);
        took.push_back(fmt::format("the {} game at {}",
                                   m.mode == GameMode::Classic ? "Classic" : "Hard Mode", g.score));
    }

    if (took.empty()) return "Nothing to take: this game already has all of it";
    std::string said = "Imported: " + took.front();
    for (size_t i = 1; i < took.size(); ++i) {
        // Three entries read as "best scores, 12 levels open and a daily streak of 4".
        said += (i + 1 == took.size() ? " and " : ", ") + took[i];
    }
    return said;
}

}  // namespace progress
