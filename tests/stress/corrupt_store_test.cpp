// Whatever has become of the settings file or of the values in it, the game starts, says what
// it did, begins a fresh game where the saved one cannot be used, keeps the best scores and
// unlocked levels that can still be read, and keeps an unreadable file aside.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "save/json_helper.h"
#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

using namespace stress::good_store;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string NoiseBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

void Sql(const fs::path& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

// `value` is an SQL expression, so that it can be of any kind: 12, '12', 1.5, x'0c'.
std::function<void(const fs::path&)> Put(std::string key, std::string value) {
    return [key = std::move(key), value = std::move(value)](const fs::path& db) {
        Sql(db, "INSERT OR REPLACE INTO settings(key, value) VALUES('" + key + "', " + value + ")");
    };
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::function<void(const fs::path&)> PutText(std::string key, const std::string& text) {
    return Put(std::move(key), Quoted(text));
}

// How a mode comes back: exactly as saved; with the saved board and piece but its best read as
// 0; or fresh.
enum class Game { Exactly, Board, Fresh };

struct Damage {
    Damage(std::string what, std::function<void(const fs::path&)> how)
        : name(std::move(what)), apply(std::move(how)) {}

    std::string name;
    std::function<void(const fs::path&)> apply;
    Game classic = Game::Exactly;
    Game hard = Game::Exactly;
    int classicBest = kClassicBest;
    int hardBest = kHardBest;
    int unlocked = kUnlocked;
    bool movedAside = false;
    std::string logged;   // part of a warning or an error; empty: nothing above info
    int complaints = -1;  // how many warnings and errors in all; -1: any number
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// Nothing of it can be read: fresh games, the first level, the file kept aside.
Damage Unusable(std::string name, std::function<void(const fs::path&)> apply) {
    Damage d(std::move(name), std::move(apply));
    d.classic = d.hard = Game::Fresh;
    d.classicBest = d.hardBest = 0;
    d.unlocked = 1;
    d.movedAside = true;
    d.logged = "is not a usable settings store";
    return d;
}

// A Classic value the game must not resume from.
Damage ClassicRefused(std::string name, std::function<void(const fs::path&)> apply,
                      std::string logged = "the saved Classic game cannot be resumed") {
    Damage d(std::move(name), std::move(apply));
    d.classic = Game::Fresh;
    d.logged = std::move(logged);
    return d;
}

std::vector<Damage> FileDamage() {
    std::vector<Damage> cases;
    cases.emplace_back("Intact", [](const fs::path&) {});
    // An empty file is a store not made yet, as at the first start: nothing to keep or report.
    Damage empty = Unusable("EmptyFile", [](const fs::path& db) { WriteBytes(db, ""); });
    empty.movedAside = false;
    empty.logged.clear();
    cases.push_back(empty);
    // The first half still holds a checked copy of each value that only grows.
    Damage truncated = Unusable("TruncatedFile", [](const fs::path& db) {
        const std::string bytes = ReadBytes(db);
        WriteBytes(db, bytes.substr(0, bytes.size() / 2));
    });
    truncated.classicBest = kClassicBest;
    truncated.hardBest = kHardBest;
    truncated.unlocked = kUnlocked;
    cases.push_back(truncated);
    cases.push_back(Unusable("TruncatedInsideTheHeader", [](const fs::path& db) {
        WriteBytes(db, ReadBytes(db).substr(0, 60));
    }));
    cases.push_back(
        Unusable("RandomBytes", [](const fs::path& db) { WriteBytes(db, NoiseBytes(16384, 1)); }));
    cases.push_back(Unusable("AnotherSchema", [](const fs::path& db) {
        fs::remove(db);
        Sql(db,
            "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores "
            "VALUES('ann', 12)");
    }));
    cases.push_back(Unusable("SettingsTableOfAnotherShape", [](const fs::path& db) {
        fs::remove(db);
        Sql(db, "CREATE TABLE settings(id INTEGER PRIMARY KEY, name TEXT, data BLOB)");
    }));
    // SQLite ignores a log whose header does not check out; the file itself is intact.
    cases.emplace_back("GarbageLogBesideIt", [](const fs::path& db) {
        WriteBytes(fs::path(db) += "-wal", NoiseBytes(8192, 2));
    });
    return cases;
}

// The other kind under each key the game keeps: a text where it keeps an integer, and the
// other way round.
std::vector<Damage> WrongKindDamage() {
    std::vector<Damage> cases;
    for (const std::string& key : stress::SavedKeys()) {
        if (key == "RemoveAds") continue;  // not in the store: absent reads as ads shown
        const bool hard = key.starts_with(kHard) && key != kHard;
        const std::string name = hard ? key.substr(std::string(kHard).size()) : key;
        const bool text = name == "Matrix" || name.starts_with("CurrentPiece") || name == "Levels";
        Damage d("WrongKind_" + key, text ? Put(key, "12") : Put(key, "'12'"));
        Game& game = hard ? d.hard : d.classic;
        const std::string refused =
            fmt::format("the saved {} game cannot be resumed", hard ? "HardMode" : "Classic");
        if (name == "Matrix" || name.starts_with("CurrentPiece")) {
            // Never a board with the piece frozen on it: the whole game is fresh, said once.
            game = Game::Fresh;
            d.logged = refused + " (list \"" + key + "\" cannot be read";
            d.complaints = 1;
        } else if (name == "Levels") {
            // The kept count opens every level the list did.
            d.logged = "holds an integer, not a text; 4 levels open";
            // NOLINTNEXTLINE(bugprone-branch-clone): each kind of key says why it logs nothing
        } else if (name.starts_with("Test")) {
            // A marker is only ever asked whether it is there.
        } else if (name == "Best" || name == "LevelsUnlocked") {
            // Put back from its checked copies before anything reads it: nothing to say.
        } else if (name.starts_with("Daily")) {
            // Read only when the daily challenge's panel opens or its game starts.
        } else if (name.starts_with("Replay")) {
            // Replays are read only to be watched or recorded on; the game itself never needs
            // them. A resumed game's own replay that cannot be read is recorded anew, and said.
            if (name.starts_with("ReplayInPlay")) d.logged = "cannot be read";
        } else {
            // A score, a pivot, a piece or colour, the line count: a game with one of them
            // read as 0 is not the saved game.
            game = Game::Fresh;
            d.logged = refused + " (\"" + key + "\" does not hold a 32-bit integer)";
            d.complaints = 1;
        }
        cases.push_back(std::move(d));
    }
    // Kinds the store never writes: a marker that holds one still marks the store as set up.
    cases.emplace_back("MarkersHoldReals", [](const fs::path& db) {
        for (const char* marker : {"TestClassic111111", kHard, "TestLevel4"})
            Put(marker, "0.5")(db);
    });
    Damage blobs = Unusable("EveryValueABlob", [](const fs::path& db) {
        Sql(db, "UPDATE settings SET value = x'0c22'");
    });
    // Only the games are lost: the values that only grow come back from their copies.
    blobs.classicBest = kClassicBest;
    blobs.hardBest = kHardBest;
    blobs.unlocked = kUnlocked;
    blobs.movedAside = false;
    blobs.logged = "cannot be read";
    cases.push_back(blobs);
    return cases;
}

std::vector<Damage> ValueDamage() {
    const std::string h = kHard;
    std::vector<Damage> cases;
    // A lost first-start marker is no first start: the mode starts fresh, and its best and the
    // open levels stay.
    Damage classicMarker("ClassicMarkerLost", [](const fs::path& db) {
        Sql(db, "DELETE FROM settings WHERE key = 'TestClassic111111'");
    });
    classicMarker.classic = Game::Fresh;
    cases.push_back(classicMarker);
    cases.emplace_back("LevelMarkerLost", [](const fs::path& db) {
        Sql(db, "DELETE FROM settings WHERE key = 'TestLevel4'");
    });
    // Out-of-range shapes and colours.
    cases.push_back(ClassicRefused("NextPieceNoShape", Put("NextPiece", "16")));
    cases.push_back(ClassicRefused("NextPieceNegative", Put("NextPiece", "-2")));
    cases.push_back(ClassicRefused("HeldPieceNoShape", Put("HoldPiece", "99")));
    cases.push_back(ClassicRefused("NextColourEight", Put("NextColor", "8")));
    cases.push_back(ClassicRefused("HeldColourNegative", Put("HoldColor", "-5")));
    // No play goes below 0; a damaged one was resumed and shown as it stood.
    cases.push_back(ClassicRefused("ScoreNegative", Put("Score", "-5")));
    cases.push_back(ClassicRefused("RowsNegative", Put("countLine", "-100")));
    cases.push_back(ClassicRefused("BoardCellEight", [](const fs::path& db) {
        auto rows = ClassicBoard();
        rows[18] = "1234567812.";
        PutText("Matrix", MatrixText(rows))(db);
    }));
    cases.push_back(ClassicRefused("BoardCellHuge", PutText("Matrix", [] {
                                       std::string m = MatrixText(ClassicBoard());
                                       m.replace(m.find("[1,1"), 4, "[2147483647,1");
                                       return m;
                                   }())));
    // Beyond 32 bits a number is no value, whatever it would wrap to: here the very one saved.
    std::string wrappedCell = MatrixText(ClassicBoard());
    wrappedCell.replace(wrappedCell.find("[1,1"), 4, "[4294967297,1");
    for (Damage wrapped :
         {ClassicRefused("BoardCellBeyond32Bits", PutText("Matrix", wrappedCell),
                         "4294967297 is beyond 32 bits"),
          ClassicRefused("PieceColumnBeyond32Bits",
                         PutText("CurrentPieceX", R"({"Items":[4294967300,5,4,5]})"),
                         "4294967300 is beyond 32 bits")}) {
        wrapped.complaints = 1;
        cases.push_back(wrapped);
    }
    cases.push_back(
        ClassicRefused("PieceOffTheRight", PutText("CurrentPieceX", R"({"Items":[4,5,11,5]})")));
    cases.push_back(ClassicRefused("PieceBelowTheFloor",
                                   PutText("CurrentPieceY", R"({"Items":[11,11,10,-1]})")));
    cases.push_back(
        ClassicRefused("PieceOnEmptySquares", PutText("CurrentPieceX", R"({"Items":[6,7,6,7]})")));
    cases.push_back(ClassicRefused("PivotFarOffTheBoard", [](const fs::path& db) {
        Put("RotatePivotX", "2147483647")(db);
        Put("RotatePivotY", "-2147483648")(db);
    }));
    // Malformed texts.
    cases.push_back(
        ClassicRefused("MatrixNotJson", PutText("Matrix", "{\"Items\":["), "cannot be read"));
    cases.push_back(ClassicRefused("MatrixItemsNotAList", PutText("Matrix", R"({"Items":5})"),
                                   "cannot be read"));
    cases.push_back(ClassicRefused("MatrixColumnsNotLists",
                                   PutText("Matrix", R"({"Items":["x","{\"Items\":1}"]})"),
                                   "cannot be read"));
    cases.push_back(ClassicRefused("MatrixNestedBeyondTheCap",
                                   PutText("Matrix", std::string(100000, '[')),
                                   "nested deeper than"));
    cases.push_back(ClassicRefused("MatrixOverTheSizeCap",
                                   PutText("Matrix", "{\"Items\":[" + std::string(2 << 20, ' ')),
                                   "over the limit"));
    cases.push_back(ClassicRefused(
        "PieceListOfTexts", PutText("CurrentPieceX", R"({"Items":["a","b"]})"), "cannot be read"));
    Damage shortRows("PieceRowsFewerThanColumns",
                     PutText(h + "CurrentPieceY", R"({"Items":[15,14]})"));
    shortRows.hard = Game::Fresh;
    shortRows.logged = "holds 2 rows for 4 columns";
    cases.push_back(shortRows);
    cases.push_back(ClassicRefused("PieceOfNoShape",
                                   PutText("CurrentPieceX", R"({"Items":[4,5,4,4]})"),
                                   "its falling piece's cells make no shape"));
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"LevelsNotJson", "{\"Items\":[{"},
             {"LevelsNestedBeyondTheCap", std::string(5000, '[')},
             {"LevelsEmpty", R"({"Items":[]})"}}) {
        Damage d(name, PutText("Levels", text));
        d.logged = "; 4 levels open";
        cases.push_back(d);
    }
    Damage shapes("LevelsEntriesOfAnotherShape",
                  PutText("Levels", R"({"Items":[{"id":"first","state":[]}]})"));
    shapes.logged = R"(damaged entry 1 (its "id" is no level); 4 levels open)";
    cases.push_back(shapes);
    // One damaged entry among readable ones closes no level.
    Damage oneEntry("LevelsOneEntryDamaged",
                    PutText("Levels", R"({"Items":[{"id":0,"state":1},{"id":1,"state":1},)"
                                      R"({"id":2},{"id":3,"state":1.0}]})"));
    oneEntry.logged = R"(damaged entry 3 (no "state"); 4 levels open)";
    cases.push_back(oneEntry);
    // Boards of the wrong shape.
    for (const auto& [name, columns, cells] :
         std::vector<std::tuple<std::string, int, int>>{{"MatrixTenColumns", 10, 19},
                                                        {"MatrixTwelveColumns", 12, 19},
                                                        {"MatrixColumnsOf18", 11, 18},
                                                        {"MatrixColumnsOf20", 11, 20},
                                                        {"MatrixEmpty", 0, 19}}) {
        cases.push_back(
            ClassicRefused(name, PutText("Matrix", MatrixText(ClassicBoard(), columns, cells))));
    }
    return cases;
}

