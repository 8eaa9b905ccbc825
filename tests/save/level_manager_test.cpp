/*
 * Checks how LevelManager keeps the unlocked levels in the settings file, under the list "Levels"
 * and the count "LevelsUnlocked". A typical case adds a store, lets a frame commit its values,
 * restarts, sometimes with the file altered in between, and looks at what the next store loads,
 * logs and leaves pending. Loading repairs nothing in the file; the next win rewrites the list in
 * full. When list and count disagree, the cases expect the higher number of levels to stay open.
 * Cases that share one test body start over with a new file, because the count cannot be lowered.
 */
#include "save/level_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "save_fixture.h"

namespace save_tests {
namespace {

// The text of `count` unlocked levels, spelled out.
std::string LevelsText(int count) {
    // LevelsText(2) gives {"Items":[{"id":0,"state":1},{"id":1,"state":1}]}; the comma goes before
    // each entry but the first.
    std::string text = R"({"Items":[)";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"state":1})";
    }
    return text + "]}";
}

void ExpectUnlocked(const std::vector<Level>& levels, int count) {
    // A wrong size ends this helper before the loop can index past the end. It does not end the
    // calling test, which goes on with its own checks.
    ASSERT_EQ(static_cast<int>(levels.size()), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(levels[static_cast<size_t>(i)].id, i);
        EXPECT_EQ(levels[static_cast<size_t>(i)].state, State::UnLock);
    }
}

class LevelStoreTest : public SaveTest {
protected:
    // A new store file: the kept count only grows, so a case that wants fewer levels open than
    // the last one starts over.
    void StartOver() {
        // The runtime must let go of the file before it is removed, and Restart must come before
        // OpenSettings, which then creates an empty store. The write-ahead log goes too, so no
        // committed value outlasts the database. Removing a file that is not there is no error.
        Rt().Quit();
        Rt().CloseSettings();
        for (const char* name : {"settings.db", "settings.db-wal"}) {
            std::filesystem::remove(dataDir.File(name));
        }
        Restart();
        OpenSettings();
    }
};

TEST_F(LevelStoreTest, FirstStartUnlocksOnlyTheFirstLevel) {
    const LevelManager* store = AddStore<LevelManager>();
    // FileKeys sees only committed rows, so a frame has to pass before the first values can be
    // found in the file.
    Frames(1);
    EXPECT_EQ(FileKeys(), (StoredKeys{{"TestLevel4", int64_t{0}},
                                      {"Levels", std::string(R"({"Items":[{"id":0,"state":1}]})")},
                                      {"LevelsUnlocked", int64_t{1}}}));
    ExpectUnlocked(store->levels, 1);
}

struct WinCase {
    const char* what;
    int unlocked;
    // Level 1 has index 0, so winning it opens index 1. With three unlocked, indexes 0 to 2 are
    // open and only a win that opens 3 adds a level.
    int opened;  // the index the win opens: the won level's index + 1
    int unlockedAfter;
};

TEST_F(LevelStoreTest, OnlyWinningTheNewestUnlockedLevelUnlocksOneMore) {
    const WinCase cases[] = {
        {"first win of level 1", 1, 1, 2},
        {"level 1 again with three unlocked", 3, 1, 3},
        {"level 2 again with three unlocked", 3, 2, 3},
        {"newest of three", 3, 3, 4},
        {"an index far ahead still adds one", 1, 5, 2},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.what);
        LevelManager* store = AddStore<LevelManager>();
        // A new store has one level open and each call adds the next: for three unlocked,
        // SetLevel(1) and SetLevel(2) are enough.
        for (int i = 1; i < c.unlocked; ++i) store->SetLevel(i);
        // Commits the set-up, so that HasPending below speaks of the tested win alone.
        Frames(1);

        store->SetLevel(c.opened);

        ExpectUnlocked(store->levels, c.unlockedAfter);
        // A repeated win must not even queue a write: 3 to 3 leaves nothing pending, 3 to 4 does.
        EXPECT_EQ(Settings().HasPending(), c.unlockedAfter != c.unlocked);
        EXPECT_EQ(Settings().GetString("Levels"), LevelsText(c.unlockedAfter));
        EXPECT_EQ(Settings().GetInt("LevelsUnlocked"), c.unlockedAfter);
        // Destroying the object clears LevelManager::instance, so the store of the next case is
        // the first one again and not a duplicate.
        engine::DestroyImmediate(&store->Object());
        StartOver();
    }
}

