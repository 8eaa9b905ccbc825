#include "game/saved_game_check.h"

#include <fmt/format.h>

#include "game/shape_table.h"

std::string SavedGameProblem(const SavedGameParts& s) {
    if (s.matrix.size() != static_cast<size_t>(kBoardWidth)) {
        return fmt::format("its board has {} columns", s.matrix.size());
    }
    for (const auto& column : s.matrix) {
        if (column.size() != static_cast<size_t>(kBoardHeight)) {
            return fmt::format("a column of its board has {} cells", column.size());
        }
        for (BoxColor c : column) {
            if (!IsBoxColor(static_cast<int32_t>(c))) {
                return fmt::format("its board holds the colour {}", static_cast<int32_t>(c));
            }
        }
    }
    for (const Location& at : s.currentPiece) {
        if (at.x < 0 || at.x >= kBoardWidth || at.y < 0 || at.y >= kBoardHeight) {
            return fmt::format("its falling piece has a cell at ({}, {})", at.x, at.y);
        }
        if (s.matrix[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)] == BoxColor::Space) {
            return fmt::format("its falling piece has a cell at ({}, {}) on an empty square", at.x,
                               at.y);
        }
    }
    if (!s.currentPiece.empty() && !ShapeOfCells(s.currentPiece)) {
        return "its falling piece's cells make no shape";
    }
    // Sideways steps between two pieces move the pivot too, so it may stray off the board; only
    // a value no play reaches, where a turn's or a step's arithmetic would overflow, is refused.
    constexpr int32_t kFarPivot = 1 << 20;
    const Location p = s.rotatePivot;
    if (p.x < -kFarPivot || p.x > kFarPivot || p.y < -kFarPivot || p.y > kFarPivot) {
        return fmt::format("its falling piece turns about ({}, {}), far off the board", p.x, p.y);
    }
    auto shapeOk = [](int32_t v) { return v == -1 || IsPieceType(v); };
    auto colorOk = [](int32_t v) { return IsBoxColor(v) && v != 0; };
    if (!shapeOk(s.nextPiece)) return fmt::format("its next piece is {}", s.nextPiece);
    if (!shapeOk(s.holdPiece)) return fmt::format("its held piece is {}", s.holdPiece);
    if (s.nextPiece != -1 && !colorOk(s.nextColor)) {
        return fmt::format("its next colour is {}", s.nextColor);
    }
    if (s.holdPiece != -1 && !colorOk(s.holdColor)) {
        return fmt::format("its held colour is {}", s.holdColor);
    }
    // Scores and counts stop at their limit and never go below 0 in play.
    if (s.score < 0) return fmt::format("its score is {}", s.score);
    if (s.countLine < 0) return fmt::format("its cleared rows are {}", s.countLine);
    return {};
}