std::vector<Damage> AllDamage() {
    std::vector<Damage> all = FileDamage();
    for (auto more : {WrongKindDamage(), ValueDamage()}) {
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

class CorruptStore : public testing_support::SessionTest,
                     public testing::WithParamInterface<Damage> {
protected:
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> moved;
        for (const auto& entry : fs::directory_iterator(dataDir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                moved.push_back(entry.path());
            }
        }
        return moved;
    }

    std::vector<std::string> Complaints() const {
        std::vector<std::string> lines;
        for (const auto& line : log.lines) {
            if (line.level != engine::LogLevel::Info) lines.push_back(line.text);
        }
        return lines;
    }

    void ExpectGame(Game expected, stress::Mode mode, const engine::JsonValue& good) {
        const auto state = State();
        const std::string prefix = mode == stress::Mode::Classic ? "" : kHard;
        switch (expected) {
            case Game::Exactly:
                EXPECT_TRUE(stress::ResumesExactly(state, good, mode));
                break;
            case Game::Board:
                EXPECT_EQ(state["board"], stress::BoardOf(good, prefix));
                EXPECT_FALSE(state["current"].empty());
                break;
            case Game::Fresh:
                EXPECT_TRUE(stress::IsFreshGame(state));
                break;
        }
    }
};

TEST_P(CorruptStore, TheGameStartsAndKeepsWhatCanBeRead) {
    const Damage& damage = GetParam();
    const fs::path db = dataDir.Path() / "settings.db";
    WriteGoodStore(db);
    const engine::JsonValue good = stress::ReadStoreFile(db).keys;
    damage.apply(db);
    const std::string damaged = ReadBytes(db);

    SessionOptions options;
    options.levels = stress::QuickLevels(kUnlocked + 2);
    options.ads = "none";
    Launch(options);
    EXPECT_EQ(State()["unlockedLevels"], damage.unlocked);

    const std::vector<fs::path> moved = MovedAside();
    if (damage.movedAside) {
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadBytes(moved.front()), damaged) << "the file kept aside is not the one found";
    } else {
        EXPECT_TRUE(moved.empty());
    }

    for (const stress::Mode mode : {stress::Mode::Classic, stress::Mode::HardMode}) {
        SCOPED_TRACE(stress::ModeButton(mode));
        Relaunch();
        Click(stress::ModeButton(mode));
        const int best = mode == stress::Mode::Classic ? damage.classicBest : damage.hardBest;
        EXPECT_EQ(State()["best"], best);
        ExpectGame(mode == stress::Mode::Classic ? damage.classic : damage.hard, mode, good);
        // And it plays on: turns, holds and drops on whatever it resumed.
        for (const char* control : {"rotate", "hold", "rotate", "right", "rotate"}) {
            if (std::string(control) == "right") {
                Press(control);
                Seconds(0.3);
                Release(control);
            } else {
                Click(control);
            }
        }
        Press("down");
        Seconds(2);
        Release("down");
        EXPECT_EQ(State()["mode"], mode == stress::Mode::Classic ? "Classic" : "HardMode");
    }
    std::string complaints;
    for (const std::string& line : Complaints()) complaints += "\n  " + line;
    if (damage.complaints >= 0) {
        EXPECT_EQ(Complaints().size(), static_cast<size_t>(damage.complaints)) << complaints;
    }
    if (damage.logged.empty()) {
        EXPECT_EQ(complaints, "");
    } else {
        EXPECT_NE(complaints.find(damage.logged), std::string::npos)
            << "no line says \"" << damage.logged << "\"; the log holds:" << complaints;
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, CorruptStore, testing::ValuesIn(AllDamage()),
                         [](const testing::TestParamInfo<Damage>& each) {
                             return each.param.name;
                         });

}  // namespace
