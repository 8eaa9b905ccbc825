// What the player sees and sets beyond the rules: the landing shadow, feedback, panels, the
// options and the touch gestures, played through the whole scene headless.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "support/piece_wait.h"
#include "support/session_fixture.h"
#include "ui/game_options.h"
#include "ui/ingame/game_panels.h"
#include "ui/ingame/landing_shadow.h"
#include "ui/ingame/play_feedback.h"

namespace {

using testing_support::MakeLevel;

class PresentationTest : public testing_support::SessionTest {
protected:
    void LaunchLevels(std::vector<LevelInfo> levels) {
        SessionOptions o;
        o.levels = std::move(levels);
        o.ads = "none";
        o.seed = 11;
        o.vibrate = vibrate;
        o.touchFirst = touchFirst;
        Launch(o);
    }
    // The host's vibration, for the cases that give it one.
    std::function<void(int)> vibrate;
    bool touchFirst = false;
    void LaunchClassic() {
        LaunchLevels({MakeLevel("open", {}, {MissonType::Line, 1})});
        Click("mode-classic");
    }
    static ControlGame& Game() { return *ControlGame::instance; }
    LandingShadow& Shadow() { return *Rt().Find("LandingShadow")->GetComponent<LandingShadow>(); }
    std::string Stored(const std::string& key) {
        for (const auto& [k, v] : StoredKeys()) {
            if (k == key) return v;
        }
        return "<absent>";
    }

    // Spawned effects of one kind, by template name.
    static std::vector<engine::SceneObject*> Effects(const std::string& kind) {
        std::vector<engine::SceneObject*> found;
        EffectPool::pool->ForEachSpawned([&](engine::SceneObject& o) {
            if (o.Name() == kind) found.push_back(&o);
        });
        return found;
    }
    static std::string TextOf(engine::SceneObject& o) {
        const auto* t = o.GetComponent<engine::Text>();
        return t ? t->GetText() : "";
    }
    // A level whose two bottom rows miss the two columns a Square enters on.
    void StartSquareOverGap(int rowsToWin = 5) {
        std::vector<std::string> rows(19, "");
        rows[17] = "3333..33333";
        rows[18] = "2222..22222";
        LaunchLevels({MakeLevel("gap", rows, {MissonType::Line, rowsToWin})});
        Click("mode-level");
        Act("level 1");
        Game().nextType = PieceType::Square;
        WaitForPiece();
        ASSERT_EQ(Game().currentType, PieceType::Square);
    }
    void RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
    }

    // The first piece enters at the first fall step.
    void WaitForPiece() {
        ASSERT_TRUE(testing_support::RunUntilAPieceFalls([&] { Frames(1); }));
        Frames(1);
    }

    // Where the shadow says the piece will rest; checks its outlines stand there.
    std::vector<Location> ShadowCells() {
        const int drop = Shadow().ShownDrop();
        std::vector<Location> cells;
        if (drop == 0) return cells;
        for (size_t i = 0; i < Game().currentBox.size(); ++i) {
            const Location at = Game().currentBox[i]->location;
            cells.emplace_back(at.x, at.y - drop);
            const engine::Vec2 p = Game().PosOfBox(cells.back());
            const engine::SceneObject& o = Shadow().Outlines()[i]->Object();
            EXPECT_TRUE(o.ActiveSelf());
            EXPECT_EQ(o.GetTransform().Position().x, p.x);
            EXPECT_EQ(o.GetTransform().Position().y, p.y);
        }
        return cells;
    }
    bool Landed(const std::vector<Location>& cells) {
        for (const Location& at : cells) {
            if (!Game().Cell(at) || Game().CheckPieceItseft(at)) {
                return false;
            }
        }
        return true;
    }
    // Drops the piece with the fast fall and expects it to settle on the shadow.
    void ExpectLandsOnShadow() {
        const std::vector<Location> cells = ShadowCells();
        ASSERT_FALSE(cells.empty());
        Press("down");
        for (int i = 0; i < 600 && !Landed(cells); ++i) Frames(1);
        Release("down");
        EXPECT_TRUE(Landed(cells));
        Frames(2);
    }
};

