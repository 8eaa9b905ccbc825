#pragma once
// The play rules as plain functions: what a piece may do on a board, what a landing clears and
// what it is worth. The controller, the level bot and the level lint all ask these, so a rule
// is written once and the three cannot drift apart.
//
// A board is anything with `Occupied(x, y)`. It may hold the piece's own cells (the
// controller's board does) or not (the bot's does not): a piece never blocks itself, so the
// answers are the same either way.

#include <array>
#include <concepts>
#include <cstdint>
#include <span>

#include "game/types/enums.h"
#include "game/types/location.h"

namespace rules {

template <class B>
concept Board = requires(const B& board, int x, int y) {
    { board.Occupied(x, y) } -> std::convertible_to<bool>;
};

inline constexpr int kMaxPieceCells = 6;
// Where every new piece is placed (its placement pivot).
inline constexpr Location kSpawnPivot{4, 17};
inline constexpr int kRowPoints = 100;
inline constexpr int kLandingPoints = 8;

// Scores and counts stop at the largest 32-bit value instead of wrapping to a negative one that
// would then be saved.
constexpr int32_t SaturatingAdd(int32_t total, int32_t add) {
    const int64_t sum = int64_t{total} + int64_t{add};
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
// Classic falls faster by one step at every tenth row, ten times at most.
inline constexpr float kSpeedStep = 0.04f;
inline constexpr int kRowsPerSpeedStep = 10;
inline constexpr int kLastSpeedStepRow = 109;
// A revival clears the upper ten rows.
inline constexpr int kRevivalFirstRow = 9;

constexpr bool OnBoard(Location at) {
    return at.x >= 0 && at.x < kBoardWidth && at.y >= 0 && at.y < kBoardHeight;
}

constexpr bool Contains(std::span<const Location> cells, Location at) {
    for (const Location& c : cells) {
        if (c == at) return true;
    }
    return false;
}

// The square beside `at` holds a cell that is not the piece's own.
template <Board B>
bool Blocks(const B& board, std::span<const Location> piece, Location at) {
    return !Contains(piece, at) && board.Occupied(at.x, at.y);
}

// Every cell looks below itself, not just the lowest of its column: a turned U has a gap in a
// column, and a board cell in that gap must stop the fall rather than be overwritten.
template <Board B>
bool CanFall(const B& board, std::span<const Location> piece) {
    for (const Location& c : piece) {
        if (c.y < 1 || Blocks(board, piece, Location(c.x, c.y - 1))) return false;
    }
    return true;
}

// A board seen without the piece's own squares: once the piece has moved they are free.
template <Board B>
struct WithoutPiece {
    const B& board;
    std::span<const Location> piece;
    bool Occupied(int x, int y) const { return !Contains(piece, {x, y}) && board.Occupied(x, y); }
};

// How many rows the piece could fall straight down now: the fall rule asked row after row.
template <Board B>
int DropDistance(const B& board, std::span<const Location> piece) {
    if (piece.empty() || piece.size() > static_cast<size_t>(kMaxPieceCells)) return 0;
    const WithoutPiece<B> rest{board, piece};
    std::array<Location, kMaxPieceCells> at{};
    const std::span<Location> lowered(at.data(), piece.size());
    for (size_t i = 0; i < piece.size(); ++i) lowered[i] = piece[i];
    int rows = 0;
    while (CanFall(rest, std::span<const Location>(lowered))) {
        for (Location& c : lowered) c.y -= 1;
        ++rows;
    }
    return rows;
}

// As for the fall, every cell looks beside itself, so a board cell between a U's arms blocks.
template <Board B>
bool CanStep(const B& board, std::span<const Location> piece, bool isLeft) {
    const int dx = isLeft ? -1 : 1;
    for (const Location& c : piece) {
        if ((isLeft && c.x == 0) || (!isLeft && c.x == kBoardWidth - 1)) return false;
        if (Blocks(board, piece, Location(c.x + dx, c.y))) return false;
    }
    return true;
}

// Which side a turned cell first runs into, in the piece's cell order; a turn's push answers it.
// The values are the controller's codes.
enum class TurnBlock : int32_t { None = -1, Left = 0, Right = 1, Top = 2, Bottom = 3 };

template <Board B>
TurnBlock FirstTurnBlock(const B& board, std::span<const Location> piece,
                         std::span<const Location> turned, Location pivot) {
    for (const Location& c : turned) {
        if (c.x < 0) return TurnBlock::Left;
        if (c.x > kBoardWidth - 1) return TurnBlock::Right;
        if (c.y > kBoardHeight - 1) return TurnBlock::Top;
        if (c.y < 0) return TurnBlock::Bottom;
        if (Blocks(board, piece, c)) {
            if (c.x < pivot.x) return TurnBlock::Left;
            if (c.x > pivot.x) return TurnBlock::Right;
            if (c.y > pivot.y) return TurnBlock::Top;
            return TurnBlock::Bottom;
        }
    }
    return TurnBlock::None;
}

// A piece's cells by value, in the piece's own order (a turn's push depends on which cell is
// blocked first).
struct PieceCells {
    std::array<Location, kMaxPieceCells> cells{};
    int count = 0;

    std::span<const Location> Cells() const { return {cells.data(), static_cast<size_t>(count)}; }
    void Add(Location at) { cells[static_cast<size_t>(count++)] = at; }
};

// Rows grow upward, so this is a clockwise quarter turn on screen.
constexpr Location QuarterTurn(Location cell, Location pivot) {
    return {pivot.x + (cell.y - pivot.y), pivot.y - (cell.x - pivot.x)};
}

// A quarter turn about the pivot with one push off whatever blocks it (none off the floor);
// false when the turn is refused. A Square never turns, and the pivot never moves.
template <Board B>
bool Turn(const B& board, PieceType type, std::span<const Location> piece, Location pivot,
          PieceCells& out) {
    if (type == PieceType::Square || piece.empty() || piece.size() > kMaxPieceCells) return false;
    out.count = static_cast<int>(piece.size());
    for (size_t i = 0; i < piece.size(); ++i) out.cells[i] = QuarterTurn(piece[i], pivot);
    Location push;
    switch (FirstTurnBlock(board, piece, out.Cells(), pivot)) {
        case TurnBlock::None:
            return true;
        case TurnBlock::Left:
            push = {1, 0};
            break;
        case TurnBlock::Right:
            push = {-1, 0};
            break;
        case TurnBlock::Top:
            push = {0, -1};
            break;
        case TurnBlock::Bottom:
            return false;
    }
    for (size_t i = 0; i < piece.size(); ++i) {
        out.cells[i] = Location(out.cells[i].x + push.x, out.cells[i].y + push.y);
    }
    return FirstTurnBlock(board, piece, out.Cells(), pivot) == TurnBlock::None;
}

template <Board B>
bool RowFull(const B& board, int y) {
    for (int x = 0; x < kBoardWidth; ++x) {
        if (!board.Occupied(x, y)) return false;
    }
    return true;
}

// A cell left in the top row after a landing loses the game.
template <Board B>
bool TopRowHeld(const B& board) {
    for (int x = 0; x < kBoardWidth; ++x) {
        if (board.Occupied(x, kBoardHeight - 1)) return true;
    }
    return false;
}

// The goal that a clear of that many rows at once counts toward: x2, x3, x4 or None.
constexpr MissonType ClearGoal(int rowsAtOnce) {
    switch (rowsAtOnce) {
        case 2:
            return MissonType::x2;
        case 3:
            return MissonType::x3;
        case 4:
            return MissonType::x4;
        default:
            return MissonType::None;
    }
}

// The goal that clearing a cell of this colour counts toward; None for an empty cell.
constexpr MissonType ColorGoal(BoxColor color) {
    if (color == BoxColor::Space) return MissonType::None;
    return static_cast<MissonType>(static_cast<int32_t>(color) + 10);
}

// Whether the `line`-th row cleared in a Classic game makes it fall one step faster.
constexpr bool SpeedStepAt(int line) {
    return line % kRowsPerSpeedStep == 0 && line <= kLastSpeedStepRow;
}

// How many speed steps a Classic game has taken once `lines` rows are cleared.
constexpr int SpeedStepsTaken(int lines) {
    return (lines < kLastSpeedStepRow ? lines : kLastSpeedStepRow) / kRowsPerSpeedStep;
}

// The speed a game shows: 1 at the `slowest` fall interval, one more for each speed step
// shorter, the nearest whole number with halves to even, kept inside int range.
int32_t SpeedNumber(float slowest, float interval);

// The first goal of that kind with something left absorbs the whole decrease; nothing spills
// over to the other.
constexpr void DecreaseGoal(const std::array<MissonType, 2>& type, std::array<int, 2>& remaining,
                            MissonType kind, int value) {
    if (kind == MissonType::None) return;
    for (size_t i = 0; i < 2; ++i) {
        if (type[i] == kind && remaining[i] >= 1) {
            remaining[i] = remaining[i] > value ? remaining[i] - value : 0;
            return;
        }
    }
}

// The squares the sixteen shapes cover when they are placed: a cell there is replaced by the
// first piece.
struct Area {
    int firstColumn;
    int lastColumn;
    int firstRow;
    int lastRow;

    constexpr bool Holds(Location at) const {
        return at.x >= firstColumn && at.x <= lastColumn && at.y >= firstRow && at.y <= lastRow;
    }
};
Area SpawnArea();

}  // namespace rules
