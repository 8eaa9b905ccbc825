// Placing pieces and cells, the cell pool, cell positions and the draw of the next piece.

#include <set>

#include "game/pool_holders.h"
#include "game/shape_table.h"
#include "rules_fixture.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"

namespace rules_testing {
namespace {

// The cells serve two tests: one compares them as a list, so their order counts, and the other
// uses them only as a layout to turn.
struct ShapeCase {
    std::string name;
    PieceType type;
    std::vector<Location> cells;  // placed at (4, 17), in creation order
    // Expected pivot, which need not be the placement pivot: I, Two, Three and Note are placed at
    // (4, 17) but end up with (4, 18).
    Location pivot;
    friend void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }
};

const ShapeCase kShapes[] = {
    {"I", PieceType::I, {{3, 18}, {4, 18}, {5, 18}, {6, 18}}, {4, 18}},
    {"L", PieceType::L, {{5, 18}, {3, 17}, {4, 17}, {5, 17}}, {4, 17}},
    {"L2", PieceType::L2, {{3, 18}, {3, 17}, {4, 17}, {5, 17}}, {4, 17}},
    {"Z", PieceType::Z, {{3, 18}, {4, 18}, {4, 17}, {5, 17}}, {4, 17}},
    {"Z2", PieceType::Z2, {{4, 18}, {5, 18}, {3, 17}, {4, 17}}, {4, 17}},
    {"Square", PieceType::Square, {{4, 18}, {5, 18}, {4, 17}, {5, 17}}, {4, 17}},
    {"Nail", PieceType::Nail, {{4, 18}, {3, 17}, {4, 17}, {5, 17}}, {4, 17}},
    {"Plus", PieceType::Plus, {{4, 18}, {3, 17}, {4, 17}, {5, 17}, {4, 16}}, {4, 17}},
    {"U", PieceType::U, {{3, 18}, {3, 17}, {4, 17}, {5, 17}, {5, 18}}, {4, 17}},
    {"TwoThree",
     PieceType::TwoThree,
     {{3, 18}, {4, 18}, {5, 18}, {3, 17}, {4, 17}, {5, 17}},
     {4, 17}},
    {"Two", PieceType::Two, {{4, 18}, {5, 18}}, {4, 18}},
    {"Three", PieceType::Three, {{3, 18}, {4, 18}, {5, 18}}, {4, 18}},
    {"BigZ", PieceType::BigZ, {{3, 18}, {4, 18}, {4, 17}, {4, 16}, {5, 16}}, {4, 17}},
    {"BigZ2", PieceType::BigZ2, {{4, 18}, {5, 18}, {4, 17}, {3, 16}, {4, 16}}, {4, 17}},
    {"SmallL", PieceType::SmallL, {{4, 18}, {4, 17}, {5, 17}}, {4, 17}},
    {"Note", PieceType::Note, {{4, 18}}, {4, 18}},
};

class ShapeTable : public RulesTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTable, NewPieceTakesItsShapeCellsInOrderAndItsPivot) {
    const ShapeCase& c = GetParam();
    Build();
    Place(c.type, {4, 17}, 5);
    EXPECT_EQ(PieceCells(), c.cells);
    EXPECT_EQ(game->rotatePivot, c.pivot);
    EXPECT_EQ(game->currentType, c.type);
    // Place was given colour number 5, so this ties that number to BoxColor::Pupple.
    for (const ControlBox* cell : game->currentBox) EXPECT_EQ(cell->color, BoxColor::Pupple);
    ExpectBoardConsistent();
}

// The quarter turns are computed here and not by Rotate, so even the Square, which Rotate leaves
// as it is, gets tried in four turns.
TEST_P(ShapeTable, CellsInEveryTurnAndPlaceNameTheirShape) {
    const ShapeCase& c = GetParam();
    std::vector<Location> cells = c.cells;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Lower and to the side, in reverse order: only the layout counts.
        std::vector<Location> moved;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            moved.emplace_back(it->x - 2 + quarter, it->y - 5);
        }
        EXPECT_EQ(ShapeOfCells(moved), std::optional<PieceType>(c.type)) << "turn " << quarter;
        // One clockwise quarter turn about the pivot: an offset (dx, dy) becomes (dy, -dx). For
        // the L, (5, 18) about (4, 17) has offset (1, 1) and goes to (5, 16). The turns add up,
        // because cells is changed in place for the next round.
        for (Location& at : cells) {
            at = Location(c.pivot.x + (at.y - c.pivot.y), c.pivot.y - (at.x - c.pivot.x));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTable, testing::ValuesIn(kShapes), ByName{});

// The expected answer is an empty optional, for the empty list too. A failure prints only the
// number of cells, and three of the lists have two.
TEST(ShapeOfCells, CellsThatMakeNoShapeOfTheTable) {
    const std::vector<std::vector<Location>> none = {
        {},
        {{4, 4}, {4, 4}},                          // one cell twice
        {{1, 1}, {3, 1}},                          // a gap
        {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 3}},  // a square and a stray cell
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},          // four cells, no shape
        {{-1, 18}, {0, 18}},                       // off the board
    };
    for (const auto& cells : none) EXPECT_EQ(ShapeOfCells(cells), std::nullopt) << cells.size();
}

using Pieces = RulesTest;

