// Where the bot looks and what it picks, on small boards with one right answer.

#include "bot/planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/types/level_records.h"

namespace {

// Rows from the floor up; '.' is empty, a digit the cell's colour.
bot::Board BoardFrom(const std::vector<std::string>& rowsFromFloor) {
    bot::Board board;
    for (size_t y = 0; y < rowsFromFloor.size(); ++y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            const char c = rowsFromFloor[y][static_cast<size_t>(x)];
            if (c != '.') board.Set(x, static_cast<int>(y), static_cast<BoxColor>(c - '0'));
        }
    }
    return board;
}

bot::Goals GoalsOf(Mission first, Mission second = {}) {
    bot::Goals goals;
    goals.type = {first.type, second.type};
    goals.remaining = {first.number, second.number};
    return goals;
}

bot::Situation At(const bot::Board& board, PieceType current, PieceType next, PieceType hold,
                  const bot::Goals& goals) {
    bot::Situation s;
    s.board = board;
    s.current = bot::Spawned(current, BoxColor::Red);
    s.nextType = next;
    s.nextColor = BoxColor::Green;
    s.holdType = hold;
    s.holdColor = hold == PieceType::None ? BoxColor::Space : BoxColor::Yellow;
    s.goals = goals;
    return s;
}

bool Wins(const bot::Situation& s, const bot::Piece& placed) {
    bot::Board board = s.board;
    bot::Goals goals = s.goals;
    bot::Land(board, placed, goals);
    return goals.Won();
}

// Four rows full but for the right-hand column: one standing I clears them all.
const std::vector<std::string> kFourReady = {"7123456712.", "1234567123.", "2345671234.",
                                             "3456712345."};

TEST(PlacementSearchTest, SlidesUnderAnOverhangAfterFalling) {
    // Columns 0 to 3 are roofed over at row 1: an I lying flat gets under only by falling beside
    // the roof and then stepping left along the floor.
    const bot::Board board = BoardFrom({"........111", "1111......."});
    const std::vector<bot::Placement> placements =
        bot::Placements(board, bot::Spawned(PieceType::I, BoxColor::Red));
    const auto tucked =
        std::find_if(placements.begin(), placements.end(), [](const bot::Placement& p) {
            return bot::CellsKey(p.piece) ==
                   bot::CellsKey(bot::Shifted(bot::Spawned(PieceType::I, BoxColor::Red), -3, -18));
        });
    ASSERT_NE(tucked, placements.end());
    const auto firstFall = std::find(tucked->path.begin(), tucked->path.end(), bot::Move::Down);
    EXPECT_NE(std::find(firstFall, tucked->path.end(), bot::Move::Left), tucked->path.end())
        << "the way in must step left after falling";
    const std::optional<std::vector<bot::Move>> way =
        bot::PathTo(board, bot::Spawned(PieceType::I, BoxColor::Red), tucked->piece);
    ASSERT_TRUE(way);
    EXPECT_EQ(way->size(), tucked->path.size());
}

TEST(PlacementSearchTest, EveryPlacementRestsAndItsMovesLeadThere) {
    const bot::Board board = BoardFrom({"99.99999.99", "9...999...9", "9.......9.."});
    for (int type = 0; type < 7; ++type) {
        const bot::Piece start = bot::Spawned(static_cast<PieceType>(type), BoxColor::Blue1);
        const std::vector<bot::Placement> placements = bot::Placements(board, start);
        EXPECT_GT(placements.size(), 8u) << "shape " << type;
        for (const bot::Placement& p : placements) {
            EXPECT_FALSE(bot::CanFall(board, p.piece));
            bot::Piece walked = start;
            for (const bot::Move m : p.path) walked = bot::Apply(walked, m, board);
            EXPECT_EQ(walked, p.piece) << "shape " << type;
        }
    }
}

TEST(PlannerTest, TakesTheWinningPlacementWhenThereIsOne) {
    const bot::Situation s = At(BoardFrom(kFourReady), PieceType::I, PieceType::Z, PieceType::None,
                                GoalsOf({MissonType::x4, 1}));
    const std::optional<bot::Decision> d = bot::Choose(s, bot::Strategy(s.goals));
    ASSERT_TRUE(d);
    EXPECT_TRUE(Wins(s, d->placement.piece));
}

TEST(PlannerTest, HoldsThePieceThatWinsNext) {
    // A Square cannot clear four rows; the held I can, if it comes next.
    const bot::Situation s = At(BoardFrom(kFourReady), PieceType::Square, PieceType::Z,
                                PieceType::I, GoalsOf({MissonType::x4, 1}));
    const std::optional<bot::Decision> d = bot::Choose(s, bot::Strategy(s.goals));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->hold);
    EXPECT_FALSE(Wins(s, d->placement.piece));
    // And the Square is not dropped down the well the I needs.
    for (const Location& c : d->placement.piece.Cells()) EXPECT_NE(c.x, kBoardWidth - 1);
}

TEST(PlannerTest, KeepsReadyRowsForTheClearTheGoalWants) {
    // An I down the well clears four rows, which an x3 goal does not count; laid flat on top it
    // spoils nothing, and a later three-row clear is still there to make.
    const bot::Situation s = At(BoardFrom(kFourReady), PieceType::I, PieceType::Square,
                                PieceType::Square, GoalsOf({MissonType::x3, 1}));
    const std::optional<bot::Decision> d = bot::Choose(s, bot::Strategy(s.goals));
    ASSERT_TRUE(d);
    bot::Board board = s.board;
    bot::Goals goals = s.goals;
    EXPECT_NE(bot::Land(board, d->placement.piece, goals).rows, 4);
}

TEST(PlannerTest, FillsAnEmptyHoldSlot) {
    const bot::Situation s = At(BoardFrom({}), PieceType::L, PieceType::I, PieceType::None,
                                GoalsOf({MissonType::Line, 5}));
    const std::optional<bot::Decision> d = bot::Choose(s, bot::Strategy(s.goals));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->hold);
}

TEST(PlannerTest, ChoosesNothingForAPieceWithNoCells) {
    const bot::Situation s = At(BoardFrom({}), PieceType::None, PieceType::I, PieceType::None,
                                GoalsOf({MissonType::Line, 5}));
    EXPECT_FALSE(bot::Choose(s, bot::Strategy(s.goals)));
}

}  // namespace
