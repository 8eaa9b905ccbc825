// The bot plans on its own board. If its answers drift from the controller's, the bot steers
// pieces into places they never reach; these walks catch the drift on random boards, and the
// fixtures below on the boards where it once happened.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bot/board.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "support/session_fixture.h"

namespace {

using testing_support::MakeLevel;

// Landings of the seven shapes of Level mode, the only ones the bot plays.
constexpr int kLevelShapes = 7;

// Lay builds a random position in the controller, BoardOf and PieceOf copy it into the bot's
// types, and the tests then make the same move on both sides and compare. They call the
// controller's steps directly instead of letting time run, so the outcome hangs on the seed and
// not on frames.
class RulesAgreementTest : public testing_support::SessionTest {
protected:
    // A Level game with these goals, so the landing counts them down.
    ControlGame& StartLevel(Mission first, Mission second) {
        SessionOptions options;
        options.levels = std::vector<LevelInfo>{MakeLevel("walks", {}, first, second)};
        Launch(options);
        Act("mode level");
        Act("level 1");
        return *ControlGame::instance;
    }

    // A board of mostly full rows (so landings clear some) with the piece placed on it.
    static void Lay(ControlGame& game, std::mt19937& rng, PieceType type) {
        // The pool, the matrix and currentBox all refer to the same boxes, so all three are
        // emptied together; a pointer left behind would still name a despawned box.
        BoxPool::Pool->DespawnAll();
        for (auto& column : game.Matrix) column.fill(nullptr);
        game.currentBox.clear();
        const int height = std::uniform_int_distribution<int>(0, 12)(rng);
        std::uniform_int_distribution<int> colour(1, 8);
        std::uniform_int_distribution<int> column(0, kBoardWidth - 1);
        for (int y = 0; y < height; ++y) {
            std::vector<bool> filled(kBoardWidth, true);
            const int gaps = std::uniform_int_distribution<int>(0, 3)(rng);
            // The same column can be drawn twice, so a row has at most `gaps` holes. With none it
            // is already full before the piece lands.
            for (int i = 0; i < gaps; ++i) filled[static_cast<size_t>(column(rng))] = false;
            for (int x = 0; x < kBoardWidth; ++x) {
                if (!filled[static_cast<size_t>(x)]) continue;
                const int c = colour(rng);
                // Draws 1 to 7 are used as they are and 8 becomes 9, so no cell is ever laid with
                // colour 8.
                game.SpawnBox(Location(x, y), static_cast<BoxColor>(c == 8 ? 9 : c));
            }
        }
        game.nextColor = std::uniform_int_distribution<int>(1, 7)(rng);
        game.SpawnPiece(type, bot::kSpawnPivot);
    }

    static bot::Board BoardOf(const ControlGame& game) {
        bot::Board board;
        for (int x = 0; x < kBoardWidth; ++x) {
            for (int y = 0; y < kBoardHeight; ++y) {
                const ControlBox* cell = game.Cell(Location(x, y));
                // The matrix holds the falling piece as well, while the bot keeps piece and board
                // apart. Once currentBox is cleared after a landing, the same cells are no longer
                // skipped and count as board.
                if (!cell || game.CheckPieceItseft(cell->location)) continue;
                board.Set(x, y, cell->color);
            }
        }
        return board;
    }

    static bot::Piece PieceOf(const ControlGame& game) {
        bot::Piece piece;
        piece.type = game.currentType;
        piece.color = static_cast<BoxColor>(game.currentColor);
        for (const ControlBox* cell : game.currentBox) {
            // The order of currentBox is kept: Pushed pairs cells by index and Describe prints
            // them in order, so a different order would read as a mismatch.
            piece.cells[static_cast<size_t>(piece.count++)] = cell->location;
        }
        piece.pivot = game.rotatePivot;
        return piece;
    }

    // A turn that needed its push: the cells are not the plain quarter turn about the pivot.
    static bool Pushed(const bot::Piece& before, const bot::Piece& after) {
        // A plain turn takes an offset (dx, dy) to (dy, -dx), clockwise with y pointing up. About
        // pivot (4,10), the cell (5,10) has offset (1,0) and goes to (4,9). One cell that lands
        // elsewhere is enough to show a push.
        const Location p = before.pivot;
        for (int i = 0; i < before.count; ++i) {
            const Location c = before.cells[static_cast<size_t>(i)];
            if (after.cells[static_cast<size_t>(i)] !=
                Location(p.x + (c.y - p.y), p.y - (c.x - p.x))) {
                return true;
            }
        }
        return false;
    }