TEST_F(PresentationTest, ShadowShowsWhereThePieceComesToRest) {
    // A ledge under the left half of where pieces enter, so most shapes catch on it.
    std::vector<std::string> rows(19, "");
    rows[10] = "..999";
    rows[14] = "99999...999";
    LaunchLevels({MakeLevel("ledge", rows, {MissonType::Line, 5})});
    Click("mode-level");
    Act("level 1");
    WaitForPiece();
    ExpectLandsOnShadow();
    Click("rotate");
    Press("right");
    Seconds(0.3);
    Release("right");
    Frames(1);
    ExpectLandsOnShadow();
    Click("hold");
    Frames(1);
    ExpectLandsOnShadow();
}

// The shadow keeps its answer while piece and board stay as they are, so a cell that appears
// under a waiting piece, in any of its columns, must move it all the same.
TEST_F(PresentationTest, ShadowFollowsTheBoardUnderAWaitingPiece) {
    LaunchClassic();
    WaitForPiece();
    std::vector<int> columns;
    for (const ControlBox* cell : Game().currentBox) {
        if (std::find(columns.begin(), columns.end(), cell->location.x) == columns.end())
            columns.push_back(cell->location.x);
    }
    ASSERT_GT(columns.size(), 1u);
    // The last column first: the first cell's column is the one any answer would look at.
    std::reverse(columns.begin(), columns.end());
    for (const int x : columns) {
        const int before = Shadow().ShownDrop();
        ASSERT_GT(before, 2) << x;
        int lowest = kBoardHeight;
        for (const ControlBox* cell : Game().currentBox) {
            if (cell->location.x == x) lowest = std::min(lowest, cell->location.y);
        }
        Game().SpawnBox(Location(x, lowest - before + 1), BoxColor::Green);
        Frames(1);
        EXPECT_LT(Shadow().ShownDrop(), before) << "a cell under column " << x;
        EXPECT_EQ(Shadow().ShownDrop(), Game().LandingDrop()) << x;
    }
    ShadowCells();
}

TEST_F(PresentationTest, ShadowHidesWhilePausedAndStaysOffOnceSwitchedOff) {
    LaunchClassic();
    WaitForPiece();
    EXPECT_GT(Shadow().ShownDrop(), 0);
    Click("pause");
    EXPECT_EQ(Shadow().ShownDrop(), 0);  // the clock stands still: nothing falls
    Click("continue");
    Frames(2);
    GameOptions::instance->SetShadow(false);
    Frames(1);
    for (const engine::SpriteRenderer* s : Shadow().Outlines()) {
        EXPECT_FALSE(s->Object().ActiveSelf());
    }
    Relaunch();
    Click("mode-classic");
    WaitForPiece();
    EXPECT_FALSE(GameOptions::instance->Shadow());
    EXPECT_EQ(Shadow().ShownDrop(), 0);
    EXPECT_EQ(Stored(options::kShadowKey), "0");
}

