// The fall routine's timing on the headless clock (1/60 s frames), the fast fall and the held
// sideways controls. Waits end on whole frames, and a float interval may end a frame either side
// of its exact boundary, so every check sits at least a frame away from it: an interval of
// 0.8 s (48 frames) is checked at 47 and 49.

#include "rules_fixture.h"

namespace rules_testing {
namespace {

class Fall : public RulesTest {
protected:
    // A square dropped into the floor's gap: the landing after 49 frames finds a full row.
    void LandSquareCompletingTheFloor() {
        Build();
        Start(GameMode::Level);
        Lay(Rows({"111111111.."}));
        game->nextType = PieceType::L;
        Place(PieceType::Square, {9, 0}, 2);
        Frames(49);
    }
};

const std::vector<Location> kSquareOnFloorAt9{{9, 1}, {10, 1}, {9, 0}, {10, 0}};
const std::vector<Location> kNewL{{5, 18}, {3, 17}, {4, 17}, {5, 17}};

TEST_F(Fall, NewGamePlacesItsFirstPieceAtTheSecondStep) {
    Build();
    Start(GameMode::Level);
    ASSERT_EQ(game->nextType, PieceType::None);
    Frames(47);
    EXPECT_EQ(game->nextType, PieceType::None) << "first step came early";
    Frames(2);
    EXPECT_NE(game->nextType, PieceType::None) << "first step draws the next piece";
    EXPECT_TRUE(game->currentBox.empty());
    Frames(46);
    EXPECT_TRUE(game->currentBox.empty()) << "second step came early";
    Frames(4);
    EXPECT_FALSE(game->currentBox.empty());
    EXPECT_EQ(game->score, 0) << "placing the first piece lands nothing";
}

TEST_F(Fall, LandingWithoutFullRowPlacesTheNextPieceInTheSameStep) {
    Build();
    Start(GameMode::Level);
    game->nextType = PieceType::L;
    Place(PieceType::Square, {9, 0}, 3);
    Frames(47);
    EXPECT_EQ(PieceCells(), kSquareOnFloorAt9);
    Frames(2);
    EXPECT_EQ(PieceCells(), kNewL);
    EXPECT_EQ(Board(), Rows({".....3.....", "...333....."}, {".........33", ".........33"}));
    EXPECT_EQ(game->score, 8);
    EXPECT_EQ(Played("destroyRow"), 0);
}

TEST_F(Fall, FullRowHoldsTheNextPieceBackForTheClearingTime) {
    LandSquareCompletingTheFloor();
    EXPECT_TRUE(game->IsDestroyRow());
    EXPECT_EQ(Played("destroyRow"), 1);
    // The step began at frame 48; 1.1 x 0.7 s later is frame 94.2, and the wait ends on 95.
    Frames(45);
    EXPECT_EQ(PieceCells(), kSquareOnFloorAt9) << "next piece came before the clear ended";
    EXPECT_EQ(Board(), Rows({".........22", "11111111122"}));
    Frames(2);
    EXPECT_EQ(PieceCells(), kNewL);
    EXPECT_FALSE(game->IsDestroyRow());
    EXPECT_EQ(game->score, 108);
    // Its first fall is one interval after it was placed.
    Frames(46);
    EXPECT_EQ(PieceCells(), kNewL);
    Frames(4);
    EXPECT_EQ(game->rotatePivot, Location(4, 16));
}

TEST_F(Fall, FastFallStepsAtTheFastIntervalWithItsSoundUntilReleased) {
    Build();
    Start(GameMode::Level);
    Place(PieceType::I, {4, 17});
    Frames(10);
    game->IncreaseSpeed();
    Frames(2);
    EXPECT_EQ(game->rotatePivot.y, 18);
    Frames(2);
    EXPECT_EQ(game->rotatePivot.y, 17) << "first fast step comes 0.05 s after the press";
    Frames(26);
    const int fallen = 18 - game->rotatePivot.y;
    EXPECT_GE(fallen, 7);
    EXPECT_EQ(Played("down"), fallen) << "every fast step plays the sound";

    game->DecreaseSpeed();
    Frames(47);
    EXPECT_EQ(game->rotatePivot.y, 18 - fallen) << "released: the old wait is dropped";
    Frames(2);
    EXPECT_EQ(game->rotatePivot.y, 17 - fallen);
    EXPECT_EQ(Played("down"), fallen) << "normal steps are silent";
}

TEST_F(Fall, FastFallPressedDuringClearingWaitsForTheLandingToFinish) {
    LandSquareCompletingTheFloor();
    ASSERT_TRUE(game->IsDestroyRow());
    const engine::RoutineHandle landing = game->DownRoutine();
    Frames(11);
    game->IncreaseSpeed();
    Frames(34);
    EXPECT_EQ(game->DownRoutine(), landing) << "fall routine replaced in the middle of a landing";
    EXPECT_EQ(PieceCells(), kSquareOnFloorAt9);
    Frames(3);
    EXPECT_NE(game->DownRoutine(), landing);
    EXPECT_EQ(PieceCells(), kNewL) << "the landing finished at the old speed";
    EXPECT_EQ(Played("down"), 0);
    Frames(4);
    EXPECT_LT(game->rotatePivot.y, 17) << "the fast steps follow the landing";
    EXPECT_EQ(Played("down"), 17 - game->rotatePivot.y);
}

TEST_F(Fall, HeldSidewaysKeepsTryingAndMovesOnOnceTheWayClears) {
    Build();
    Start(GameMode::Level);
    game->SpawnBox({2, 18}, BoxColor::Grey);
    Place(PieceType::I, {4, 17});
    game->MoveHorizontal(true);
    EXPECT_EQ(game->currentBox.front()->location, Location(3, 18)) << "blocked by the cell";
    Frames(47);
    EXPECT_EQ(game->currentBox.front()->location, Location(3, 18));
    Frames(10);
    EXPECT_EQ(game->rotatePivot.y, 17);
    EXPECT_LT(game->rotatePivot.x, 4) << "row 17 is free: the held control moves on";
    Frames(38);
    EXPECT_EQ(PieceCells(), (std::vector<Location>{{0, 17}, {1, 17}, {2, 17}, {3, 17}}));
    ExpectBoardConsistent();
}

TEST_F(Fall, SidewaysRepeatsEveryIntervalUntilStopped) {
    Build();
    Start(GameMode::Level);
    Place(PieceType::L, {4, 10});
    game->MoveHorizontal(false);
    EXPECT_EQ(game->rotatePivot.x, 5) << "a press moves at once";
    Frames(5);
    EXPECT_EQ(game->rotatePivot.x, 5);
    Frames(3);
    EXPECT_EQ(game->rotatePivot.x, 6);
    game->StopHorizontal();
    Frames(30);
    EXPECT_EQ(game->rotatePivot.x, 6);
    game->StopHorizontal();  // nothing left to stop
    Frames(1);
    EXPECT_EQ(game->rotatePivot.x, 6);
}

}  // namespace
}  // namespace rules_testing

