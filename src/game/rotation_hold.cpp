// Turning the falling piece (with a one-cell push off an obstacle) and the hold slot.

#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "ui/ui_ingame.h"

namespace {
constexpr int kFits = -1;
constexpr int kBlockedLeft = 0;
constexpr int kBlockedRight = 1;
constexpr int kBlockedTop = 2;
constexpr int kBlockedBottom = 3;

// The push that answers each blocked side; the bottom has none.
Location PushFor(int code) {
    switch (code) {
        case kBlockedLeft:
            return {1, 0};
        case kBlockedRight:
            return {-1, 0};
        case kBlockedTop:
            return {0, -1};
        default:
            return {0, 0};
    }
}
}  // namespace

void ControlGame::Rotate() {
    SpawnAudio(rotate);
    if (currentType == PieceType::Square) return;
    std::vector<Location> candidates;
    candidates.reserve(currentBox.size());
    const Location p = rotatePivot;
    for (const ControlBox* cell : currentBox) {
        // Rows grow upward, so this is a clockwise quarter turn on screen.
        candidates.emplace_back(p.x + (cell->location.y - p.y), p.y - (cell->location.x - p.x));
    }
    int code = CheckRotateAndHold(candidates);
    if (code != kFits) {
        if (code == kBlockedBottom) return;
        const Location push = PushFor(code);
        for (Location& c : candidates) c = Location(c.x + push.x, c.y + push.y);
        // Only one push is ever tried; the pivot stays where it was.
        code = CheckRotateAndHold(candidates);
        if (code != kFits) return;
    }
    UpdateOldLocation();
    for (size_t i = 0; i < currentBox.size(); ++i) currentBox[i]->location = candidates[i];
    UpdateMatrix();
}

int32_t ControlGame::CheckRotateAndHold(const std::vector<Location>& temp) const {
    const Location p = rotatePivot;
    for (const Location& c : temp) {
        if (c.x < 0) return kBlockedLeft;
        if (c.x > kBoardWidth - 1) return kBlockedRight;
        if (c.y > kBoardHeight - 1) return kBlockedTop;
        if (c.y < 0) return kBlockedBottom;
        if (Matrix[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)] && !CheckPieceItseft(c)) {
            if (c.x < p.x) return kBlockedLeft;
            if (c.x > p.x) return kBlockedRight;
            if (c.y > p.y) return kBlockedTop;
            return kBlockedBottom;
        }
    }
    return kFits;
}

void ControlGame::Hold() {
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
    if (UIIngame::instance) {
        UIIngame::instance->SpawnPiece(nextType, Location(0, 0), true);
        UIIngame::instance->SpawnPiece(static_cast<PieceType>(holdType), Location(0, 0), false);
    }
    UpdateHoldManager();
    UpdateNextCurrentManager();
}

void ControlGame::UpdateHoldManager() {
    GameManager* store = SavedGame();
    if (!store) return;
    store->holdPiece = holdType;
    store->SetHoldPiece();
    store->holdColor = holdColor;
    store->SetHoldColor();
}
