#pragma once
// The bot's board: fixed cells as row bit masks with their colours, and a falling piece that
// steps, turns and falls by the game's own rules (game/rules.h). Cheap to copy, so the search
// can try thousands of placements a piece.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "game/rules.h"
#include "game/types/enums.h"
#include "game/types/location.h"

namespace bot {

inline constexpr uint16_t kFullRow = (1u << kBoardWidth) - 1;
inline constexpr int kMaxPieceCells = rules::kMaxPieceCells;
inline constexpr Location kSpawnPivot = rules::kSpawnPivot;

struct Board {
    std::array<uint16_t, kBoardHeight> rows{};  // bit x set: a fixed cell at column x
    std::array<std::array<BoxColor, kBoardWidth>, kBoardHeight> colors{};  // [y][x]

    // In int throughout: under UBSan's shift checks GCC no longer sees that the bit is not
    // negative and calls a mixed int & unsigned a sign conversion.
    bool Occupied(int x, int y) const { return ((rows[static_cast<size_t>(y)] >> x) & 1) != 0; }
    void Set(int x, int y, BoxColor color);
    void Clear(int x, int y);
    // Rows 0 up to the highest row holding a cell; 0 for an empty board.
    int StackHeight() const;
    // Top of column x: one above its highest cell, 0 when empty.
    int ColumnHeight(int x) const;
};

struct Piece {
    PieceType type = PieceType::None;
    BoxColor color = BoxColor::Space;
    // In the controller's order: a turn's push depends on which cell is blocked first.
    std::array<Location, kMaxPieceCells> cells{};
    int count = 0;
    Location pivot;

    std::span<const Location> Cells() const { return {cells.data(), static_cast<size_t>(count)}; }
    bool Has(Location at) const;
    bool operator==(const Piece& other) const;
};

// The piece as the landing places it at (4, 17); None gives no cells.
Piece Spawned(PieceType type, BoxColor color);

bool CanFall(const Board& board, const Piece& piece);
bool CanStep(const Board& board, const Piece& piece, bool isLeft);
Piece Shifted(const Piece& piece, int dx, int dy);
// A clockwise quarter turn with the one-cell push off an obstacle; nothing when the turn is
// refused or the piece is a Square.
std::optional<Piece> Turned(const Board& board, const Piece& piece);

// The two goals of a level, counted down as the controller counts them.
struct Goals {
    std::array<MissonType, 2> type{MissonType::None, MissonType::None};
    std::array<int, 2> remaining{0, 0};

    // The first goal of that kind with something left absorbs the whole decrease.
    void Decrease(MissonType kind, int value);
    bool Won() const { return remaining[0] == 0 && remaining[1] == 0; }
};

struct Landing {
    int rows = 0;       // rows removed
    bool lost = false;  // a cell is left in row 18
    int points = 0;
};

// Lays the piece down where it is, clears the full rows and counts the goals, in the order of
// the controller's landing.
Landing Land(Board& board, const Piece& piece, Goals& goals);

}  // namespace bot