namespace rules_testing {
namespace {

// Sideways presses and releases as two thumbs or two keys overlap them: L/R press, l/r release.
struct SidewaysCase {
    const char* name;
    const char* events;
    int direction;  // of the motion that goes on afterwards: -1 left, +1 right, 0 none
};
void PrintTo(const SidewaysCase& c, std::ostream* out) {
    *out << c.events;
}

class OverlappingSideways : public RulesTest, public testing::WithParamInterface<SidewaysCase> {};

TEST_P(OverlappingSideways, OneDirectionOwnsTheMotion) {
    Build();
    Start(GameMode::Level);
    Place(PieceType::Two, {4, 10});
    for (const char* e = GetParam().events; *e; ++e) {
        switch (*e) {
            case 'L':
            case 'R':
                game->MoveHorizontal(*e == 'L');
                break;
            case 'l':
            case 'r':
                game->StopHorizontal(*e == 'l');
                break;
        }
    }
    const int x = game->rotatePivot.x;
    Frames(15);  // two steps of a held control
    EXPECT_EQ(game->rotatePivot.x - x, 2 * GetParam().direction);
    // Nothing left over from these presses moves the next game's pieces.
    game->StopHorizontal(false);
    game->StopHorizontal(true);
    Start(GameMode::Level);
    Place(PieceType::Two, {4, 10});
    Frames(15);
    EXPECT_EQ(game->rotatePivot.x, 4);
}

INSTANTIATE_TEST_SUITE_P(Fall, OverlappingSideways,
                         testing::Values(SidewaysCase{"older_let_go_first", "LRlr", 0},
                                         SidewaysCase{"newer_let_go_first", "LRrl", 0},
                                         SidewaysCase{"older_let_go_newer_held", "LRl", +1},
                                         SidewaysCase{"newer_let_go_older_held", "LRr", -1},
                                         SidewaysCase{"newer_let_go_older_right_held", "RLl", +1},
                                         SidewaysCase{"release_of_the_other_side", "Lr", -1},
                                         SidewaysCase{"same_side_pressed_twice", "LLl", 0},
                                         SidewaysCase{"both_at_once_then_one_pair", "LRLlr", 0}),
                         ByName{});

TEST_F(Fall, NewGameStopsAHeldSidewaysControl) {
    Build();
    Start(GameMode::Level);
    Place(PieceType::Two, {4, 10});
    game->MoveHorizontal(true);
    Start(GameMode::Level);  // a restart while the control is still down
    Place(PieceType::Two, {4, 10});
    Frames(15);
    EXPECT_EQ(game->rotatePivot.x, 4);
    // Its late release stops nothing, and the other side still works on its own.
    game->StopHorizontal(true);
    game->MoveHorizontal(false);
    Frames(1);
    EXPECT_EQ(game->rotatePivot.x, 5);
    game->StopHorizontal(false);
}

TEST_F(Fall, LettingGoOnAFrozenBoardMovesNothing) {
    // Left held, right pressed over it, then the board freezes (a pause, a loss, a game over):
    // letting go of right must not hand the motion back to left, whose first step moves at once.
    Build();
    Start(GameMode::Level);
    Place(PieceType::Two, {4, 10});
    game->MoveHorizontal(true);
    game->MoveHorizontal(false);
    const int x = game->rotatePivot.x;
    Rt().GetClock().SetTimeScale(0);
    game->StopHorizontal(false);
    Frames(15);
    EXPECT_EQ(game->rotatePivot.x, x);
    game->StopHorizontal(true);
}

TEST_F(Fall, InstantDropLandsInTheSameCallAsTheFallWouldScoredAsAnyLanding) {
    Build();
    Start(GameMode::Level);
    game->nextType = PieceType::L;
    Place(PieceType::Square, {9, 12}, 3);
    Frames(1);
    game->InstantDrop();
    // The board and score a fall to the floor gives (the landing test above), at once.
    EXPECT_EQ(Board(), Rows({".....3.....", "...333....."}, {".........33", ".........33"}));
    EXPECT_EQ(PieceCells(), kNewL);
    EXPECT_EQ(game->score, 8);
    // The fall routine goes on at its own interval: the new piece's first fall one later.
    Frames(47);
    EXPECT_EQ(PieceCells(), kNewL);
    Frames(2);
    EXPECT_EQ(game->rotatePivot, Location(4, 16));
}

TEST_F(Fall, InstantDropThatFillsARowClearsItOnTheGamesOwnTime) {
    Build();
    Start(GameMode::Level);
    Lay(Rows({"111111111.."}));
    game->nextType = PieceType::L;
    Place(PieceType::Square, {9, 12}, 2);
    Frames(1);
    game->InstantDrop();
    EXPECT_TRUE(game->IsDestroyRow());
    EXPECT_EQ(Played("destroyRow"), 1);
    Frames(45);
    EXPECT_EQ(PieceCells(), kSquareOnFloorAt9) << "next piece came before the clear ended";
    Frames(2);
    EXPECT_EQ(PieceCells(), kNewL);
    EXPECT_EQ(game->score, 108);
}

enum class NoPieceInPlay { Paused, ClearingRows, BeforeTheFirstPiece };

class InstantDropRefused : public Fall, public testing::WithParamInterface<NoPieceInPlay> {};

TEST_P(InstantDropRefused, MovesAndScoresNothing) {
    Build();
    Start(GameMode::Level);
    switch (GetParam()) {
        case NoPieceInPlay::Paused:
            Place(PieceType::Square, {4, 12});
            Rt().GetClock().SetTimeScale(0);
            break;
        case NoPieceInPlay::ClearingRows:
            Lay(Rows({"111111111.."}));
            Place(PieceType::Square, {9, 0}, 2);
            Frames(49);
            ASSERT_TRUE(game->IsDestroyRow());
            break;
        case NoPieceInPlay::BeforeTheFirstPiece:
            break;
    }
    const std::string board = Board();
    const int32_t score = game->score;
    game->InstantDrop();
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(game->score, score);
    ExpectBoardConsistent();
}

INSTANTIATE_TEST_SUITE_P(Fall, InstantDropRefused,
                         testing::Values(NoPieceInPlay::Paused, NoPieceInPlay::ClearingRows,
                                         NoPieceInPlay::BeforeTheFirstPiece));

}  // namespace
}  // namespace rules_testing