TEST_F(LevelStoreTest, RestartAfterThreeUnlocksLoadsFourLevelsAndWritesNothing) {
    LevelManager* first = AddStore<LevelManager>();
    for (int level = 1; level <= 3; ++level) first->SetLevel(level);
    // No frame runs after the wins, so the restart itself has to bring the pending values to the
    // file.
    Restart();

    const LevelManager* store = AddStore<LevelManager>();
    EXPECT_FALSE(Settings().HasPending());
    ExpectUnlocked(store->levels, 4);
    EXPECT_EQ(store->GetLevel().size(), 4u);
}

TEST_F(LevelStoreTest, DuplicateStoreDestroysItselfAndLeavesTheFirstInCharge) {
    LevelManager* first = AddStore<LevelManager>("first");
    first->SetLevel(1);
    // Commits the first store's win; otherwise the pending check below would see that write and
    // say nothing about the second store.
    Frames(1);

    const LevelManager* second = AddStore<LevelManager>("second");
    EXPECT_EQ(LevelManager::instance, first);
    EXPECT_FALSE(Settings().HasPending());
    // The duplicate has loaded the same two levels although it is about to go. Its pointer must
    // not be used after the next frame, when its object is gone.
    ExpectUnlocked(second->levels, 2);
    Frames(1);

    EXPECT_EQ(Rt().Find("second"), nullptr);
    EXPECT_EQ(LevelManager::instance, first);
    EXPECT_TRUE(first->Object().KeptAcrossScenes());
    // Destroying the store in charge, unlike the duplicate, has to reset the instance.
    engine::DestroyImmediate(&first->Object());
    EXPECT_EQ(LevelManager::instance, nullptr);
}

struct DamagedCase {
    const char* what;
    std::optional<std::string> text;  // nullopt: the key is gone
};

TEST_F(LevelStoreTest, UnreadableLevelsKeepTheFirstLevelOpenAndTheTextUntilAWin) {
    const DamagedCase cases[] = {
        {"empty", ""},
        {"not JSON", "garbage"},
        {"bare array", R"([{"id":0,"state":1}])"},
        {"gone", std::nullopt},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddStore<LevelManager>();
        // RestartWithKeyChanged expects to change exactly one row, so the first start must have
        // written "Levels" before it is called.
        Frames(1);
        RestartWithKeyChanged("Levels", c.text);
        // Drops what was logged up to here, so that the one expected line can only come from the
        // store added next.
        log.Clear();

        LevelManager* store = AddStore<LevelManager>();

        ExpectOneListWarning("Levels", "only the first level is unlocked");
        // The kept count is still 1 in these cases, so it adds nothing to the fallback of one open
        // level.
        ExpectUnlocked(store->levels, 1);
        EXPECT_FALSE(Settings().HasPending());
        Frames(1);
        const StoredKeys keys = FileKeys();
        // The damaged text stays in the file as found, even after a frame; a missing key is not
        // written back either.
        if (c.text) {
            EXPECT_EQ(keys.at("Levels"), Stored(*c.text));
        } else {
            EXPECT_FALSE(keys.contains("Levels"));
        }

        // The first win after the damage replaces the unreadable text with a complete list of two
        // levels.
        store->SetLevel(1);
        EXPECT_EQ(Settings().GetString("Levels"), LevelsText(2));
        StartOver();
    }
}