TEST_F(PresentationTest, ADoubleClearFlashesThenScoresAPopupFromWarmCopies) {
    StartSquareOverGap();
    const int copies = EffectPool::pool->CopyCount();
    ASSERT_GT(copies, 0);  // warmed before play
    Press("down");
    RunUntil([] { return Game().IsDestroyRow(); });
    Frames(1);
    EXPECT_EQ(Effects("effect-flash").size(), 2u);
    EXPECT_EQ(Effects("effect-pulse").size(), 4u);  // one per cell of the landed Square
    EXPECT_EQ(Effects("effect-tick").size(), 1u);   // the rows goal went down
    EXPECT_TRUE(Effects("effect-popup").empty());   // not before the rows go

    RunUntil([] { return Game().score > 0; });
    Frames(1);
    Release("down");
    const auto popups = Effects("effect-popup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(TextOf(*popups[0]), "+208");
    EXPECT_EQ(TextOf(popups[0]->GetTransform().Children()[0]->Object()), "Double");
    const GameNumbers& n = PlayFeedback::instance->Numbers();
    EXPECT_EQ(n.pieces, 1);
    EXPECT_EQ(n.clears, (std::array<int, 4>{0, 1, 0, 0}));

    Seconds(2.2);
    EXPECT_EQ(EffectPool::pool->SpawnedCount(), 0);    // every effect gave itself back
    EXPECT_EQ(EffectPool::pool->CopyCount(), copies);  // and none was made in play
}

TEST_F(PresentationTest, ReducedMotionShowsNoFlashPopupOrPulseButStillCounts) {
    StartSquareOverGap();
    GameOptions::instance->SetReducedMotion(true);
    Press("down");
    RunUntil([] { return Game().score > 0; });
    Frames(1);
    Release("down");
    EXPECT_EQ(EffectPool::pool->SpawnedCount(), 0);
    EXPECT_EQ(PlayFeedback::instance->Numbers().clears[1], 1);
}

TEST_F(PresentationTest, ClassicSpeedRiseShowsABannerAndNamesTheMode) {
    LaunchClassic();
    WaitForPiece();
    EXPECT_EQ(TextOf(*Rt().Find("mode-name")), "Classic");
    // What the tenth row does to the interval.
    Game().timeToMoveDown -= 0.04f;
    Frames(1);
    const auto banners = Effects("effect-banner");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(TextOf(banners[0]->GetTransform().Children()[0]->Object()), "Speed 2");
    EXPECT_EQ(PlayFeedback::instance->Numbers().highestSpeed, 2);
}

TEST_F(PresentationTest, GameOverPanelGivesTheScoreANewBestAndTheGamesNumbers) {
    LaunchClassic();
    Press("down");
    RunUntil([this] { return State()["visible"]["lostMenu"].get<bool>(); }, 120 * 60);
    Release("down");
    Click("give-up");
    const int score = Game().score;
    ASSERT_GT(score, 0);
    EXPECT_EQ(TextOf(*Rt().Find("over-score")), std::to_string(score));
    EXPECT_EQ(TextOf(*Rt().Find("over-best")), "New best!");
    EXPECT_EQ(State()["texts"]["best"], std::to_string(score));  // at once, as the store has it
    const GameNumbers& n = PlayFeedback::instance->Numbers();
    EXPECT_EQ(n.pieces * 8, score);  // nothing cleared: every point is a landing's
    EXPECT_GT(n.seconds, 1.0);
    EXPECT_EQ(TextOf(*Rt().Find("over-labels")),
              "Pieces\nSingles\nDoubles\nTriples\nQuads\nTime played\nHighest speed");
    EXPECT_EQ(TextOf(*Rt().Find("over-values")),
              fmt::format("{}\n0\n0\n0\n0\n{}\n1", n.pieces, GamePanels::Clock(n.seconds)));

    Click("restart");  // a new game counts afresh
    Frames(1);
    EXPECT_EQ(PlayFeedback::instance->Numbers().pieces, 0);
    EXPECT_EQ(PlayFeedback::instance->Numbers().bestBefore, score);
}

// A level keeps no best score, so a lost level has none to beat.
TEST_F(PresentationTest, ALostLevelClaimsNoNewBest) {
    LaunchLevels({MakeLevel("long", {}, {MissonType::Line, 50})});
    Click("mode-level");
    Act("level 1");
    WaitForPiece();
    Press("down");
    RunUntil([this] { return State()["visible"]["lostMenu"].get<bool>(); }, 120 * 60);
    Release("down");
    Click("give-up");
    ASSERT_TRUE(State()["visible"]["gameOverMenu"]);
    ASSERT_GT(Game().score, 0);
    EXPECT_EQ(TextOf(*Rt().Find("over-best")), "");
}

TEST_F(PresentationTest, WinPanelNamesTheLevelCountsTheWinningLandingAndGoesHomeOrToTheList) {
    StartSquareOverGap(2);
    Press("down");
    RunUntil([this] { return State()["visible"]["winMenu"].get<bool>(); });
    Release("down");
    ASSERT_TRUE(State()["visible"]["winMenu"]);
    EXPECT_EQ(TextOf(*Rt().Find("win-level")), "Level 1");
    EXPECT_EQ(TextOf(*Rt().Find("win-name")), "gap");
    EXPECT_TRUE(TextOf(*Rt().Find("win-values")).starts_with("1\n0\n1\n0\n0\n"));
    Click("home");
    EXPECT_TRUE(State()["visible"]["modePanel"]);
    EXPECT_FALSE(State()["visible"]["levelList"]);
}

TEST_F(PresentationTest, RestartFromPauseAsksOnlyWhenAScoredSavedGameWouldBeLost) {
    LaunchClassic();
    Click("pause");
    Click("restart");  // nothing scored yet: no question
    EXPECT_FALSE(Rt().Find("RestartQuestion")->ActiveSelf());
    EXPECT_FALSE(State()["visible"]["pauseMenu"]);

    Press("down");
    RunUntil([] { return Game().score > 0; });
    Release("down");
    const int score = Game().score;
    Click("pause");
    Click("restart");
    EXPECT_TRUE(Rt().Find("RestartQuestion")->ActiveSelf());
    Click("keep-playing");
    EXPECT_FALSE(Rt().Find("RestartQuestion")->ActiveSelf());
    EXPECT_TRUE(State()["visible"]["pauseMenu"]);
    EXPECT_EQ(Game().score, score);
    Click("restart");
    Click("restart");
    EXPECT_EQ(Game().score, 0);
    EXPECT_FALSE(Rt().Find("RestartQuestion")->ActiveSelf());
}

TEST_F(PresentationTest, OptionsStartAtTodaysBehaviourAndPersistAcrossARestart) {
    LaunchClassic();
    const GameOptions& o = *GameOptions::instance;
    EXPECT_TRUE(o.Sound() && o.Music() && o.Shadow());
    EXPECT_FALSE(o.ReducedMotion() || o.Gestures());
    EXPECT_EQ(o.RepeatDelayMs(), 0);
    EXPECT_EQ(Stored(options::kShadowKey), "<absent>");  // nothing written until changed

    Click("pause");
    Click("options");
    for (const char* control : {"option-sound", "option-music", "option-shadow", "option-motion",
                                "option-gestures", "option-delay-up", "option-delay-up"}) {
        Click(control);
    }
    EXPECT_EQ(TextOf(*Rt().Find("option-delay")), "0.10 s");
    Click("options-done");
    EXPECT_TRUE(State()["visible"]["pauseMenu"]);

    Relaunch();
    const GameOptions& again = *GameOptions::instance;
    EXPECT_FALSE(again.Sound() || again.Music() || again.Shadow());
    EXPECT_TRUE(again.ReducedMotion() && again.Gestures());
    EXPECT_EQ(again.RepeatDelayMs(), 100);
    // The switches themselves start as stored.
    EXPECT_FALSE(Rt().Find("Music")->ActiveSelf());
    Click("options");
    EXPECT_EQ(TextOf(Rt().Find("option-sound")->GetTransform().Children()[0]->Object()), "Off");
}

TEST_F(PresentationTest, VibrationIsOfferedWhereTheHostVibratesAndStartsOnWhereItIsTouchFirst) {
    struct Case {
        bool canVibrate;
        bool touchFirst;
        bool startsOn;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false},
                         Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(fmt::format("vibrates {} touch first {}", c.canVibrate, c.touchFirst));
        vibrate = c.canVibrate ? [](int) {} : std::function<void(int)>{};
        touchFirst = c.touchFirst;
        LaunchClassic();
        EXPECT_EQ(GameOptions::instance->Haptics(), c.startsOn);
        EXPECT_EQ(Rt().Find("option-haptics") != nullptr, c.canVibrate);
        if (c.startsOn) {
            // The player's choice outlasts the default it overrode.
            Click("pause");
            Click("options");
            Click("option-haptics");
            Relaunch();
            EXPECT_FALSE(GameOptions::instance->Haptics());
        }
        Quit();
    }
}

