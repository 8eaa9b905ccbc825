#pragma once
// The landing shadow: an outline, in the falling piece's colour, of where it would come to
// rest if it fell straight down now. It asks the controller's own fall test, so it can never
// disagree with where the piece lands.

#include <array>

#include "engine/component.h"
#include "engine/widgets.h"
#include "game/rules.h"
#include "game/types/enums.h"

class ControlBox;
class ControlGame;

class LandingShadow : public engine::Component {
public:
    // One outline per cell of the largest shape; they are made once, never during play.
    static constexpr int kCells = 6;

    // --- scene settings ---
    float cellSize = 1;
    int order = -1;  // under the board's cells

    void OnStart() override;
    void OnFrame() override;

    // What is shown now: the rows the piece would fall, or 0 when the shadow is hidden.
    int ShownDrop() const { return shownDrop; }
    const std::array<engine::SpriteRenderer*, kCells>& Outlines() const { return outlines; }

private:
    void Hide();
    // The controller's drop, asked again only when the board or the piece differs from the
    // last ask: the piece waits in place for most frames.
    int Drop(const ControlGame& game);

    std::array<std::array<ControlBox*, kBoardHeight>, kBoardWidth> askedBoard{};
    rules::PieceCells askedPiece;
    int askedDrop = -1;

    std::array<engine::SpriteRenderer*, kCells> outlines{};
    int shownDrop = 0;
    int shownColor = -1;
};
