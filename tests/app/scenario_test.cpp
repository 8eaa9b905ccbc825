// Whole games played headless through the scene's controls, checked on the state and the store.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/scripted_ad_sdk.h"
#include "game/control_game.h"
#include "support/session_fixture.h"

namespace {

using testing_support::MakeLevel;

// Two empty boards that are won by the first landing, and a board already lost at the top.
std::vector<LevelInfo> QuickLevels() {
    // A first landed piece scores 8 (a later test asserts it), so a goal of 8 is met by one
    // landing and a level can be won with a few seconds of fast fall. The number of levels matters
    // too: tests expect exactly 3 to be open when the store asks for more.
    return {MakeLevel("first", {}, {MissonType::Score, 8}),
            MakeLevel("second", {}, {MissonType::Score, 8}),
            MakeLevel("topped", {"9"}, {MissonType::Line, 1})};
}

class ScenarioTest : public testing_support::SessionTest {
protected:
    // The seed is fixed so that each launch deals the same pieces, which the timed waits and the
    // exact scores in the tests lean on. Pass "scripted" when a test has to fire the ad callbacks
    // itself through Sdk().
    void LaunchQuick(const std::string& ads = "none") {
        SessionOptions o;
        o.levels = QuickLevels();
        o.ads = ads;
        o.seed = 7;
        Launch(o);
    }

    bool Visible(const char* what) { return State()["visible"][what].get<bool>(); }

    // Holds the fast fall until the game is lost (pieces pile up in the middle columns).
    void PlayUntilLost(double limitSeconds = 120) {
        // The loop steps one frame at a time and stops on the frame that shows the lost menu, so
        // callers can time the countdown from there. The default limit is 120 * 60 = 7200 frames.
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        Press("down");
        for (int i = 0; i < static_cast<int>(limitSeconds * 60) && !Visible("lostMenu"); ++i) {
            Frames(1);
        }
        Release("down");
        ASSERT_TRUE(Visible("lostMenu"));
    }

    // A missing key comes back as "<absent>" rather than an empty string, so a test can tell a key
    // that was not written from one stored empty.
    std::string Stored(const std::string& key) {
        for (const auto& [k, v] : StoredKeys()) {
            if (k == key) return v;
        }
        return "<absent>";
    }