TEST_F(Pieces, NoneMakesNoCellKeepsThePivotAndStillSavesIt) {
    Build();
    Start(GameMode::Classic);
    Place(PieceType::L, {4, 17}, 2);
    // This differs from both the L's pivot and the pivot passed below, so a Place that overwrote
    // it would be noticed.
    game->rotatePivot = {7, 3};
    Place(PieceType::None, {4, 17}, 2);
    EXPECT_TRUE(game->currentBox.empty());
    EXPECT_EQ(game->currentType, PieceType::None);
    EXPECT_EQ(game->rotatePivot, Location(7, 3));
    // Placing None must still write the pivot to the store, so the store has to hold the changed
    // value and not the (4, 17) of the L.
    EXPECT_EQ(ClassicManager::instance->GetRotatePivot(), Location(7, 3));
    // The landed L stays on the board as ordinary cells.
    EXPECT_EQ(Board(), TopRows({".....2.....", "...222....."}));
    ExpectBoardConsistent();
}

TEST_F(Pieces, CellPlacedOnAnOccupiedPositionReplacesItThroughThePool) {
    Build();
    Lay(TopRows({"...22......", "......3...."}));
    Place(PieceType::I, {4, 17}, 6);
    game->SpawnBox({6, 17}, BoxColor::Grey);
    EXPECT_EQ(Board(), TopRows({"...6666....", "......9...."}));
    ExpectBoardConsistent();

    // A cell goes back to the pool faded; its next use comes back opaque.
    game->SpawnBox({0, 0}, BoxColor::Red);
    // The pointer is kept so that the same object can be recognised after it has been to the pool
    // and back.
    ControlBox* faded = game->Cell(Location(0, 0));
    faded->Object().GetComponent<engine::SpriteRenderer>()->color = {255, 255, 255, 127};
    // The replaced object must end up inactive, which also shows that the new cell at (0, 0) is a
    // different object.
    game->SpawnBox({0, 0}, BoxColor::Red);
    EXPECT_FALSE(faded->Object().ActiveSelf());
    game->SpawnBox({1, 0}, BoxColor::Red);
    // An assertion, because the colour check below means something only if the pool handed out the
    // faded object again.
    ASSERT_EQ(game->Cell(Location(1, 0)), faded);
    EXPECT_EQ(faded->Object().GetComponent<engine::SpriteRenderer>()->color, engine::kOpaqueWhite);
    ExpectBoardConsistent();
}

// Columns run from 0 to 10 and rows from 0 to 18, so the far corner is 10 and 18 box lengths from
// firstPos, not 11 and 19.
TEST_F(Pieces, CornerCellsSitAtFirstPosAndTheFarCorner) {
    Build();
    const engine::Vec2 origin = game->PosOfBox({0, 0});
    EXPECT_FLOAT_EQ(origin.x, game->firstPos.x);
    EXPECT_FLOAT_EQ(origin.y, game->firstPos.y);
    const engine::Vec2 far = game->PosOfBox({10, 18});
    EXPECT_FLOAT_EQ(far.x, game->firstPos.x + 10 * game->lengthOfBox);
    EXPECT_FLOAT_EQ(far.y, game->firstPos.y + 18 * game->lengthOfBox);
}

struct DrawCase {
    std::string name;
    GameMode mode;
    int shapes;  // shapes drawn: 0 up to this
    friend void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }
};

class NextPieceDraw : public RulesTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(NextPieceDraw, DrawsOnlyTheModesShapesAndPieceColours) {
    const DrawCase& c = GetParam();
    Build();
    Start(c.mode);
    // Enough draws to meet each shape and to make the share below steady: its standard deviation
    // is about 0.0075, so the tolerance of 0.03 is roughly four of them.
    constexpr int kDraws = 4000;
    std::set<int> shapes;
    std::set<int> colours;
    int large = 0;
    for (int i = 0; i < kDraws; ++i) {
        game->ChangeNextPiece();
        const int shape = static_cast<int>(game->nextType);
        // Stops at the first bad draw instead of reporting up to 4000. Together with the set sizes
        // checked after the loop, the range proves that each allowed value came up and no other.
        ASSERT_TRUE(shape >= 0 && shape < c.shapes) << shape;
        ASSERT_TRUE(game->nextColor >= 1 && game->nextColor <= 7) << game->nextColor;
        shapes.insert(shape);
        colours.insert(game->nextColor);
        // Numbers 7 to 15 are the nine shapes that only the hard mode draws. An even choice among
        // 16 would give them 9/16, about 0.56, well outside the expected 0.34.
        if (shape >= 7) ++large;
    }
    EXPECT_EQ(static_cast<int>(shapes.size()), c.shapes);
    EXPECT_EQ(colours.size(), 7u);
    if (c.mode == GameMode::HardMode) {
        // 34 of 101 draws pick among the nine larger and smaller shapes.
        EXPECT_NEAR(static_cast<double>(large) / kDraws, 34.0 / 101, 0.03);
    }
    // Classic and hard mode each have their own store, and a level game gives null and takes the
    // else branch. The cast makes GameManager* the type of the whole expression.
    if (GameManager* store = c.mode == GameMode::Classic
                                 ? static_cast<GameManager*>(ClassicManager::instance)
                             : c.mode == GameMode::HardMode ? HardModeManager::instance
                                                            : nullptr) {
        // Only the last draw can be compared, since each ChangeNextPiece replaces the saved pair.
        EXPECT_EQ(store->GetNextPiece(), static_cast<int>(game->nextType));
        EXPECT_EQ(store->GetNextColor(), game->nextColor);
    } else {
        // A level game must leave no setting waiting to be written, even after thousands of draws.
        EXPECT_FALSE(Rt().GetSettings().HasPending());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NextPieceDraw,
                         testing::Values(DrawCase{"Classic", GameMode::Classic, 7},
                                         DrawCase{"Level", GameMode::Level, 7},
                                         DrawCase{"HardMode", GameMode::HardMode, 16}),
                         ByName{});

}  // namespace
}  // namespace rules_testing
