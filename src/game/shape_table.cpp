/*
 * Holds each piece's cells as offsets from its placement pivot and looks them up in both
 * directions. Going forward, a type's number indexes the table, so the entries must stay in the
 * order of the PieceType values. Going back, board cells are matched by shifting them and each
 * turned shape to a common corner and comparing the sorted lists.
 */
#include "game/shape_table.h"

#include <algorithm>
#include <vector>

namespace {

// Slots past cellCount are filled with {0, 0}, which looks like a real cell, so read the offsets
// through Cells().
constexpr std::array<ShapeInfo, kPieceTypeCount> kShapes{{
    // I
    {{{{-1, 1}, {0, 1}, {1, 1}, {2, 1}}}, 4, {0, 1}, true, true},
    // L
    {{{{1, 1}, {-1, 0}, {0, 0}, {1, 0}}}, 4, {0, 0}, false, false},
    // L2
    {{{{-1, 1}, {-1, 0}, {0, 0}, {1, 0}}}, 4, {0, 0}, false, false},
    // Z
    {{{{-1, 1}, {0, 1}, {0, 0}, {1, 0}}}, 4, {0, 0}, false, false},
    // Z2
    {{{{0, 1}, {1, 1}, {-1, 0}, {0, 0}}}, 4, {0, 0}, false, false},
    // Square
    {{{{0, 1}, {1, 1}, {0, 0}, {1, 0}}}, 4, {0, 0}, true, false},
    // Nail
    {{{{0, 1}, {-1, 0}, {0, 0}, {1, 0}}}, 4, {0, 0}, false, false},
    // Plus
    {{{{0, 1}, {-1, 0}, {0, 0}, {1, 0}, {0, -1}}}, 5, {0, 0}, false, false},
    // U
    {{{{-1, 1}, {-1, 0}, {0, 0}, {1, 0}, {1, 1}}}, 5, {0, 0}, false, false},
    // TwoThree
    {{{{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}}}, 6, {0, 0}, false, false},
    // Two
    {{{{0, 1}, {1, 1}}}, 2, {0, 1}, true, true},
    // Three
    {{{{-1, 1}, {0, 1}, {1, 1}}}, 3, {0, 1}, false, false},
    // BigZ
    {{{{-1, 1}, {0, 1}, {0, 0}, {0, -1}, {1, -1}}}, 5, {0, 0}, false, false},
    // BigZ2
    {{{{0, 1}, {1, 1}, {0, 0}, {-1, -1}, {0, -1}}}, 5, {0, 0}, false, false},
    // SmallL
    {{{{0, 1}, {0, 0}, {1, 0}}}, 3, {0, 0}, true, false},
    // Note
    {{{{0, 1}}}, 1, {0, 1}, false, false},
}};

}  // namespace

const ShapeInfo* Shape(int32_t type) {
    return IsPieceType(type) ? &kShapes[static_cast<size_t>(type)] : nullptr;
}

const ShapeInfo* Shape(PieceType type) {
    return Shape(static_cast<int32_t>(type));
}

namespace {
// The cells moved so the lowest and leftmost sit at 0, in one order.
std::vector<Location> Normalised(std::vector<Location> cells) {
    if (cells.empty()) return cells;
    int minX = cells.front().x;
    int minY = cells.front().y;
    for (const Location& c : cells) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
    }
    for (Location& c : cells) c = Location(c.x - minX, c.y - minY);
    // The comparison in ShapeOfCells goes element by element, so both lists need the same order
    // whatever order the cells came in.
    std::sort(cells.begin(), cells.end(),
              [](Location a, Location b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return cells;
}
}  // namespace

std::optional<PieceType> ShapeOfCells(std::span<const Location> cells) {
    // Saved coordinates may be anything; beyond the board no shape fits anyway.
    for (const Location& c : cells) {
        // The bounds also keep the subtractions in Normalised from overflowing.
        if (c.x < 0 || c.x >= kBoardWidth || c.y < 0 || c.y >= kBoardHeight) return std::nullopt;
    }
    const std::vector<Location> wanted = Normalised({cells.begin(), cells.end()});
    for (int32_t type = 0; type < kPieceTypeCount; ++type) {
        const ShapeInfo& shape = kShapes[static_cast<size_t>(type)];
        // Empty input ends here too, since every shape has at least one cell.
        if (static_cast<size_t>(shape.cellCount) != wanted.size()) continue;
        std::vector<Location> turned;
        for (const CellOffset& c : shape.Cells()) turned.emplace_back(c.dx, c.dy);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Normalised works on a copy, so the turns build on the raw offsets. Two, (0,1) (1,1),
            // turns to (1,0) (1,-1), which normalises to the upright pair (0,0) (0,1). Mirror
            // images are not tried, so L and L2 stay distinct.
            if (Normalised(turned) == wanted) return static_cast<PieceType>(type);
            for (Location& c : turned) c = Location(c.y, -c.x);
        }
    }
    return std::nullopt;
}

CellOffset PreviewOffset(PieceType type, CellOffset boardOffset) {
    switch (type) {
        case PieceType::I:
        case PieceType::Two:
        case PieceType::Three:
            // These three have all their cells at dy 1, so this brings them to 0.
            return {boardOffset.dx, boardOffset.dy - 1};
        default:
            return boardOffset;
    }
}