struct PartlyDamagedCase {
    const char* what;
    std::string text;
    int unlocked;
    std::string logged;  // a part of the one warning; empty: no warning
};

// Each entry stands for one won level, readable or not; an id opens nothing by itself.
TEST_F(LevelStoreTest, EveryEntryKeepsItsLevelOpenWhateverItHolds) {
    // Entries are numbered from 1 in the warning, while ids start at 0: {"id":2} in third place is
    // "entry 3". In the last case seven of eight entries are damaged; entries 2 to 6 are named and
    // the other two are only counted, as "2 more".
    const PartlyDamagedCase cases[] = {
        {"an entry missing its state",
         R"({"Items":[{"id":0,"state":1},{"id":1,"state":1},{"id":2},{"id":3,"state":1}]})", 4,
         R"(save: list "Levels": damaged entry 3 (no "state"); 4 levels open)"},
        {"the newest entry damaged",
         R"({"Items":[{"id":0,"state":1},{"id":1,"state":1},{"id":2}]})", 3,
         R"(damaged entry 3 (no "state"); 3 levels open)"},
        {"a 1.0 for a 1",
         R"({"Items":[{"id":0,"state":1},{"id":1.0,"state":1.0},{"id":2,"state":1}]})", 3, ""},
        {"an entry not a record", R"({"Items":[{"id":0,"state":1},"x",{"id":2,"state":1}]})", 3,
         R"(damaged entry 2 (not a record); 3 levels open)"},
        {"only damaged entries", R"({"Items":[{"id":0},{"state":1}]})", 2,
         R"(damaged entry 1 (no "state"), entry 2 (no "id"); 2 levels open)"},
        {"an id far ahead of its place", R"({"Items":[{"id":0,"state":1},{"id":7,"state":1}]})", 2,
         R"(damaged entry 2 (its "id" is 7, not 1); 2 levels open)"},
        {"an id no game reaches", R"({"Items":[{"id":0,"state":1},{"id":4e9,"state":1}]})", 2,
         R"(entry 2 (its "id" is no level))"},
        {"a fraction", R"({"Items":[{"id":0,"state":1},{"id":1.5,"state":1}]})", 2,
         R"(entry 2 (its "id" is no level))"},
        {"a state of 7", R"({"Items":[{"id":0,"state":1},{"id":1,"state":7}]})", 2,
         R"(entry 2 (its "state" is no state))"},
        {"many damaged entries, a few named", R"({"Items":[{"id":0,"state":1},1,2,3,4,5,6,7]})", 8,
         R"(entry 6 (not a record), 2 more; 8 levels open)"},
    };
    for (const PartlyDamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddStore<LevelManager>();
        Frames(1);
        RestartWithKeyChanged("Levels", c.text);
        log.Clear();

        LevelManager* store = AddStore<LevelManager>();

        ExpectUnlocked(store->levels, c.unlocked);
        if (c.logged.empty()) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].text.find(c.logged), std::string::npos) << log.lines[0].text;
        }
        EXPECT_FALSE(Settings().HasPending()) << "nothing is rewritten until a win";
        // Wins the newest open level, whose number equals the count. The list is then written
        // afresh, with proper entries in place of the damaged ones.
        store->SetLevel(c.unlocked);
        EXPECT_EQ(Settings().GetString("Levels"), LevelsText(c.unlocked + 1));
        StartOver();
    }
}

struct KeptCountCase {
    const char* what;
    std::optional<std::string> text;  // the list as found; nullopt: the key is gone
    std::string logged;               // a part of the one warning; empty: none
};