    static std::string Describe(const bot::Piece& piece) {
        std::string text;
        // Type and colour are left out, so comparing two descriptions compares cells and pivot
        // only.
        for (const Location& c : piece.Cells()) text += fmt::format("({},{})", c.x, c.y);
        return text + fmt::format(" pivot ({},{})", piece.pivot.x, piece.pivot.y);
    }
};

TEST_F(RulesAgreementTest, EveryStepTurnAndFallEndsWhereTheBotSaysItWill) {
    ControlGame& game = StartLevel({MissonType::Line, 9999}, {MissonType::Score, 99999});
    std::mt19937 rng(20240611);
    int turnsWithPush = 0;
    for (int walk = 0; walk < 300; ++walk) {
        const auto type = static_cast<PieceType>(walk % kPieceTypeCount);
        Lay(game, rng, type);
        const bot::Board board = BoardOf(game);
        bot::Piece piece = PieceOf(game);
        for (int move = 0; move < 40; ++move) {
            const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
            // Stays empty when the bot expects the move to be refused. The piece is then
            // unchanged, and the comparison at the end of the move requires the controller to have
            // stayed put too.
            std::optional<bot::Piece> predicted;
            if (kind == 0) {
                predicted = bot::Turned(board, piece);
                game.Rotate();
                if (predicted && Pushed(piece, *predicted)) ++turnsWithPush;
            } else if (kind == 1 || kind == 2) {
                const bool isLeft = kind == 1;
                ASSERT_EQ(game.CheckHorizontal(isLeft), bot::CanStep(board, piece, isLeft))
                    << "walk " << walk << " move " << move << ": " << Describe(piece);
                if (bot::CanStep(board, piece, isLeft))
                    predicted = bot::Shifted(piece, isLeft ? -1 : 1, 0);
                // Called even when the step is blocked, to check that the controller really
                // refuses it.
                game.MoveHorizontal(isLeft);  // steps at once
                game.StopHorizontal();
            } else {
                ASSERT_EQ(game.CheckDown(), bot::CanFall(board, piece))
                    << "walk " << walk << " move " << move << ": " << Describe(piece);
                // A resting piece ends this move but not the walk: a later step or turn may bring
                // it over a hole, where it can fall again.
                if (!bot::CanFall(board, piece)) continue;
                predicted = bot::Shifted(piece, 0, -1);
                // The fall routine's step, without waiting for it.
                game.UpdateOldLocation();
                for (ControlBox* cell : game.currentBox) cell->location.y -= 1;
                game.UpdateMatrix();
                // The pivot has to follow the cells by hand. It is part of the comparison, and the
                // bot's next turn is predicted about it.
                game.rotatePivot.y -= 1;
            }
            if (predicted) piece = *predicted;
            ASSERT_EQ(Describe(PieceOf(game)), Describe(piece))
                << "walk " << walk << " move " << move << " (kind " << kind << ")";
        }
    }
    // Without this the test could pass on plain turns alone and say nothing about pushes.
    EXPECT_GT(turnsWithPush, 0) << "no walk ever tried a pushed turn";
}

// A U turned a quarter (gap on the right) or a half (arms down), with a board cell in the gap:
// a cell of the piece rests on it or pushes against it, though it is not the lowest of its
// column or the leading one of its row.
struct GapCase {
    const char* name;
    int turns;
    // Given for a pivot at (4,10). The open side starts above it at (4,11); one clockwise turn
    // takes it to (5,10), a second to (4,9).
    Location gap;
    bool canFall;
    bool canStepLeft;
    bool canStepRight;
};

TEST_F(RulesAgreementTest, ABoardCellInTheGapOfATurnedUBlocksWhatItTouches) {
    // In the first case the upper arm at (5,11) rests on the cell and (4,10) cannot step right
    // into it, but the way left is free. In the second, (4,10) rests on it and the arms at (3,9)
    // and (5,9) hit it from either side.
    const GapCase cases[] = {
        {"quarter turn, cell under the upper arm", 1, {5, 10}, false, true, false},
        {"half turn, cell between the arms", 2, {4, 9}, false, false, false},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlGame& game = StartLevel({MissonType::Line, 9999}, {MissonType::Score, 99999});
        BoxPool::Pool->DespawnAll();
        for (auto& column : game.Matrix) column.fill(nullptr);
        game.SpawnPiece(PieceType::U, {4, 10});
        for (int i = 0; i < c.turns; ++i) game.Rotate();
        ASSERT_FALSE(game.CheckPieceItseft(c.gap)) << Describe(PieceOf(game));
        // Added only after the turns, so that it can neither block nor push them.
        game.SpawnBox(c.gap, BoxColor::Grey);
        const bot::Board board = BoardOf(game);
        const bot::Piece piece = PieceOf(game);
        // Both sides are held to the written answer, not just to each other, so a mistake they
        // share fails as well.
        EXPECT_EQ(game.CheckDown(), c.canFall);
        EXPECT_EQ(bot::CanFall(board, piece), c.canFall);
        EXPECT_EQ(game.CheckHorizontal(true), c.canStepLeft);
        EXPECT_EQ(bot::CanStep(board, piece, true), c.canStepLeft);
        EXPECT_EQ(game.CheckHorizontal(false), c.canStepRight);
        EXPECT_EQ(bot::CanStep(board, piece, false), c.canStepRight);
    }
}

struct GoalPair {
    Mission first;
    Mission second;
};

TEST_F(RulesAgreementTest, LandingsClearAndCountGoalsAsTheController) {
    // The numbers are small enough for a landing to use a goal up, as one three-row clear does
    // with {x3, 1}. The last pair has the same goal in both slots.
    const std::vector<GoalPair> pairs = {
        {{MissonType::Red, 9}, {MissonType::Grey, 9}},
        {{MissonType::Line, 3}, {MissonType::x2, 2}},
        {{MissonType::Score, 150}, {MissonType::Score, 400}},
        {{MissonType::x3, 1}, {MissonType::x4, 1}},
        {{MissonType::Blue1, 5}, {MissonType::Blue1, 5}},
    };
    std::mt19937 rng(77);
    int clears = 0;
    for (const GoalPair& pair : pairs) {
        ControlGame& game = StartLevel(pair.first, pair.second);
        for (int landing = 0; landing < 60; ++landing) {
            Lay(game, rng, static_cast<PieceType>(landing % kLevelShapes));
            // Landings count these down, so they are reset each time to match the fresh bot::Goals
            // below.
            game.mission1Value = pair.first.number;
            game.mission2Value = pair.second.number;
            // Taken before the drop, yet still right after it, since the falling piece is not part
            // of it.
            bot::Board board = BoardOf(game);
            bot::Piece piece = PieceOf(game);
            // Drop it straight down, as both would.
            while (bot::CanFall(board, piece)) {
                piece = bot::Shifted(piece, 0, -1);
                game.UpdateOldLocation();
                for (ControlBox* cell : game.currentBox) cell->location.y -= 1;
                game.UpdateMatrix();
                game.rotatePivot.y -= 1;
            }
            bot::Goals goals;
            goals.type = {pair.first.type, pair.second.type};
            goals.remaining = {pair.first.number, pair.second.number};
            // Land changes board and goals in place; from here on they are the expected result for
            // the controller.
            const bot::Landing landed = bot::Land(board, piece, goals);
            clears += landed.rows;

            // The score runs on through all landings of a pair, so only the difference belongs to
            // this one.
            const int scoreBefore = game.score;
            float interval = 1;
            game.ScanFullRows();
            EXPECT_EQ(game.RemoveFullRows(interval), landed.rows);
            game.ScoreLanding();
            EXPECT_EQ(game.score - scoreBefore, landed.points);
            EXPECT_EQ(game.mission1Value, goals.remaining[0]) << MissonTypeName(pair.first.type);
            EXPECT_EQ(game.mission2Value, goals.remaining[1]) << MissonTypeName(pair.second.type);
            EXPECT_EQ(game.CheckLost(), landed.lost);
            game.currentBox.clear();  // the landed cells are board cells now
            const bot::Board real = BoardOf(game);
            ASSERT_EQ(real.rows, board.rows) << "landing " << landing;
            ASSERT_EQ(real.colors, board.colors) << "landing " << landing;
        }
    }
    // Counts rows, not landings: a four-row clear adds 4. The five pairs make 300 landings in all,
    // and with hardly any clears the checks above would mostly compare zeros.
    EXPECT_GT(clears, 50) << "too few landings cleared rows to test the count";
}

}  // namespace
