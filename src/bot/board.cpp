#include "bot/board.h"

#include "game/shape_table.h"

namespace bot {

namespace {

constexpr int kRowPoints = 100;
constexpr int kLandingPoints = 8;

bool OnBoard(Location at) {
    return at.x >= 0 && at.x < kBoardWidth && at.y >= 0 && at.y < kBoardHeight;
}

// The blocked-side codes of the controller's turn test, and the push each one answers.
enum class Blocked { None, Left, Right, Top, Bottom };

Blocked TurnBlock(const Board& board, const Piece& piece, const std::array<Location, 6>& to) {
    const Location p = piece.pivot;
    for (int i = 0; i < piece.count; ++i) {
        const Location c = to[static_cast<size_t>(i)];
        if (c.x < 0) return Blocked::Left;
        if (c.x > kBoardWidth - 1) return Blocked::Right;
        if (c.y > kBoardHeight - 1) return Blocked::Top;
        if (c.y < 0) return Blocked::Bottom;
        // The piece's own cells never block; the board holds only the others.
        if (board.Occupied(c.x, c.y)) {
            if (c.x < p.x) return Blocked::Left;
            if (c.x > p.x) return Blocked::Right;
            if (c.y > p.y) return Blocked::Top;
            return Blocked::Bottom;
        }
    }
    return Blocked::None;
}

MissonType ColorKind(BoxColor color) {
    return static_cast<MissonType>(static_cast<int32_t>(color) + 10);
}

}  // namespace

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
    for (const Location& c : piece.Cells()) {
        if (c.y < 1) return false;
        bool lowest = true;
        for (const Location& o : piece.Cells()) {
            if (o.x == c.x && o.y < c.y) lowest = false;
        }
        if (lowest && board.Occupied(c.x, c.y - 1)) return false;
    }
    return true;
}

bool CanStep(const Board& board, const Piece& piece, bool isLeft) {
    const int dx = isLeft ? -1 : 1;
    for (const Location& c : piece.Cells()) {
        if ((isLeft && c.x == 0) || (!isLeft && c.x == kBoardWidth - 1)) return false;
        bool leading = true;
        for (const Location& o : piece.Cells()) {
            if (o.y == c.y && (isLeft ? o.x < c.x : o.x > c.x)) leading = false;
        }
        if (leading && board.Occupied(c.x + dx, c.y)) return false;
    }
    return true;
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

std::optional<Piece> Turned(const Board& board, const Piece& piece) {
    if (piece.type == PieceType::Square || piece.count == 0) return std::nullopt;
    std::array<Location, 6> to{};
    const Location p = piece.pivot;
    for (int i = 0; i < piece.count; ++i) {
        const Location c = piece.cells[static_cast<size_t>(i)];
        to[static_cast<size_t>(i)] = Location(p.x + (c.y - p.y), p.y - (c.x - p.x));
    }
    Blocked blocked = TurnBlock(board, piece, to);
    if (blocked != Blocked::None) {
        Location push;
        switch (blocked) {
            case Blocked::Left:
                push = {1, 0};
                break;
            case Blocked::Right:
                push = {-1, 0};
                break;
            case Blocked::Top:
                push = {0, -1};
                break;
            default:
                return std::nullopt;
        }
        for (int i = 0; i < piece.count; ++i) {
            to[static_cast<size_t>(i)].x += push.x;
            to[static_cast<size_t>(i)].y += push.y;
        }
        // One push only, and the pivot stays where it was.
        if (TurnBlock(board, piece, to) != Blocked::None) return std::nullopt;
    }
    Piece turned = piece;
    for (int i = 0; i < piece.count; ++i)
        turned.cells[static_cast<size_t>(i)] = to[static_cast<size_t>(i)];
    return turned;
}

void Goals::Decrease(MissonType kind, int value) {
    for (size_t i = 0; i < 2; ++i) {
        if (type[i] == kind && remaining[i] >= 1) {
            remaining[i] = remaining[i] > value ? remaining[i] - value : 0;
            return;
        }
    }
}

Landing Land(Board& board, const Piece& piece, Goals& goals) {
    for (const Location& c : piece.Cells()) {
        if (OnBoard(c)) board.Set(c.x, c.y, piece.color);
    }
    Landing landing;
    std::array<bool, kBoardHeight> full{};
    for (int r = 0; r < kBoardHeight; ++r) {
        if (board.rows[static_cast<size_t>(r)] != kFullRow) continue;
        full[static_cast<size_t>(r)] = true;
        for (int x = 0; x < kBoardWidth; ++x) {
            const BoxColor color = board.colors[static_cast<size_t>(r)][static_cast<size_t>(x)];
            if (color != BoxColor::Space) goals.Decrease(ColorKind(color), 1);
        }
        goals.Decrease(MissonType::Line, 1);
        goals.Decrease(MissonType::Score, kRowPoints);
    }
    // Rows drop whole, so removing every full row at once is the controller's one-by-one drop.
    int to = 0;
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
    switch (landing.rows) {
        case 2:
            goals.Decrease(MissonType::x2, 1);
            break;
        case 3:
            goals.Decrease(MissonType::x3, 1);
            break;
        case 4:
            goals.Decrease(MissonType::x4, 1);
            break;
        default:
            break;
    }
    landing.points = kRowPoints * landing.rows;
    if (piece.count > 0) {
        landing.points += kLandingPoints;
        goals.Decrease(MissonType::Score, kLandingPoints);
    }
    landing.lost = board.rows[kBoardHeight - 1] != 0;
    return landing;
}

}  // namespace bot