// Levels won open, then the list lowered or damaged behind the game's back: the kept count
// holds every one, and the next win goes on from it. Each case wins one more level.
TEST_F(LevelStoreTest, TheKeptCountKeepsEveryLevelOpenWhateverBecomesOfTheList) {
    // The order matters, since each case wins one more level: the four cases start with 4, 5, 6
    // and 7 open, and the "5 levels open" and "7 levels open" in the warnings depend on it.
    const KeptCountCase cases[] = {
        {"a writer with fewer levels", LevelsText(1), ""},
        {"an emptied list", R"({"Items":[]})",
         R"(save: list "Levels" holds no level; 5 levels open)"},
        {"not JSON", "garbage", R"(save: list "Levels" cannot be read ()"},
        {"gone", std::nullopt, R"(save: list "Levels" is missing; 7 levels open)"},
    };
    LevelManager* first = AddStore<LevelManager>();
    for (int level = 1; level <= 3; ++level) first->SetLevel(level);
    Frames(1);
    // The first level is open from the start and the three wins add one each.
    int open = 4;
    for (const KeptCountCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Needs the key in the file each time; the win at the end of the previous case has put a
        // full list back.
        RestartWithKeyChanged("Levels", c.text);
        log.Clear();

        LevelManager* store = AddStore<LevelManager>();

        ExpectUnlocked(store->levels, open);
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].text.find(c.logged), std::string::npos) << log.lines[0].text;
        }
        // A lower count from anyone is no count: the store keeps the highest.
        Settings().SetInt("LevelsUnlocked", 2);
        // In the first case the count is 4, so setting 2 leaves 4.
        EXPECT_EQ(Settings().GetInt("LevelsUnlocked"), open);
        store->SetLevel(open);
        ++open;
        EXPECT_EQ(Settings().GetString("Levels"), LevelsText(open));
        Frames(1);
        EXPECT_EQ(FileKeys().at("LevelsUnlocked"), Stored(int64_t{open}));
    }
}

// Three levels won in a store from before the count was kept: the list alone says what is open.
TEST_F(LevelStoreTest, AStoreFromBeforeTheCountGetsItWithTheNextWin) {
    const std::pair<const char*, std::string> lists[] = {
        {"intact", LevelsText(3)},
        {"its newest entry damaged",
         R"({"Items":[{"id":0,"state":1},{"id":1,"state":1},{"id":2}]})"},
    };
    for (const auto& [what, list] : lists) {
        SCOPED_TRACE(what);
        AddStore<LevelManager>();
        Frames(1);
        // The settings must be closed before the file is opened directly, because the store holds
        // its file alone.
        Rt().Quit();
        Rt().CloseSettings();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dataDir.File("settings.db").c_str(), &db), SQLITE_OK);
        // The count has to go from all three tables, "settings", "highest" and "highest_copy", so
        // that nothing but the list is left to tell what is open.
        const std::string sql =
            "DELETE FROM settings WHERE key = 'LevelsUnlocked'; DELETE FROM highest; "
            "DELETE FROM highest_copy; UPDATE settings SET value = '" +
            list + "' WHERE key = 'Levels'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        Restart();
        OpenSettings();

        LevelManager* store = AddStore<LevelManager>();
        // Three entries mean three levels, also when the third has lost its state.
        ExpectUnlocked(store->levels, 3);
        EXPECT_FALSE(Settings().HasPending()) << "a start only reads";
        store->SetLevel(3);
        Frames(1);
        // The win takes the store from 3 to 4 levels and writes the count along with the list.
        EXPECT_EQ(FileKeys().at("LevelsUnlocked"), Stored(int64_t{4}));
        EXPECT_EQ(Settings().GetString("Levels"), LevelsText(4));
        StartOver();
    }
}

TEST_F(LevelStoreTest, LevelsOfTheWrongKindAreNamedInTheWarning) {
    AddStore<LevelManager>();
    // Puts an integer where the list text belongs; the frame after it commits the value, so the
    // next start finds it in the file.
    Settings().SetInt("Levels", 12);
    Frames(1);
    Restart();
    log.Clear();

    const LevelManager* store = AddStore<LevelManager>();

    ExpectUnlocked(store->levels, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(
        log.lines[0].text,
        R"(save: list "Levels" holds an integer, not a text; only the first level is unlocked)");
}

}  // namespace
}  // namespace save_tests
