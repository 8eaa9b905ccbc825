/*
 * Checks moving a player's progress between two settings stores as one text, through
 * progress::Export and progress::Import. The tests fill stores with made-up players, export one,
 * import the text into another and compare both the sentence Import returns and the stored values.
 * An import merges: bests, levels and the Classic game go to the higher side, while the daily
 * streak goes by its day. A refused text must raise TransferError with its exact reason and leave
 * the target as it was.
 */
#include "save/progress_transfer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/runtime_fixture.h"

namespace {

// The current day handed to every import; the players' daily days are chosen around it. A streak
// of the day before is still taken to a new device, while a streak of 30 from 20261229 gives way
// to one of 3 from this day.
constexpr int32_t kToday = 20270103;

class ProgressTransferTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    int opened = 0;

    // A real store file of its own, as another device's would be.
    std::unique_ptr<engine::Settings> NewStore() {
        // The counter gives each store its own file, s0.db, s1.db and so on, so two players in one
        // test never share data.
        return std::make_unique<engine::Settings>(dir.File(fmt::format("s{}.db", opened++)));
    }

    // A player with both games going, some levels open and a daily streak.
    static void Play(engine::Settings& s, int32_t classicScore, int32_t hardBest, int levels,
                     int32_t dailyDay, int32_t streak) {
        // Several values follow from the arguments, so that a test can tell whose they are: a
        // Classic score of 120 brings a best of 130, 12 lines and its own replay text, and a
        // streak of 6 brings a daily best of 306.
        s.SetInt("TestClassic111111", 0);
        s.SetString("Matrix", "[[0,1],[2,0]]");
        s.SetString("CurrentPieceX", R"({"Items":[4,5]})");
        s.SetString("CurrentPieceY", R"({"Items":[18,18]})");
        s.SetInt("RotatePivotX", 4);
        s.SetInt("RotatePivotY", 18);
        s.SetInt("Score", classicScore);
        s.SetInt("Best", classicScore + 10);
        s.SetInt("NextPiece", 3);
        s.SetInt("countLine", classicScore / 10);
        s.SetString("ReplayInPlayClassic", "a replay of " + std::to_string(classicScore));
        s.SetInt("TestHardMode222222", 0);
        s.SetInt("TestHardMode222222Best", hardBest);
        std::string list = R"({"Items":[)";
        for (int i = 0; i < levels; ++i) {
            // Doubled braces are literal ones in a fmt pattern; only the single pair takes the
            // number.
            list += (i ? "," : "") + fmt::format(R"({{"id":{},"state":1}})", i);
        }
        s.SetInt("TestLevel4", 0);
        s.SetString("Levels", list + "]}");
        s.SetInt("LevelsUnlocked", levels);
        s.SetInt("DailyDay", dailyDay);
        s.SetInt("DailyScore", 77);
        s.SetInt("DailyStreak", streak);
        s.SetInt("DailyBest", 300 + streak);
        // Leaves nothing pending, which the refusal test relies on when it checks HasPending after
        // a failed import.
        s.Commit();
    }
};

TEST_F(ProgressTransferTest, AnExportTakenToANewDeviceBringsEverythingAlong) {
    auto phone = NewStore();
    Play(*phone, 120, 45, 4, 20270102, 6);
    const std::string text = progress::Export(*phone, "");
    EXPECT_LT(text.size(), 2000u);

    auto desktop = NewStore();
    const std::string said = progress::Import(*desktop, text, kToday, "");
    EXPECT_EQ(said,
              "Imported: best scores, 4 levels open, a daily streak of 6, the Classic game at 120 "
              "and the Hard Mode game at 0");
    // Exporting the new device must give the same text again, so whatever the format carries has
    // arrived, including values the sentence does not mention.
    EXPECT_EQ(progress::Export(*desktop, ""), text);
    EXPECT_EQ(desktop->GetString("Matrix"), "[[0,1],[2,0]]");
    EXPECT_EQ(desktop->GetInt("countLine"), 12);
    EXPECT_EQ(desktop->GetString("ReplayInPlayClassic"), "a replay of 120");
    // With both sides equal, nothing is higher and a second import of the same text takes nothing.
    EXPECT_EQ(progress::Import(*desktop, text, kToday, ""),
              "Nothing to take: this game already has all of it");
}