TEST_F(PresentationTest, LandingsAndClearsAreFeltOnlyWithVibrationOn) {
    std::vector<int> felt;
    vibrate = [&](int ms) { felt.push_back(ms); };
    for (const bool on : {true, false}) {
        felt.clear();
        StartSquareOverGap();
        GameOptions::instance->SetHaptics(on);
        Press("down");
        // The square fills both rows: felt once, as the clear, when they are found.
        RunUntil([] { return Game().IsDestroyRow(); });
        Frames(1);  // the feedback looks at what the frame's routines did in the next
        EXPECT_EQ(felt, (on ? std::vector<int>{40} : std::vector<int>{}));
        RunUntil([] { return !Game().IsDestroyRow(); });
        const int32_t cleared = Game().score;
        // The next piece lands on the floor: a shorter one.
        RunUntil([&] { return Game().score > cleared; });
        Frames(1);
        Release("down");
        EXPECT_EQ(felt, (on ? std::vector<int>{40, 15} : std::vector<int>{}));
        Quit();
    }
}

TEST_F(PresentationTest, RepeatDelayHoldsBackOnlyTheRepeatOfAHeldMove) {
    struct Case {
        int delayMs;
        int columns;  // moved after holding 0.3 s, with steps every 0.12 s
    };
    for (const Case c : {Case{0, 3}, Case{200, 1}, Case{900, 1}}) {
        LaunchClassic();
        Click("pause");
        Click("restart");  // not the game the last case left against the wall
        GameOptions::instance->SetRepeatDelayMs(c.delayMs);
        WaitForPiece();
        const int x = Game().rotatePivot.x;
        Press("left");
        Seconds(0.3);
        Release("left");
        EXPECT_EQ(x - Game().rotatePivot.x, c.columns) << c.delayMs << " ms";
        Quit();
    }
    // Out of range is kept to the panel's largest step.
    LaunchClassic();
    GameOptions::instance->SetRepeatDelayMs(900);
    EXPECT_EQ(GameOptions::instance->RepeatDelayMs(), options::kRepeatDelayMaxMs);
}

