#pragma once
// The one table of piece shapes: the board and both previews read it.

#include <array>
#include <optional>
#include <span>

#include "game/types/enums.h"
#include "game/types/location.h"

struct CellOffset {
    int dx;
    int dy;  // +1 is the row above
};

struct ShapeInfo {
    std::array<CellOffset, 6> cells;
    int cellCount;
    CellOffset rotationPivot;
    // How the preview shifts the piece to centre it: half a cell left, and for the pieces that
    // sit one row high on the board, half a cell up as well.
    bool previewShiftLeft;
    bool previewShiftUp;

    std::span<const CellOffset> Cells() const {
        return {cells.data(), static_cast<size_t>(cellCount)};
    }
};

// Shape of `type`, or null for None and anything outside 0..15.
const ShapeInfo* Shape(PieceType type);
const ShapeInfo* Shape(int32_t type);

// The shape whose cells, in some quarter turn and anywhere on the board, lie exactly at `cells`
// (in any order); empty when no shape of the table does.
std::optional<PieceType> ShapeOfCells(std::span<const Location> cells);

// The preview draws I, Two and Three on the pivot's row rather than one above it.
CellOffset PreviewOffset(PieceType type, CellOffset boardOffset);
