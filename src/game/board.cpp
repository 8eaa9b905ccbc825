// Entering moves of the falling piece into the board, and the tests for a move.
// The piece's own cells sit in Matrix beside the fixed ones, so each test looks only at the
// neighbours that cannot belong to the piece.

#include "game/control_game.h"

void ControlGame::UpdateOldLocation() {
    oldLocation.clear();
    for (const ControlBox* cell : currentBox)
        oldLocation.emplace_back(cell->location.x, cell->location.y);
}

void ControlGame::UpdateMatrix() {
    // Every old position is emptied before any new one is filled, so a position the piece covers
    // before and after the move keeps the piece's cell.
    for (const Location& old : oldLocation) {
        Matrix[static_cast<size_t>(old.x)][static_cast<size_t>(old.y)] = nullptr;
    }
    for (ControlBox* cell : currentBox) {
        const Location& at = cell->location;
        Matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)] = cell;
        const engine::Vec2 p = PosOfBox(at);
        cell->Object().GetTransform().SetPosition({p.x, p.y, 0});
    }
}

bool ControlGame::CheckDown() const {
    for (const ControlBox* cell : currentBox) {
        const Location& at = cell->location;
        if (at.y < 1) return false;
        if (BoxMustCheckDown(at) &&
            Matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y - 1)] != nullptr) {
            return false;
        }
    }
    return true;
}

bool ControlGame::BoxMustCheckDown(Location loc) const {
    // Every cell whose square below is not the piece's own looks at it. For pieces without a
    // gap in a column that is just the lowest cell of each column; a turned U has such a gap,
    // and a board cell in it must block the fall rather than be overwritten.
    return !CheckPieceItseft(Location(loc.x, loc.y - 1));
}

bool ControlGame::CheckHorizontal(bool isLeft) const {
    for (const ControlBox* cell : currentBox) {
        const Location& at = cell->location;
        if ((isLeft && at.x == 0) || (!isLeft && at.x == kBoardWidth - 1)) return false;
        if (!BoxMustCheckHorizontal(at, isLeft)) continue;
        const int nx = at.x - sign;
        // `sign` is the caller's to set; a stale one must not read beside the board.
        if (nx < 0 || nx >= kBoardWidth) return false;
        if (Matrix[static_cast<size_t>(nx)][static_cast<size_t>(at.y)] != nullptr) return false;
    }
    return true;
}

bool ControlGame::BoxMustCheckHorizontal(Location loc, bool isLeft) const {
    // As for the fall: every cell whose neighbour on that side is not the piece's own, so a
    // board cell between a U's arms blocks the step.
    return !CheckPieceItseft(Location(isLeft ? loc.x - 1 : loc.x + 1, loc.y));
}

bool ControlGame::CheckPieceItseft(Location loc) const {
    for (const ControlBox* cell : currentBox) {
        if (cell->location == loc) return true;
    }
    return false;
}