TEST_F(PresentationTest, HoldHintShowsForANewcomerUntilThePlayerHolds) {
    LaunchClassic();
    WaitForPiece();
    const engine::SceneObject* hint = Rt().Find("hold-hint");
    EXPECT_TRUE(hint->ActiveInHierarchy());
    Click("hold");
    Frames(1);
    EXPECT_FALSE(hint->ActiveInHierarchy());

    // A finished game with a score: no longer a newcomer.
    Press("down");
    RunUntil([this] { return State()["visible"]["lostMenu"].get<bool>(); }, 120 * 60);
    Release("down");
    Click("give-up");
    Frames(1);
    Relaunch();
    Click("mode-classic");
    WaitForPiece();
    EXPECT_FALSE(Rt().Find("hold-hint")->ActiveInHierarchy());
}

TEST_F(PresentationTest, GoalsAreSpelledOutAsALevelBegins) {
    struct Case {
        Mission goal;
        const char* label;
    };
    for (const Case& c :
         {Case{{MissonType::Line, 20}, "Clear 20 rows"}, Case{{MissonType::x4, 2}, "2 x Quad"},
          Case{{MissonType::Red, 12}, "Clear 12 red cells"},
          Case{{MissonType::Score, 1000}, "Score 1000 points"}, Case{{MissonType::None, 0}, ""}}) {
        EXPECT_EQ(PlayFeedback::GoalLabel(c.goal), c.label);
    }
    LaunchLevels({MakeLevel("two", {}, {MissonType::Line, 20}, {MissonType::x2, 3})});
    Click("mode-level");
    Act("level 1");
    Frames(1);
    EXPECT_EQ(TextOf(*Rt().Find("goal-text")), "Clear 20 rows\n3 x Double");
    EXPECT_TRUE(Rt().Find("goal-labels")->ActiveInHierarchy());
    Seconds(4.5);
    EXPECT_FALSE(Rt().Find("goal-labels")->ActiveInHierarchy());
}

TEST_F(PresentationTest, StoreRowClosesRanksWhenTheBannerIsRemoved) {
    LaunchLevels({MakeLevel("open", {}, {MissonType::Line, 1})});
    EXPECT_EQ(TextOf(Rt().Find("remove-ads")->GetTransform().Children()[0]->Object()), "No banner");
    Click("remove-ads");
    Frames(1);
    const float rate = Rt().Find("rate")->GetTransform().LocalPosition().x;
    const float more = Rt().Find("more-games")->GetTransform().LocalPosition().x;
    const float share = Rt().Find("share")->GetTransform().LocalPosition().x;
    EXPECT_FLOAT_EQ(more, 0);  // the middle of three
    EXPECT_FLOAT_EQ(rate, -share);
}

class GestureTest : public PresentationTest {
protected:
    using Phase = engine::TouchArea::Phase;
    // A Level game on an empty board whose first piece is an L, gestures on or off.
    void Start(bool gestures) {
        LaunchLevels({MakeLevel("open", {}, {MissonType::Line, 5})});
        GameOptions::instance->SetGestures(gestures);
        Click("mode-level");
        Act("level 1");
        Game().nextType = PieceType::L;
        WaitForPiece();
        const engine::SceneObject* area = Rt().Find("board-touch");
        centre = area->GetTransform().Position();
        cell = area->GetComponent<engine::TouchArea>()->size.x / kBoardWidth;
    }
    // A finger at canvas point `at` (the headless screen is the 540 x 960 canvas).
    void Finger(Phase phase, engine::Vec2 at) {
        Backend().Touch(phase, 270 + at.x, 480 - at.y);
        Frames(1);
    }
    std::vector<Location> Cells() {
        std::vector<Location> cells;
        for (const ControlBox* b : Game().currentBox) cells.push_back(b->location);
        return cells;
    }
    engine::Vec2 Centre(float dx = 0, float dy = 0) const {
        return {centre.x + dx * cell, centre.y + dy * cell};
    }
    engine::Vec3 centre{};
    float cell = 0;
};

