// Copying the game in progress into the saved game of Classic and HardMode.

#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"

GameManager* ControlGame::SavedGame() const {
    switch (gameMode) {
        case GameMode::Classic:
            // The day's challenge is never resumed and keeps its score apart.
            return daily ? nullptr : ClassicManager::instance;
        case GameMode::HardMode:
            return HardModeManager::instance;
        case GameMode::Level:
            return nullptr;
    }
    return nullptr;
}

void ControlGame::UpdateScoreManager() {
    if (InDailyAttempt()) DailyManager::instance->StandsAt(score);
    GameManager* s = SavedGame();
    if (!s) return;
    s->score = score;
    s->SetScore();
}

int32_t ControlGame::StoredBest() const {
    if (const GameManager* s = SavedGame()) return s->GetBest();
    if (daily && gameMode == GameMode::Classic && DailyManager::instance) {
        return DailyManager::instance->Best();
    }
    return best;
}

void ControlGame::UpdateBestManager() {
    GameManager* s = SavedGame();
    if (!s || score <= s->GetBest()) return;
    s->best = score;
    s->SetBest();
}

// The falling piece, its pivot and the board under it are saved together: a sideways step or a
// hold is committed at the end of its frame, and a game resumed from that commit must find the
// piece where its pivot and the board say it is.
void ControlGame::UpdatePivotManager() {
    GameManager* s = SavedGame();
    if (!s) return;
    s->rotatePivot = rotatePivot;
    s->SetRotatePivot();
    UpdateMatrixManager();
    UpdateCurrentPieceManager(*s);
}

// The field mirrors the saved lists, so a piece that has not moved since it was saved (the end
// of every fall step saves it again with the next piece) needs no new texts.
void ControlGame::UpdateCurrentPieceManager(GameManager& s) {
    bool same = s.currentPiece.size() == currentBox.size();
    for (size_t i = 0; same && i < currentBox.size(); ++i)
        same = s.currentPiece[i] == currentBox[i]->location;
    if (same) return;
    s.currentPiece.clear();
    for (const ControlBox* cell : currentBox) s.currentPiece.push_back(cell->location);
    s.SetCurrentPiece();
}

void ControlGame::UpdateMatrixManager() {
    GameManager* s = SavedGame();
    if (!s) return;
    // Same shape as the board, whatever was loaded.
    bool changed = s->matrix.size() != static_cast<size_t>(kBoardWidth);
    s->matrix.resize(kBoardWidth);
    for (int x = 0; x < kBoardWidth; ++x) {
        auto& column = s->matrix[static_cast<size_t>(x)];
        changed |= column.size() != static_cast<size_t>(kBoardHeight);
        column.resize(kBoardHeight);
        for (int y = 0; y < kBoardHeight; ++y) {
            const ControlBox* cell = Cell(Location(x, y));
            const BoxColor c = cell ? cell->color : BoxColor::Space;
            changed |= column[static_cast<size_t>(y)] != c;
            column[static_cast<size_t>(y)] = c;
        }
    }
    // The field mirrors the saved text, so an unchanged board needs no new text: a fall step
    // saves the board with the piece more than once.
    if (changed) s->SetMatrix();
}

void ControlGame::UpdateNextCurrentManager() {
    GameManager* s = SavedGame();
    if (!s) return;
    UpdatePivotManager();
    s->nextPiece = static_cast<int32_t>(nextType);
    s->nextColor = nextColor;
    s->SetNextPiece();
    s->SetNextColor();
}
