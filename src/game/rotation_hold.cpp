// Turning the falling piece (with a one-cell push off an obstacle) and the hold slot.

#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"

void ControlGame::Rotate() {
    Log(PlayInput::Rotate);
    SpawnAudio(rotate);
    const rules::PieceCells piece = FallingCells();
    rules::PieceCells turned;
    if (!rules::Turn(*this, currentType, piece.Cells(), rotatePivot, turned)) return;
    UpdateOldLocation();
    for (size_t i = 0; i < currentBox.size(); ++i) currentBox[i]->location = turned.cells[i];
    UpdateMatrix();
    // Saved in this frame's commit, as a step is: a player who turns and leaves resumes turned.
    UpdatePivotManager();
}

int32_t ControlGame::CheckRotateAndHold(const std::vector<Location>& temp) const {
    // The blocked side as the codes 0 left, 1 right, 2 top, 3 bottom; -1 when it fits.
    const rules::PieceCells piece = FallingCells();
    return static_cast<int32_t>(rules::FirstTurnBlock(*this, piece.Cells(), temp, rotatePivot));
}

// Trades with the next piece, never the falling one. With an empty slot, a next piece of type 3
// goes into hold and a new next is drawn; if that is type 1, a second call leaves 1 held and 3
// next.
void ControlGame::Hold() {
    Log(PlayInput::Hold);
    if (holdType == -1) {
        holdType = static_cast<int32_t>(nextType);
        holdColor = nextColor;
        ChangeNextPiece();
    } else {
        const int32_t type = holdType;
        holdType = static_cast<int32_t>(nextType);
        nextType = static_cast<PieceType>(type);
        std::swap(nextColor, holdColor);
    }
    Display().SpawnPiece(nextType, nextColor, Location(0, 0), true);
    Display().SpawnPiece(static_cast<PieceType>(holdType), holdColor, Location(0, 0), false);
    UpdateHoldManager();
    UpdateNextCurrentManager();
}

void ControlGame::UpdateHoldManager() {
    GameManager* store = SavedGame();
    // Without a saved game the held piece lives only in this controller.
    if (!store) return;
    store->holdPiece = holdType;
    store->SetHoldPiece();
    store->holdColor = holdColor;
    store->SetHoldColor();
}