TEST_F(GestureTest, TapOnTheBoardTurnsThePieceOnlyWithGesturesOn) {
    for (const bool on : {false, true}) {
        Start(on);
        const auto before = Cells();
        Finger(Phase::Down, Centre());
        Finger(Phase::Move, Centre(0.2f, 0.1f));  // a finger is never quite still
        Finger(Phase::Up, Centre(0.2f, 0.1f));
        EXPECT_EQ(Cells() != before, on) << (on ? "on" : "off");
        Quit();
    }
}

TEST_F(GestureTest, SidewaysDragMovesAColumnPerCellAndNeverFallsFast) {
    Start(true);
    const int x = Game().rotatePivot.x;
    const int y = Game().rotatePivot.y;
    Finger(Phase::Down, Centre());
    // Right by two and a half cells, wandering down by one on the way: still sideways.
    for (int i = 1; i <= 10; ++i) {
        Finger(Phase::Move, Centre(0.25f * static_cast<float>(i), -0.1f * static_cast<float>(i)));
    }
    EXPECT_EQ(Game().rotatePivot.x, x + 2);
    Finger(Phase::Move, Centre(-1.2f, -3.0f));  // back left of where it began
    EXPECT_EQ(Game().rotatePivot.x, x - 1);
    Finger(Phase::Up, Centre(-1.2f, -3.0f));
    EXPECT_GE(Game().rotatePivot.y, y - 1);  // at most the one plain fall step of this time
}

TEST_F(GestureTest, DownwardDragFallsFastUntilTheFingerLifts) {
    Start(true);
    const int y = Game().rotatePivot.y;
    Finger(Phase::Down, Centre());
    Finger(Phase::Move, Centre(0.1f, -1.0f));
    Seconds(0.3);
    const int fallen = y - Game().rotatePivot.y;
    EXPECT_GE(fallen, 4);  // fast steps, 0.05 s each
    Finger(Phase::Up, Centre(0.1f, -1.0f));
    Seconds(0.4);
    EXPECT_LE(y - Game().rotatePivot.y, fallen + 2);  // back at the plain interval
    EXPECT_EQ(Game().rotatePivot.x, 4);
}

TEST_F(GestureTest, AQuickFlickDownDropsOnlyWithTheInstantDropOn) {
    struct Case {
        const char* name;
        bool dropOn;
        float cells;     // how far down the finger goes
        int heldFrames;  // before it lifts
        bool drops;
    };
    for (const Case c : {Case{"flick", true, 3, 0, true}, Case{"short flick", true, 1, 0, false},
                         Case{"slow drag", true, 3, 30, false},
                         Case{"flick with the drop off", false, 3, 0, false}}) {
        SCOPED_TRACE(c.name);
        Start(true);
        GameOptions::instance->SetInstantDrop(c.dropOn);
        const int y = Game().rotatePivot.y;
        Finger(Phase::Down, Centre());
        Finger(Phase::Move, Centre(0, -c.cells / 2));
        Finger(Phase::Move, Centre(0, -c.cells));
        Frames(c.heldFrames);
        // A slow drag falls fast as it always did, once it has outlasted a flick.
        if (c.heldFrames > 0) {
            EXPECT_GE(y - Game().rotatePivot.y, 3);
        }
        Finger(Phase::Up, Centre(0, -c.cells));
        EXPECT_EQ(Game().score == 8, c.drops) << "the piece landed";
        Quit();
    }
}

TEST_F(GestureTest, ADoubleTapOfTheFastFallDropsOnlyWithTheInstantDropOn) {
    struct Case {
        const char* name;
        bool dropOn;
        int gapFrames;  // between the first tap's release and the second press
        bool drops;
    };
    for (const Case c : {Case{"double tap", true, 6, true}, Case{"two slow taps", true, 30, false},
                         Case{"double tap with the drop off", false, 6, false}}) {
        SCOPED_TRACE(c.name);
        Start(false);
        GameOptions::instance->SetInstantDrop(c.dropOn);
        Press("down");
        Frames(6);
        Release("down");
        Frames(c.gapFrames);
        Press("down");
        Frames(1);
        EXPECT_EQ(Game().score == 8, c.drops) << "the piece landed";
        Release("down");
        Quit();
    }
}

TEST_F(GestureTest, AnOpenMenuTakesTheTouchInstead) {
    Start(true);
    Click("pause");
    const auto before = Cells();
    Finger(Phase::Down, Centre());
    Finger(Phase::Up, Centre());
    EXPECT_EQ(Cells(), before);
    EXPECT_TRUE(State()["visible"]["pauseMenu"]);
}

}  // namespace
