#include "game/shape_table.h"

namespace {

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

CellOffset PreviewOffset(PieceType type, CellOffset boardOffset) {
    switch (type) {
        case PieceType::I:
        case PieceType::Two:
        case PieceType::Three:
            return {boardOffset.dx, boardOffset.dy - 1};
        default:
            return boardOffset;
    }
}
