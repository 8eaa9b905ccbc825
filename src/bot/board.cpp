/*
 * Keeps each row's bit mask and its colours in step, and moves falling pieces over them by value.
 * A piece begins in Spawned, is tested and moved with CanFall, CanStep, Shifted and Turned, and
 * ends in Land, which writes it to the board, counts the goals and closes up the full rows.
 * Questions of movement go to the rules functions. Shifted and Turned return copies, while Land
 * changes the board and goals passed to it.
 */
#include "bot/board.h"

#include "game/shape_table.h"

namespace bot {

// No range check: x and y must lie on the board, which is why Land asks OnBoard first.
void Board::Set(int x, int y, BoxColor color) {
    rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(1u << x);
    colors[static_cast<size_t>(y)][static_cast<size_t>(x)] = color;
}

void Board::Clear(int x, int y) {
    rows[static_cast<size_t>(y)] &= static_cast<uint16_t>(~(1u << x));
    colors[static_cast<size_t>(y)][static_cast<size_t>(x)] = BoxColor::Space;
}

int Board::StackHeight() const {
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        if (rows[static_cast<size_t>(y)]) return y + 1;
    }
    return 0;
}

// Scanned from the top, so holes go unseen: a lone cell in row 5 gives 6 even with rows 0 to 4
// empty.
int Board::ColumnHeight(int x) const {
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        if (Occupied(x, y)) return y + 1;
    }
    return 0;
}

bool Piece::Has(Location at) const {
    for (const Location& c : Cells()) {
        if (c == at) return true;
    }
    return false;
}

// Colour is left out, and cells are compared in order, so the same squares listed differently are
// not equal.
bool Piece::operator==(const Piece& other) const {
    if (type != other.type || count != other.count || pivot != other.pivot) return false;
    for (int i = 0; i < count; ++i) {
        if (cells[static_cast<size_t>(i)] != other.cells[static_cast<size_t>(i)]) return false;
    }
    return true;
}

Piece Spawned(PieceType type, BoxColor color) {
    Piece piece;
    piece.type = type;
    piece.color = color;
    const ShapeInfo* shape = Shape(type);
    if (!shape) return piece;
    for (const CellOffset& o : shape->Cells()) {
        piece.cells[static_cast<size_t>(piece.count++)] =
            Location(kSpawnPivot.x + o.dx, kSpawnPivot.y + o.dy);
    }
    piece.pivot =
        Location(kSpawnPivot.x + shape->rotationPivot.dx, kSpawnPivot.y + shape->rotationPivot.dy);
    return piece;
}

bool CanFall(const Board& board, const Piece& piece) {
    return rules::CanFall(board, piece.Cells());
}

bool CanStep(const Board& board, const Piece& piece, bool isLeft) {
    return rules::CanStep(board, piece.Cells(), isLeft);
}

Piece Shifted(const Piece& piece, int dx, int dy) {
    Piece moved = piece;
    for (int i = 0; i < moved.count; ++i) {
        moved.cells[static_cast<size_t>(i)].x += dx;
        moved.cells[static_cast<size_t>(i)].y += dy;
    }
    moved.pivot.x += dx;
    moved.pivot.y += dy;
    return moved;
}

// Only the cells are replaced; the pivot, colour and count come over from the piece given.
std::optional<Piece> Turned(const Board& board, const Piece& piece) {
    rules::PieceCells to;
    if (!rules::Turn(board, piece.type, piece.Cells(), piece.pivot, to)) return std::nullopt;
    Piece turned = piece;
    turned.cells = to.cells;
    return turned;
}

void Goals::Decrease(MissonType kind, int value) {
    rules::DecreaseGoal(type, remaining, kind, value);
}

Landing Land(Board& board, const Piece& piece, Goals& goals) {
    for (const Location& c : piece.Cells()) {
        if (rules::OnBoard(c)) board.Set(c.x, c.y, piece.color);
    }
    Landing landing;
    std::array<bool, kBoardHeight> full{};
    // Goals are counted before any row moves, while the colours still stand at their old row
    // numbers.
    for (int r = 0; r < kBoardHeight; ++r) {
        if (!rules::RowFull(board, r)) continue;
        full[static_cast<size_t>(r)] = true;
        for (int x = 0; x < kBoardWidth; ++x) {
            goals.Decrease(
                rules::ColorGoal(board.colors[static_cast<size_t>(r)][static_cast<size_t>(x)]), 1);
        }
        goals.Decrease(MissonType::Line, 1);
        goals.Decrease(MissonType::Score, rules::kRowPoints);
    }
    // Rows drop whole, so removing every full row at once is the controller's one-by-one drop.
    int to = 0;
    // With rows 0 and 2 full, row 1 goes to 0, row 3 to 1 and so on. `to` never passes `r`, so no
    // row is overwritten before it is read; the top two are emptied afterwards.
    for (int r = 0; r < kBoardHeight; ++r) {
        if (full[static_cast<size_t>(r)]) {
            ++landing.rows;
            continue;
        }
        if (to != r) {
            board.rows[static_cast<size_t>(to)] = board.rows[static_cast<size_t>(r)];
            board.colors[static_cast<size_t>(to)] = board.colors[static_cast<size_t>(r)];
        }
        ++to;
    }
    for (; to < kBoardHeight; ++to) {
        board.rows[static_cast<size_t>(to)] = 0;
        board.colors[static_cast<size_t>(to)].fill(BoxColor::Space);
    }
    goals.Decrease(rules::ClearGoal(landing.rows), 1);
    landing.points = rules::kRowPoints * landing.rows;
    if (piece.count > 0) {
        landing.points += rules::kLandingPoints;
        goals.Decrease(MissonType::Score, rules::kLandingPoints);
    }
    // Asked after the rows have dropped, so a cell that was in the top row may have left it.
    landing.lost = rules::TopRowHeld(board);
    return landing;
}

}  // namespace bot
