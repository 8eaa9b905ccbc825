// Placing pieces and cells on the board, and drawing the next piece.

#include "engine/random.h"
#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "game/shape_table.h"

engine::Vec2 ControlGame::PosOfBox(Location location) const {
    return {firstPos.x + static_cast<float>(location.x) * lengthOfBox,
            firstPos.y + static_cast<float>(location.y) * lengthOfBox};
}

// Takes its color from nextColor, so a caller must spawn before ChangeNextPiece draws a new one,
// as MoveDown does. currentColor has to be set before the cells are made, because SpawnNewBox
// picks the template by it.
void ControlGame::SpawnPiece(PieceType type, Location pivot) {
    // Empties only the list of falling cells; the landed ones stay on the board through Cell.
    currentBox.clear();
    currentType = type;
    currentColor = nextColor;
    // A type with no shape leaves currentBox empty and rotatePivot where it was.
    if (const ShapeInfo* shape = Shape(type)) {
        for (const CellOffset& c : shape->Cells()) {
            SpawnNewBox(Location(pivot.x + c.dx, pivot.y + c.dy));
        }
        rotatePivot =
            Location(pivot.x + shape->rotationPivot.dx, pivot.y + shape->rotationPivot.dy);
    }
    for (ControlBox* cell : currentBox) cell->color = static_cast<BoxColor>(currentColor);
    UpdatePivotManager();
}

namespace {
ControlBox* TakeCell(const engine::Template* t, engine::Vec2 at) {
    engine::SceneObject* object = BoxPool::Pool->Spawn(*t, {at.x, at.y, 0});
    return object->GetComponent<ControlBox>();
}
}  // namespace

// Adds one cell to the falling piece. Its color field is filled in afterwards by SpawnPiece.
void ControlGame::SpawnNewBox(Location location) {
    ControlBox* cell = TakeCell(box[static_cast<size_t>(currentColor)], PosOfBox(location));
    cell->location = location;
    ControlBox*& entry = Cell(location);
    // A position holds one cell, so an occupant goes back to the pool first; otherwise it would
    // stay in the scene with no board entry leading to it.
    if (entry) BoxPool::Pool->Despawn(&entry->Object());
    entry = cell;
    currentBox.push_back(cell);
}

// Places a cell that belongs to no falling piece: it never joins currentBox, so the fall and the
// sideways steps leave it alone.
void ControlGame::SpawnBox(Location location, BoxColor color) {
    ControlBox* cell = TakeCell(box[static_cast<size_t>(color)], PosOfBox(location));
    // A pooled cell may still carry the fade of a blink from its last life.
    if (auto* sprite = cell->Object().GetComponent<engine::SpriteRenderer>()) {
        sprite->color = engine::kOpaqueWhite;
    }
    cell->location = location;
    cell->color = color;
    ControlBox*& entry = Cell(location);
    if (entry) BoxPool::Pool->Despawn(&entry->Object());
    entry = cell;
}

void ControlGame::ChangeNextPiece() {
    if (gameMode == GameMode::HardMode) {
        // A first draw of 67 or more picks from the types starting at 7; 66 or less picks from the
        // same range as the other modes.
        nextType = engine::Random::Range(0, 101) > 66
                       ? static_cast<PieceType>(engine::Random::Range(7, 16))
                       : static_cast<PieceType>(engine::Random::Range(0, 7));
    } else {
        nextType = static_cast<PieceType>(engine::Random::Range(0, 7));
    }
    nextColor = engine::Random::Range(1, 8);
    Display().SpawnPiece(nextType, nextColor, Location(0, 0), true);
    UpdateNextCurrentManager();
}
