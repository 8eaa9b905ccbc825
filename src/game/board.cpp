// Entering moves of the falling piece into the board, and the tests for a move.
// The piece's own cells sit in Matrix beside the fixed ones; the rules never let a piece block
// itself.

#include "game/control_game.h"

void ControlGame::UpdateOldLocation() {
    oldLocation.clear();
    for (const ControlBox* cell : currentBox)
        oldLocation.emplace_back(cell->location.x, cell->location.y);
}

void ControlGame::UpdateMatrix() {
    // Every old position is emptied before any new one is filled, so a position the piece covers
    // before and after the move keeps the piece's cell.
    for (const Location& old : oldLocation) Cell(old) = nullptr;
    for (ControlBox* cell : currentBox) {
        const Location& at = cell->location;
        Cell(at) = cell;
        const engine::Vec2 p = PosOfBox(at);
        cell->Object().GetTransform().SetPosition({p.x, p.y, 0});
    }
}

rules::PieceCells ControlGame::FallingCells() const {
    rules::PieceCells cells;
    for (const ControlBox* cell : currentBox) {
        if (cells.count == rules::kMaxPieceCells) break;
        cells.Add(cell->location);
    }
    return cells;
}

bool ControlGame::CheckDown() const {
    const rules::PieceCells piece = FallingCells();
    return rules::CanFall(*this, piece.Cells());
}

bool ControlGame::BoxMustCheckDown(Location loc) const {
    return !CheckPieceItseft(Location(loc.x, loc.y - 1));
}

bool ControlGame::CheckHorizontal(bool isLeft) const {
    const rules::PieceCells piece = FallingCells();
    return rules::CanStep(*this, piece.Cells(), isLeft);
}

bool ControlGame::BoxMustCheckHorizontal(Location loc, bool isLeft) const {
    return !CheckPieceItseft(Location(isLeft ? loc.x - 1 : loc.x + 1, loc.y));
}

bool ControlGame::CheckPieceItseft(Location loc) const {
    for (const ControlBox* cell : currentBox) {
        if (cell->location == loc) return true;
    }
    return false;
}

int ControlGame::LandingDrop() const {
    const rules::PieceCells piece = FallingCells();
    return rules::DropDistance(*this, piece.Cells());
}
