// The daily challenge: the day names the pieces, one counted attempt a day, the best and the
// streak, the player's saved Classic game untouched, and a replay like any other game's.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "app/runs/replay_run.h"
#include "game/control_game.h"
#include "replay/replay_link.h"
#include "replay/replay_recorder.h"
#include "save/daily_manager.h"
#include "support/session_fixture.h"
#include "support/stored_values.h"

namespace {

class DailyTest : public testing_support::SessionTest {
protected:
    void LaunchOn(int32_t day, uint64_t seed = 0) {
        SessionOptions o;
        o.ads = "none";
        o.today = day;
        o.seed = seed;
        Launch(o);
    }
    // Home from a game in play, through the pause menu; a counted attempt is ended on purpose.
    void GoHome() {
        Act("pause");
        Act("home");
        if (Asking()) Act("daily-end");
    }
    bool Asking() { return Rt().Find("DailyQuestion")->ActiveSelf(); }
    void PlayDaily() {
        Act("mode daily");
        Act("daily-play");
    }
    // The fast fall held until the game is over (pieces pile up in the middle).
    void PlayUntilOver() {
        Press("down");
        for (int i = 0; i < 120 * 60 && !State()["visible"]["gameOverMenu"].get<bool>(); ++i) {
            if (State()["visible"]["lostMenu"].get<bool>()) Act("give-up");
            Frames(1);
        }
        Release("down");
        ASSERT_TRUE(State()["visible"]["gameOverMenu"].get<bool>());
    }
    std::string Stored(const std::string& key) {
        for (const auto& [k, v] : StoredKeys()) {
            if (k == key) return v;
        }
        return "<absent>";
    }
    // The first pieces dealt: the falling one and the next, shapes and colours.
    std::vector<int> FirstPieces() {
        const auto s = State();
        return {s["currentType"].get<int>(), s["currentColor"].get<int>(), s["nextType"].get<int>(),
                s["nextColor"].get<int>()};
    }
};

TEST_F(DailyTest, TheDayNamesThePiecesWhateverTheRunsSeed) {
    LaunchOn(20261224, 1);
    PlayDaily();
    Frames(30);
    const auto first = FirstPieces();
    LaunchOn(20261224, 987654321);  // another machine: another seed, the same day
    PlayDaily();
    Frames(30);
    EXPECT_EQ(FirstPieces(), first);
    Frames(60 * 20);
    const auto later = State()["board"];
    LaunchOn(20261224, 5);
    PlayDaily();
    Frames(30 + 60 * 20);
    EXPECT_EQ(State()["board"], later);
    EXPECT_NE(DailyManager::SeedFor(20261225), DailyManager::SeedFor(20261224));
}

TEST_F(DailyTest, OneCountedAttemptADayThenPractice) {
    LaunchOn(20261224);
    PlayDaily();
    PlayUntilOver();
    const int32_t counted = ControlGame::instance->score;
    EXPECT_GT(counted, 0);
    EXPECT_EQ(Stored("DailyScore"), std::to_string(counted));
    EXPECT_EQ(Stored("DailyBest"), std::to_string(counted));

    // Again the same day: practice, whatever it scores.
    Act("home");
    PlayDaily();
    Frames(60 * 3);
    GoHome();
    EXPECT_EQ(Stored("DailyScore"), std::to_string(counted));
    EXPECT_EQ(Stored("DailyStreak"), "1");
}

TEST_F(DailyTest, LeavingTheCountedAttemptAsksFirst) {
    LaunchOn(20261224);
    PlayDaily();
    Press("down");
    Frames(60 * 2);
    Release("down");
    // Home: asked, and Keep playing keeps the attempt going.
    Act("pause");
    Act("home");
    EXPECT_TRUE(Asking());
    Act("daily-keep-playing");
    EXPECT_FALSE(Asking());
    EXPECT_TRUE(State()["visible"]["pauseMenu"]);
    EXPECT_TRUE(DailyManager::instance->AttemptCounts());
    // Restart: asked too, and End it counts the score so far; the new game is practice.
    const int32_t score = ControlGame::instance->score;
    ASSERT_GT(score, 0);
    Act("restart");
    EXPECT_TRUE(Asking());
    Act("daily-end");
    EXPECT_FALSE(Asking());
    EXPECT_FALSE(DailyManager::instance->AttemptCounts());
    EXPECT_EQ(Stored("DailyScore"), std::to_string(score));
    EXPECT_EQ(ControlGame::instance->score, 0);
    // Practice leaves without a word.
    Act("pause");
    Act("home");
    EXPECT_FALSE(Asking());
    EXPECT_TRUE(State()["visible"]["homeMenu"]);
}

// Every frame that scores commits the counted attempt as it stands, as the end of the game
// would: a game killed in play (which quits nothing) has counted what it had.
TEST_F(DailyTest, TheCountedAttemptIsStoredAsItStandsAtEveryCommit) {
    LaunchOn(20261224);
    PlayDaily();
    Press("down");
    Frames(60 * 4);
    const int32_t score = ControlGame::instance->score;
    ASSERT_GT(score, 0);
    ASSERT_TRUE(DailyManager::instance->AttemptCounts());
    EXPECT_EQ(Stored("DailyScore"), std::to_string(score));
    EXPECT_EQ(Stored("DailyBest"), std::to_string(score));
}

// The one game of the day that counts is kept apart for sharing: as it ended, whatever the
// practice after it scores, and as it stood when the game closed during it.
TEST_F(DailyTest, TheCountedAttemptsReplayIsKeptAsItEndedOrAsItStood) {
    LaunchOn(20261224);
    PlayDaily();
    PlayUntilOver();
    ASSERT_NE(session->Recorder()->Finished(), nullptr);
    const Replay counted = *session->Recorder()->Finished();
    Act("home");
    PlayDaily();
    PlayUntilOver();
    EXPECT_EQ(StoredCountedDaily(Rt().GetSettings(), 20261224), counted);
    EXPECT_FALSE(StoredCountedDaily(Rt().GetSettings(), 20261225));

    LaunchOn(20261225);
    PlayDaily();
    Press("down");
    Frames(60 * 4);
    const int32_t score = ControlGame::instance->score;
    ASSERT_GT(score, 0);
    Relaunch();
    const std::optional<Replay> stood = StoredCountedDaily(Rt().GetSettings(), 20261225);
    ASSERT_TRUE(stood);
    EXPECT_FALSE(stood->finished);
    EXPECT_EQ(stood->score, score);
}

// Share of the day's result: offered once the day is played, the day, the score and the streak
// in words; a page sends the day's counted game with them as a link.
TEST_F(DailyTest, TheDaysResultIsSharedInWordsWithItsGame) {
    LaunchOn(20261224);
    std::vector<std::string> copied;
    Rt().GetApp().setClipboard = [&](const std::string& text) {
        copied.push_back(text);
        return true;
    };
    Act("mode daily");
    EXPECT_FALSE(Rt().Find("daily-share-result")->ActiveInHierarchy());
    Act("daily-play");
    PlayUntilOver();
    const Replay counted = *session->Recorder()->Finished();
    Act("home");
    Act("mode daily");
    Act("daily-share-result");
    const std::string words = fmt::format(
        "stackfall daily challenge, 24 December 2026: {} points, a streak of 1 day", counted.score);
    EXPECT_EQ(copied, std::vector<std::string>{words});
    EXPECT_EQ(Rt().Find("daily-notice")->GetComponent<engine::Text>()->GetText(), "Result copied");

    std::string sentWords, sentFragment;
    Rt().GetApp().shareLink = [&](const std::string& text, const std::string& fragment) {
        sentWords = text;
        sentFragment = fragment;
        return std::string("Link copied");
    };
    Act("daily-share-result");
    EXPECT_EQ(sentWords, words);
    EXPECT_EQ(ParseReplay(ReplayTextFromLinkFragment(sentFragment)), counted);
    EXPECT_EQ(Rt().Find("daily-notice")->GetComponent<engine::Text>()->GetText(), "Link copied");
}

// The best keeps two checked copies as the modes' bests do; a store from before them gains them
// at its first start, and then a lowered row (a flipped bit) no longer lowers the best.
TEST_F(DailyTest, TheDailyBestOutlivesALoweredRowEvenFromAStoreWithoutCopies) {
    LaunchOn(20261224);
    Quit();
    const auto exec = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dataDir.File("settings.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    exec(
        "INSERT INTO settings VALUES('DailyBest', 5921370), ('DailyDay', 20261223);"
        "DELETE FROM highest WHERE key = 'DailyBest';"
        "DELETE FROM highest_copy WHERE key = 'DailyBest'");
    LaunchOn(20261224);
    EXPECT_EQ(DailyManager::instance->Best(), 5921370);
    Quit();
    exec("UPDATE settings SET value = 1727066 WHERE key = 'DailyBest'");
    LaunchOn(20261224);
    EXPECT_EQ(DailyManager::instance->Best(), 5921370);
    Quit();
    EXPECT_EQ(testing_support::StoredValues(dataDir.File("settings.db"))["DailyBest"], "5921370")
        << "the row was not put back";
}

TEST_F(DailyTest, TheStreakCountsDaysInARowAndBreaksOnAMissedDay) {
    struct Step {
        int32_t day;
        int32_t streakBefore;
        int32_t streakAfter;
    };
    // Across a month's end, then a missed day.
    const Step steps[] = {{20261231, 0, 1}, {20270101, 1, 2}, {20270102, 2, 3}, {20270104, 0, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.day);
        LaunchOn(s.day);
        EXPECT_EQ(DailyManager::instance->Streak(), s.streakBefore);
        PlayDaily();
        Frames(30);
        GoHome();
        EXPECT_EQ(DailyManager::instance->Streak(), s.streakAfter);
        Quit();
    }
}

TEST_F(DailyTest, TheSavedClassicGameIsLeftAsItWas) {
    LaunchOn(20261224);
    Act("mode classic");
    Frames(60 * 3);
    GoHome();
    const std::string matrix = Stored("Matrix");
    const std::string piece = Stored("CurrentPieceX");
    const std::string score = Stored("Score");
    PlayDaily();
    PlayUntilOver();
    Act("home");
    EXPECT_EQ(Stored("Matrix"), matrix);
    EXPECT_EQ(Stored("CurrentPieceX"), piece);
    EXPECT_EQ(Stored("Score"), score);
}

TEST_F(DailyTest, TheDaysGameReplaysToItsLastFrame) {
    testing_support::TempDir dir;
    HeadlessRunOptions run;
    run.session.dataDir = dataDir.Path();
    run.session.today = 20261224;
    run.session.seed = 3;
    run.session.ads = "none";
    run.script = ParseScript(
        "0.5 mode daily\n1 daily-play\n2 press left\n2.3 release left\n3 rotate\n4 press down\n"
        "9 release down\n10 hold\n12 press right\n12.2 release right\n14 press down\n30 release "
        "down\n");
    run.seconds = 40;
    run.stateOut = dir.File("game.json");
    run.recordOut = dir.File("day.replay");
    ASSERT_EQ(RunHeadless(run), 0);
    const Replay replay = LoadReplayFile(run.recordOut);
    EXPECT_TRUE(replay.daily);

    ReplayRunOptions watch;
    watch.replay = replay;
    watch.stateOut = dir.File("replayed.json");
    ASSERT_EQ(RunReplayHeadless(watch), 0);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return engine::ParseJson(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const auto game = read(run.stateOut);
    const auto replayed = read(watch.stateOut);
    for (const char* field : {"score", "board", "current", "nextType", "holdType", "countLine"}) {
        EXPECT_EQ(replayed[field], game[field]) << field;
    }
}

}  // namespace
