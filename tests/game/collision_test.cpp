// Whether the falling piece may go down or sideways, given the cells around it.

#include "rules_fixture.h"

namespace rules_testing {
namespace {

struct CollisionCase {
    std::string name;
    PieceType type;
    Location pivot;
    std::vector<Location> board;  // fixed cells
    bool down;
    bool left;
    bool right;
    friend void PrintTo(const CollisionCase& c, std::ostream* out) { *out << c.name; }
};

using P = PieceType;

// Z at (4, 5) covers (3, 6), (4, 6), (4, 5), (5, 5); the I at (4, 17) lies in row 18 on
// columns 3 to 6.
// clang-format off
const CollisionCase kCollisions[] = {
    //   piece    pivot    board cells                       down   left   right
    {"NoFallingPieceMovesFreely",
     P::None, {4, 5},  {{4, 4}, {3, 5}, {5, 5}},         true,  true,  true},
    {"AnyCellOnTheFloorStopsTheFall",
     P::Z,    {4, 0},  {},                               false, true,  true},
    {"CellUnderUpperLeftOfZBlocksFall",
     P::Z,    {4, 5},  {{3, 5}},                         false, false, true},
    {"CellUnderMiddleOfZBlocksFall",
     P::Z,    {4, 5},  {{4, 4}},                         false, true,  true},
    {"CellUnderRightOfZBlocksFall",
     P::Z,    {4, 5},  {{5, 4}},                         false, true,  true},
    {"CellsDiagonallyUnderZBlockNothing",
     P::Z,    {4, 5},  {{2, 5}, {3, 4}, {6, 4}, {4, 3}}, true,  true,  true},
    {"CellsBelowTheEndsOfTopIBlockNoSideways",
     P::I,    {4, 17}, {{2, 17}, {7, 17}},               true,  true,  true},
    {"CellLeftOfTopIBlocksOnlyLeft",
     P::I,    {4, 17}, {{2, 18}},                        true,  false, true},
    {"CellRightOfTopIBlocksOnlyRight",
     P::I,    {4, 17}, {{7, 18}},                        true,  true,  false},
    {"PieceOnLeftWallCannotGoLeft",
     P::I,    {1, 10}, {},                               true,  false, true},
    {"PieceOnRightWallCannotGoRight",
     P::I,    {8, 10}, {},                               true,  true,  false},
};
// clang-format on

class Collision : public RulesTest, public testing::WithParamInterface<CollisionCase> {};

TEST_P(Collision, MoveIsAllowedOnlyWhereTheLeadingCellsFindRoom) {
    const CollisionCase& c = GetParam();
    Build();
    for (const Location& at : c.board) game->SpawnBox(at, BoxColor::Grey);
    Place(c.type, c.pivot);
    EXPECT_EQ(game->CheckDown(), c.down);
    game->sign = 1;
    EXPECT_EQ(game->CheckHorizontal(true), c.left);
    game->sign = -1;
    EXPECT_EQ(game->CheckHorizontal(false), c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, Collision, testing::ValuesIn(kCollisions), ByName{});

using Occupancy = RulesTest;

TEST_F(Occupancy, OnlyThePiecesOwnPositionsCountAsItself) {
    Build();
    Lay(Rows({"....9......", "...9.9.....", "..........."}));
    Place(PieceType::Z, {4, 5});
    const std::vector<Location> own = PieceCells();
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const bool isOwn = std::find(own.begin(), own.end(), Location(x, y)) != own.end();
            EXPECT_EQ(game->CheckPieceItseft({x, y}), isOwn) << x << ", " << y;
        }
    }
}

TEST_F(Occupancy, PreviousPositionsSurviveTheMove) {
    Build();
    Start(GameMode::Level);
    Place(PieceType::L, {4, 10});
    const std::vector<Location> before = PieceCells();
    game->MoveHorizontal(true);  // one step at once
    game->StopHorizontal();
    EXPECT_EQ(game->oldLocation, before);
    EXPECT_EQ(PieceCells(), (std::vector<Location>{{4, 11}, {2, 10}, {3, 10}, {4, 10}}));
    EXPECT_EQ(game->rotatePivot, Location(3, 10));
    ExpectBoardConsistent();
}

}  // namespace
}  // namespace rules_testing

namespace rules_testing {
namespace {

// A U has squares between its arms that are not its own: a board cell there must stop the piece,
// not be written over (it would leave the board but stay drawn).
TEST_F(Occupancy, BoardCellBetweenTheArmsOfAUBlocksItsMoves) {
    Build();
    Start(GameMode::HardMode);
    Lay(TopRows({"...........", "...........", "...........", "...........", "...........",
                 "...........", "...........", ".....9....."}));  // row 11, column 5
    Place(PieceType::U, {5, 10});  // arms at (4, 11) and (6, 11) around that cell
    game->sign = 1;
    EXPECT_FALSE(game->CheckHorizontal(true));
    game->sign = -1;
    EXPECT_FALSE(game->CheckHorizontal(false));

    Place(PieceType::U, {2, 5});
    game->Rotate();  // arms now at (3, 6) and (3, 4), open towards (3, 5)
    game->SpawnBox({3, 5}, BoxColor::Grey);
    EXPECT_FALSE(game->CheckDown());
    ExpectBoardConsistent();
}

}  // namespace
}  // namespace rules_testing
