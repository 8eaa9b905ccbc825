// Turning the falling piece, with its one-cell push, and the hold slot.

#include <optional>

#include "rules_fixture.h"
#include "save/classic_manager.h"

namespace rules_testing {
namespace {

// The expected cells are in creation order, which a turn must keep: each cell moves to its own new
// position instead of the list being rebuilt by place.
struct RotateCase {
    std::string name;
    PieceType type;
    Location pivot;               // placement pivot
    std::string moves;            // before the turn: 'R' turn, '<' left, '>' right
    std::vector<Location> board;  // fixed cells laid after the moves
    std::vector<Location> cells;  // after the turn, in the piece's order
    Location rotatePivot;
    friend void PrintTo(const RotateCase& c, std::ostream* out) { *out << c.name; }
};

// A horizontal I placed at (4, 10) turns into column 4, rows 9 to 12, about (4, 11): its
// second cell from the top.
// clang-format off
const RotateCase kTurns[] = {
    {"PlainTurnIsAClockwiseQuarterTurn", PieceType::Nail, {4, 10}, "", {},
     {{5, 10}, {4, 11}, {4, 10}, {4, 9}}, {4, 10}},
    {"IAtTheTopIsPushedDownAndKeepsItsPivot", PieceType::I, {4, 17}, "", {},
     {{4, 18}, {4, 17}, {4, 16}, {4, 15}}, {4, 18}},
    {"VerticalIInColumn0IsRefused", PieceType::I, {4, 10}, "R<<<<", {},
     {{0, 12}, {0, 11}, {0, 10}, {0, 9}}, {0, 11}},
    {"VerticalIInColumn10IsPushedLeft", PieceType::I, {4, 10}, "R>>>>>>", {},
     {{10, 11}, {9, 11}, {8, 11}, {7, 11}}, {10, 11}},
    {"PushOntoACellIsRefused", PieceType::I, {4, 10}, "R>>>>>>", {{7, 11}},
     {{10, 12}, {10, 11}, {10, 10}, {10, 9}}, {10, 11}},
    {"TurnBelowTheFloorIsRefused", PieceType::L, {4, 0}, "", {},
     {{5, 1}, {3, 0}, {4, 0}, {5, 0}}, {4, 0}},
    {"CellBelowThePivotRefusesTheTurn", PieceType::L, {4, 5}, "", {{4, 4}},
     {{5, 6}, {3, 5}, {4, 5}, {5, 5}}, {4, 5}},
    {"CellLeftOfThePivotPushesRight", PieceType::BigZ, {4, 10}, "", {{3, 10}},
     {{6, 11}, {6, 10}, {5, 10}, {4, 10}, {4, 9}}, {4, 10}},
    {"CellAboveThePivotPushesDown", PieceType::L, {4, 5}, "", {{4, 6}},
     {{5, 3}, {4, 5}, {4, 4}, {4, 3}}, {4, 5}},
    {"FirstBlockedCandidateDecidesThePush", PieceType::L, {4, 5}, "", {{5, 4}, {4, 6}},
     {{4, 4}, {3, 6}, {3, 5}, {3, 4}}, {4, 5}},
    {"SquareNeverTurns", PieceType::Square, {4, 10}, "", {},
     {{4, 11}, {5, 11}, {4, 10}, {5, 10}}, {4, 10}},
    {"NoPieceChangesNothing", PieceType::None, {4, 10}, "", {{4, 11}}, {}, {0, 0}},
};
// clang-format on

class Rotation : public RulesTest, public testing::WithParamInterface<RotateCase> {};

TEST_P(Rotation, TurnFitsWithAtMostOnePushOrChangesNothing) {
    const RotateCase& c = GetParam();
    Build();
    Place(c.type, c.pivot);
    for (char move : c.moves) {
        if (move == 'R') {
            game->Rotate();
        } else {
            game->MoveHorizontal(move == '<');
            game->StopHorizontal();
        }
    }
    // Laid only now, so that these cells cannot block the moves that bring the piece into
    // position.
    for (const Location& at : c.board) game->SpawnBox(at, BoxColor::Grey);
    // An 'R' among the moves has already played the sound, so the count is taken just before the
    // turn under test.
    const int turnsBefore = Played("rotate");
    game->Rotate();
    EXPECT_EQ(Played("rotate"), turnsBefore + 1) << "the sound plays whatever follows";
    EXPECT_EQ(PieceCells(), c.cells);
    EXPECT_EQ(game->rotatePivot, c.rotatePivot);
    // The board must hold the very same objects at their new positions. A turn that changed only
    // each cell's location would pass the comparison above and fail here.
    for (const ControlBox* cell : game->currentBox) {
        EXPECT_EQ(game->Cell(cell->location), cell);
    }
    ExpectBoardConsistent();
}

INSTANTIATE_TEST_SUITE_P(Cases, Rotation, testing::ValuesIn(kTurns), ByName{});

// Types are plain numbers here, with -1 for an empty slot or no next piece. wantNextColor is
// ignored when wantNext is empty, because the colour is then drawn too.
struct HoldCase {
    std::string name;
    int next, nextColor, hold, holdColor;
    int presses;
    int wantHold, wantHoldColor;
    std::optional<int> wantNext;  // none: a new next piece is drawn
    int wantNextColor;
    friend void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }
};

constexpr int kL = static_cast<int>(PieceType::L);
constexpr int kZ = static_cast<int>(PieceType::Z);

// In the third case the first press puts L with colour 6 in the slot and makes Z with colour 2
// next, and the second press swaps them back.
const HoldCase kHolds[] = {
    {"FirstHoldMovesTheNextPieceIntoTheSlot", kL, 6, -1, 0, 1, kL, 6, std::nullopt, 0},
    {"HoldWithAFullSlotSwapsTheTwo", kL, 6, kZ, 2, 1, kL, 6, kZ, 2},
    {"TwoHoldsWithAFullSlotRestoreBoth", kL, 6, kZ, 2, 2, kZ, 2, kL, 6},
    {"HoldBeforeAnyNextPieceLeavesTheSlotEmpty", -1, 3, -1, 0, 1, -1, 3, std::nullopt, 0},
};

class Holding : public RulesTest, public testing::WithParamInterface<HoldCase> {};

// Classic is used because its store can be read back after the presses.
TEST_P(Holding, HoldExchangesTheNextPieceWithTheSlotAndSavesBoth) {
    const HoldCase& c = GetParam();
    Build();
    Start(GameMode::Classic);
    game->nextType = static_cast<PieceType>(c.next);
    game->nextColor = c.nextColor;
    game->holdType = c.hold;
    game->holdColor = c.holdColor;
    for (int i = 0; i < c.presses; ++i) game->Hold();
    EXPECT_EQ(game->holdType, c.wantHold);
    EXPECT_EQ(game->holdColor, c.wantHoldColor);
    if (c.wantNext) {
        EXPECT_EQ(static_cast<int>(game->nextType), *c.wantNext);
        EXPECT_EQ(game->nextColor, c.wantNextColor);
    } else {
        // The draw cannot be predicted, so type or colour alone may repeat; the pair has to differ
        // from the one before.
        EXPECT_FALSE(static_cast<int>(game->nextType) == c.next && game->nextColor == c.nextColor)
            << "no new next piece was drawn";
        EXPECT_TRUE(IsPieceType(static_cast<int>(game->nextType)));
    }
    // Compared with the game's present values and not the case's, so that the check also covers a
    // next piece that was just drawn.
    const ClassicManager& saved = *ClassicManager::instance;
    EXPECT_EQ(saved.GetHoldPiece(), game->holdType);
    EXPECT_EQ(saved.GetHoldColor(), game->holdColor);
    EXPECT_EQ(saved.GetNextPiece(), static_cast<int>(game->nextType));
    EXPECT_EQ(saved.GetNextColor(), game->nextColor);
}

INSTANTIATE_TEST_SUITE_P(Cases, Holding, testing::ValuesIn(kHolds), ByName{});

using Hold = RulesTest;

TEST_F(Hold, LevelGameHoldsWithoutWritingAnyStore) {
    Build();
    Start(GameMode::Level);
    Frames(1);
    // Nothing may be waiting before the holds, or the last check could not tell whether Hold wrote
    // something.
    ASSERT_FALSE(Rt().GetSettings().HasPending());
    game->nextType = PieceType::L;
    // With an empty slot, the first hold stores L and draws a new next piece; the second swaps
    // that piece with L.
    game->Hold();
    game->Hold();
    EXPECT_EQ(game->nextType, PieceType::L) << "the second hold brings it back";
    EXPECT_FALSE(Rt().GetSettings().HasPending());
}

}  // namespace
}  // namespace rules_testing