    // The cast is unchecked, so call this only in a session launched with "scripted" ads.
    ads::ScriptedAdSdk& Sdk() { return static_cast<ads::ScriptedAdSdk&>(session->AdSdk()); }
};

TEST_F(ScenarioTest, FirstStartStoresExactlyTheFirstPlayKeys) {
    LaunchQuick();
    const auto keys = StoredKeys();
    std::vector<std::string> names;
    for (const auto& [k, v] : keys) names.push_back(k);
    const std::vector<std::string> common = {
        "CurrentPieceX", "CurrentPieceY", "HoldColor",    "HoldPiece",    "Matrix",
        "NextColor",     "NextPiece",     "RotatePivotX", "RotatePivotY", "Score"};
    std::vector<std::string> expected = {
        "Levels",     "LevelsUnlocked", "TestClassic111111", "TestHardMode222222",
        "TestLevel4", "countLine"};
    // Each game field is stored twice, bare for Classic and behind the hard mode's prefix, so the
    // two saved games do not overwrite each other. With the 6 keys above that makes 6 + 2 * 10 =
    // 26.
    for (const auto& k : common) {
        expected.push_back(k);
        expected.push_back("TestHardMode222222" + k);
    }
    // The comparison below is by position, so the expected names need the same sorted order in
    // which the store lists its keys.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);  // no best-score key and nothing else
    EXPECT_EQ(Stored("Levels"), R"({"Items":[{"id":0,"state":1}]})");
    EXPECT_EQ(Stored("TestHardMode222222NextPiece"), "-1");
    EXPECT_EQ(Stored("HoldPiece"), "-1");
    EXPECT_EQ(Stored("CurrentPieceX"), R"({"Items":[]})");
    // The matrix is JSON within JSON: an outer list of 11 strings, one for each column, each
    // string being a list of 19 zeros. The raw literal keeps its backslashes, because the inner
    // quotes are escaped in the stored text.
    std::string column = R"({\"Items\":[0)";
    for (int y = 1; y < 19; ++y) column += ",0";
    column += "]}";
    std::string matrix = R"({"Items":[)";
    for (int x = 0; x < 11; ++x) matrix += (x ? ",\"" : "\"") + column + "\"";
    matrix += "]}";
    EXPECT_EQ(Stored("Matrix"), matrix);
    EXPECT_EQ(Stored("TestHardMode222222Matrix"), matrix);
}

TEST_F(ScenarioTest, ClassicGameResumesInANewProcess) {
    LaunchQuick();
    Click("mode-classic");
    Seconds(3);
    Click("hold");
    Press("left");
    Seconds(0.5);
    Release("left");
    Press("down");
    Seconds(4);
    Release("down");
    Seconds(1.3);
    const auto before = State();
    ASSERT_EQ(before["mode"], "Classic");
    // Without a falling piece the comparison below would match two empty lists and prove nothing
    // about its position.
    ASSERT_FALSE(before["current"].empty());

    // The snapshot is taken before the relaunch and compared right after the mode is entered, with
    // no wait between, so that the piece has no time to fall away from its saved place.
    Relaunch();
    Click("mode-classic");
    const auto after = State();
    for (const char* field : {"board", "current", "pivot", "nextType", "nextColor", "holdType",
                              "holdColor", "score", "countLine", "currentColor"}) {
        EXPECT_EQ(after[field], before[field]) << field;
    }
}

TEST_F(ScenarioTest, LossWithNoActionEndsTheGameAfterTheCountdown) {
    LaunchQuick();
    Click("mode-classic");
    PlayUntilLost();
    const int score = State()["score"].get<int>();
    ASSERT_GT(score, 0);
    // The countdown has to run on although the game's own time stands still, so it cannot be
    // measured in scaled time. The two waits below bracket its end: no game over after the first,
    // game over at most 0.3 s later.
    EXPECT_EQ(State()["timeScale"], 0.0);
    Seconds(5.0);  // 5.2 s in all from the loss
    EXPECT_FALSE(Visible("gameOverMenu"));
    Seconds(0.3);
    EXPECT_TRUE(Visible("gameOverMenu"));
    EXPECT_FALSE(Visible("lostMenu"));
    EXPECT_EQ(Stored("Best"), std::to_string(score));
    EXPECT_EQ(State()["best"], score);  // the new best, as the store and the screen have it
    // A store on its first start holds the same -1, so this value means that there is no game to
    // resume.
    EXPECT_EQ(Stored("NextPiece"), "-1");

    Click("home");
    Click("mode-classic");  // the finished game is not resumed
    EXPECT_EQ(State()["score"], 0);
    EXPECT_EQ(State()["best"], score);
    EXPECT_TRUE(State()["current"].empty());
}

TEST_F(ScenarioTest, RevivalWithoutAReadyVideoEndsTheGameAtOnce) {
    LaunchQuick();
    Click("mode-classic");
    PlayUntilLost();
    // No ad can be ready with ads set to "none", so the click itself ends the game, without the
    // rest of the countdown.
    Click("revival");
    EXPECT_TRUE(Visible("gameOverMenu"));
}

TEST_F(ScenarioTest, RevivalWithTheRewardClearsTheTopAndASecondLossEndsAtOnce) {
    LaunchQuick("scripted");
    Click("mode-classic");
    PlayUntilLost();
    // Take the reference before firing anything: once the reward is given, LastRewarded() would
    // return the newly requested video, and FireClosed() would go to the wrong one.
    auto& video = Sdk().LastRewarded();  // the reward makes the manager ask for the next one
    video.FireLoaded();
    Click("revival");
    EXPECT_TRUE(Rt().Suspended());  // the video covers the game
    video.FireRewarded();
    video.FireClosed();
    Frames(2);
    const auto state = State();
    EXPECT_EQ(state["timeScale"], 1.0);
    // The state lists the board from the top down, so entry r is row 18 - r: entry 0 is row 18 and
    // entry 9 is row 9. Each string has one character for each of the 11 columns.
    for (int row = 0; row < 10; ++row) {  // rows 18 down to 9
        EXPECT_EQ(state["board"][static_cast<size_t>(row)], "...........") << row;
    }
    EXPECT_FALSE(Visible("lostMenu"));

    // No countdown is left: the lost menu never comes up, even for a frame.
    Press("down");
    bool lostShown = false;
    // The lost menu is sampled after each frame, since a check at the end alone would miss one
    // that came up briefly.
    for (int i = 0; i < 120 * 60 && !Visible("gameOverMenu"); ++i) {
        Frames(1);
        lostShown = lostShown || Visible("lostMenu");
    }
    Release("down");
    EXPECT_TRUE(Visible("gameOverMenu"));
    EXPECT_FALSE(lostShown);
}

TEST_F(ScenarioTest, GameLeftRightAfterARevivalResumesRevived) {
    LaunchQuick("scripted");
    Click("mode-classic");
    PlayUntilLost();
    auto& video = Sdk().LastRewarded();
    video.FireLoaded();
    Click("revival");
    video.FireRewarded();
    video.FireClosed();
    // A single frame is enough to apply the revival and too short for the next piece to enter,
    // which the empty current piece below confirms.
    Frames(1);
    const auto revived = State();
    ASSERT_EQ(revived["board"][0], "...........");
    ASSERT_TRUE(revived["current"].empty());
    // In the file already, before any fall step and without the commit of a quit.
    EXPECT_EQ(Stored("CurrentPieceX"), R"({"Items":[]})");

    Relaunch();
    Click("mode-classic");
    for (const char* field : {"board", "current", "score", "nextType", "nextColor"}) {
        EXPECT_EQ(State()[field], revived[field]) << field;
    }
    Seconds(1);  // the next piece comes in where the lost one stood
    // An unchanged score shows that nothing has landed since the resume, so the piece seen below
    // is the new one still falling.
    EXPECT_EQ(State()["score"], revived["score"]);
    EXPECT_FALSE(Visible("lostMenu"));
    EXPECT_FALSE(State()["current"].empty());
}

TEST_F(ScenarioTest, WinningALevelUnlocksTheNextAndTheListShowsIt) {
    LaunchQuick();
    Click("mode-level");
    EXPECT_TRUE(Visible("levelList"));
    // Only the first level is open at the start, so the list has to stay up. The win below then
    // adds the entry with id 1 to the stored list and raises the unlocked count from 1 to 2.
    Act("level 2");  // locked: nothing happens
    ASSERT_TRUE(Visible("levelList"));
    Act("level 1");
    Press("down");
    Seconds(3);
    Release("down");
    EXPECT_TRUE(Visible("winMenu"));
    EXPECT_EQ(State()["unlockedLevels"], 2);
    Click("levels");
    EXPECT_TRUE(Visible("levelList"));
    EXPECT_EQ(Stored("Levels"), R"({"Items":[{"id":0,"state":1},{"id":1,"state":1}]})");
}

TEST_F(ScenarioTest, AStoreThatOpensMoreLevelsThanThereAreOpensEachLevelThereIs) {
    SessionOptions o;
    o.levels = QuickLevels();
    o.ads = "none";
    o.storedInts = {{"LevelsUnlocked", 1000}};
    Launch(o);
    // The stored 1000 is cut to the 3 levels that exist, and the last of them can really be
    // entered.
    EXPECT_EQ(State()["unlockedLevels"], 3);
    Click("mode-level");
    Act("level 3");
    EXPECT_TRUE(Visible("playField"));
}

TEST_F(ScenarioTest, NextLevelAfterTheLastSaysEveryLevelIsDone) {
    SessionOptions o;
    o.levels = std::vector<LevelInfo>{MakeLevel("only", {}, {MissonType::Score, 8})};
    o.ads = "none";
    Launch(o);
    Click("mode-level");
    Act("level 1");
    Press("down");
    Seconds(3);
    Release("down");
    ASSERT_TRUE(Visible("winMenu"));
    Click("next-level");
    EXPECT_TRUE(Visible("levelsDoneMenu"));
    EXPECT_FALSE(Visible("winMenu"));
    // The log line belongs to the fallback for a level that is not there. Its absence, with the
    // level index still 0, shows that the end of the list was noticed before a second level was
    // tried.
    EXPECT_FALSE(log.Contains("level 2 does not exist; back to the home screen"));
    EXPECT_EQ(State()["levelIndex"], 0);
}

TEST_F(ScenarioTest, PauseFreezesAndContinueResumes) {
    LaunchQuick();
    Click("mode-classic");
    Seconds(2);
    Click("pause");
    EXPECT_TRUE(Visible("pauseMenu"));
    const auto paused = State();
    Seconds(3);
    EXPECT_EQ(State()["current"], paused["current"]);
    Click("continue");
    EXPECT_FALSE(Visible("pauseMenu"));
    Seconds(2);
    // The same piece has to move once play goes on; otherwise the equality above could come from a
    // piece that was not falling anyway.
    EXPECT_NE(State()["current"], paused["current"]);
}

TEST_F(ScenarioTest, RestartMarksTheSavedGameFinishedWithoutRecordingBest) {
    LaunchQuick();
    Click("mode-hard");
    Press("down");
    Seconds(3);
    Release("down");
    ASSERT_GT(State()["score"].get<int>(), 0);
    Click("pause");
    Click("restart");  // asks first: the game has a score
    EXPECT_GT(State()["score"].get<int>(), 0);
    // The second click confirms. Dropping a game this way is not a game over, so its score does
    // not reach the best score.
    Click("restart");
    EXPECT_EQ(State()["score"], 0);
    EXPECT_EQ(Stored("TestHardMode222222Best"), "<absent>");
}

TEST_F(ScenarioTest, HomeAndBackResumesTheSameGame) {
    LaunchQuick();
    Click("mode-hard");
    Seconds(2);
    Click("hold");
    Seconds(1);
    Click("pause");
    // The snapshot is taken under the pause menu, so the piece cannot fall between it and the
    // click on home.
    const auto before = State();
    Click("home");
    EXPECT_TRUE(Visible("modePanel"));
    EXPECT_FALSE(Visible("playField"));
    Click("mode-hard");
    const auto after = State();
    for (const char* field : {"board", "current", "pivot", "nextType", "holdType", "score"}) {
        EXPECT_EQ(after[field], before[field]) << field;
    }
}

TEST_F(ScenarioTest, OverlappingSidewaysPressesLeaveNoMotionBehind) {
    LaunchQuick();
    Click("mode-classic");
    Seconds(1.7);  // the first piece is in
    Press("left");
    Press("right");
    Release("left");
    Release("right");
    // The column is read after both releases, so only a motion left running could change it. The
    // row is not compared, because the piece may fall by itself in these 0.3 s.
    const auto pivot = State()["pivot"];
    Frames(18);  // two steps of a held control
    EXPECT_EQ(State()["pivot"][0], pivot[0]);
}

TEST_F(ScenarioTest, AReleaseUnderAMenuStillLetsGoOfItsControl) {
    LaunchQuick();
    Click("mode-classic");
    Seconds(1.7);  // the first piece is in
    Press("down");
    Click("pause");
    Release("down");  // the pause menu covers the control
    Click("continue");
    EXPECT_FALSE(Backend().FindOnScreen("down")->IsHeld());
    const int y = State()["pivot"][1].get<int>();
    Seconds(0.7);  // under one normal interval: a fast fall would have dropped many rows
    // Rows count upwards, so falling lowers y. One row is allowed for an ordinary step that
    // happened to be due.
    EXPECT_GE(State()["pivot"][1].get<int>(), y - 1);

    // And from a screen that is gone: the control is hidden on the home screen.
    Press("right");
    Click("pause");
    Click("home");
    Release("right");
    Click("mode-classic");
    EXPECT_FALSE(Backend().FindOnScreen("right")->IsHeld());
}

TEST_F(ScenarioTest, QuittingWhileANewPieceEntersKeepsTheSavedGame) {
    LaunchQuick();
    Click("mode-classic");
    Press("down");
    // Until a landed piece has been followed by a new one, still in the top row.
    for (int i = 0; i < 600 && State()["score"].get<int>() == 0; ++i) Frames(1);
    Release("down");
    ASSERT_EQ(State()["score"], 8);
    const auto before = State();
    bool entering = false;
    // Row 18 is the highest of the 19 rows, numbered from 0. One cell there is enough to count the
    // piece as still entering.
    for (const auto& cell : before["current"]) entering = entering || cell[1] == 18;
    ASSERT_TRUE(entering) << "the new piece is still in the top row";
    Relaunch();
    EXPECT_NE(Stored("NextPiece"), "-1");
    EXPECT_EQ(Stored("Best"), "<absent>") << "no game over was recorded";
    Click("mode-classic");
    for (const char* field : {"board", "current", "score", "nextType"}) {
        EXPECT_EQ(State()[field], before[field]) << field;
    }
}

TEST_F(ScenarioTest, QuittingDuringTheCountdownCountsAsGameOver) {
    LaunchQuick();
    Click("mode-classic");
    PlayUntilLost();
    const int score = State()["score"].get<int>();
    // The relaunch quits while the lost menu is still up, so the quit has to record the best score
    // and close the saved game itself. The score is read first, since the new session starts on
    // the home screen.
    Relaunch();
    EXPECT_EQ(Stored("Best"), std::to_string(score));
    EXPECT_EQ(Stored("NextPiece"), "-1");
}

TEST_F(ScenarioTest, SameSeedAndScriptEndIdentically) {
    // Each round lasts 0.7 s and the 40 rounds 28 s. Round 0 rotates and moves right, round 1
    // holds and moves left, round 2 holds and moves right, round 3 rotates and moves left, so the
    // inputs mix in different pairs.
    auto play = [&] {
        Click("mode-hard");
        for (int i = 0; i < 40; ++i) {
            Click(i % 3 == 0 ? "rotate" : "hold");
            Press(i % 2 ? "left" : "right");
            Seconds(0.3);
            Release(i % 2 ? "left" : "right");
            Press("down");
            Seconds(0.4);
            Release("down");
        }
        return std::make_pair(State(), StoredKeys());
    };
    LaunchQuick();
    const auto first = play();
    // Quit before emptying the folder: quitting commits the store, and a later commit could put
    // the first game back. The second run needs an empty store, or it would resume that game
    // instead of starting anew.
    Quit();
    std::filesystem::remove_all(dataDir.Path());
    std::filesystem::create_directories(dataDir.Path());
    LaunchQuick();
    const auto second = play();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

}  // namespace