TEST_F(ProgressTransferTest, AnImportTakesTheHigherOfEachAndLowersNothing) {
    // Here: the better Classic game and more levels. There: the better Hard Mode best and the
    // daily streak that still runs.
    auto there = NewStore();
    Play(*there, 50, 900, 2, kToday, 3);
    auto here = NewStore();
    Play(*here, 200, 40, 7, 20261229, 30);

    // Only two things are better there: the Hard Mode best, 900 against 40, and the streak, which
    // has the later day. The Classic game (50 against 200) and the levels (2 against 7) stay as
    // they are here.
    EXPECT_EQ(progress::Import(*here, progress::Export(*there, ""), kToday, ""),
              "Imported: best scores and a daily streak of 3");
    // The best from here is 200 + 10; the one from there would be 60.
    EXPECT_EQ(here->GetInt("Best"), 210);
    EXPECT_EQ(here->GetInt("Score"), 200);
    EXPECT_EQ(here->GetString("ReplayInPlayClassic"), "a replay of 200");
    EXPECT_EQ(here->GetInt("TestHardMode222222Best"), 900);
    EXPECT_EQ(here->GetInt("LevelsUnlocked"), 7);
    // Day and streak come over together, so the shorter streak of 3 replaces 30.
    EXPECT_EQ(here->GetInt("DailyDay"), kToday);
    EXPECT_EQ(here->GetInt("DailyStreak"), 3);
    // The daily best only grows, whichever streak came along.
    EXPECT_EQ(here->GetInt("DailyBest"), 330);

    // And back: what rose there comes from here.
    EXPECT_EQ(progress::Import(*there, progress::Export(*here, ""), kToday, ""),
              "Imported: best scores, 7 levels open and the Classic game at 200");
    // Both sides now hold the same streak, which is why the sentence above leaves it out.
    EXPECT_EQ(there->GetInt("DailyStreak"), 3);
    // 200 / 10: the line count came along with the Classic game and was not left at 5.
    EXPECT_EQ(there->GetInt("countLine"), 20);
}

TEST_F(ProgressTransferTest, ADamagedOrForeignFileIsRefusedWithItsReasonAndChangesNothing) {
    auto source = NewStore();
    Play(*source, 120, 45, 4, kToday, 2);
    const std::string good = progress::Export(*source, "");
    engine::JsonValue file = engine::ParseJson(good);

    // Changes a copy and keeps the old check value. This suits the game name and the version,
    // which lie outside the checked part, and it makes a change inside "progress" show up as a
    // mismatch.
    auto edited = [&](auto change) {
        engine::JsonValue f = file;
        change(f);
        return f.dump();
    };
    // Rewrites the check so only the content is wrong.
    auto resealed = [&](auto change) {
        engine::JsonValue f = file;
        change(f["progress"]);
        // The check is taken over the dumped "progress" part, so it has to be computed after the
        // change.
        f["check"] = progress::Check(f["progress"].dump());
        return f.dump();
    };
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each text has one thing wrong, so its reason points to one rule. The sealed ones pass the
    // check value and must be caught by the tests of kind and range behind it.
    const std::vector<Case> cases = {
        {"empty", "", "This is not a progress file of this game"},
        {"a replay", "stackfall replay 1\nmode Classic\n",
         "This is not a progress file of this game"},
        {"cut short", good.substr(0, good.size() / 2), "This is not a progress file of this game"},
        {"another game", edited([](auto& f) { f["game"] = "otherfall"; }),
         "This progress file is of another game (\"otherfall\")"},
        {"a newer format", edited([](auto& f) { f["version"] = 2; }),
         "This progress file is from a newer version of the game (format 2; this one reads 1)"},
        {"a best raised by hand",
         edited([](auto& f) { f["progress"]["classic"]["best"] = 999999; }),
         "This progress file is damaged: its check value does not match what it holds"},
        {"no check", edited([](auto& f) { f.erase("check"); }),
         "This progress file is damaged: the file has no \"check\""},
        {"a negative best, sealed", resealed([](auto& p) { p["hardMode"]["best"] = -5; }),
         "This progress file is damaged: \"best\" in hardMode is not a whole number from 0"},
        {"a board of the wrong kind, sealed",
         resealed([](auto& p) { p["classic"]["game"]["Matrix"] = 3; }),
         "This progress file is damaged: \"Matrix\" in the classic game is of the wrong kind"},
        {"too many levels, sealed", resealed([](auto& p) { p["levels"]["unlocked"] = 5000000; }),
         "This progress file is damaged: it opens more levels than the game has"},
        {"far too large", std::string(progress::kMostBytes + 1, ' '),
         "This is not a progress file of this game: it is far too large"},
    };
    auto target = NewStore();
    // Everything here is lower or older than in the source, so an import that wrongly went
    // through, even in part, would change the export compared below.
    Play(*target, 10, 5, 1, 20261231, 1);
    const std::string before = progress::Export(*target, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            progress::Import(*target, c.text, kToday, "");
            ADD_FAILURE() << "taken";
        } catch (const progress::TransferError& e) {
            // The whole sentence is compared, not just a part of it.
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
        EXPECT_EQ(progress::Export(*target, ""), before);
        // The equal export shows that no value changed; this shows that no write was queued
        // either.
        EXPECT_FALSE(target->HasPending());
    }
}

}  // namespace
