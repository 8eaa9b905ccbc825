/*
 * Shows where the falling piece would land. OnStart makes a fixed set of hidden sprites, and each
 * frame OnFrame places one a number of rows below each cell of the piece. Drop supplies that
 * number and asks the game again only when the piece or the columns under it have changed. When
 * there is nothing to show, Hide switches the sprites off.
 */
#include "ui/ingame/landing_shadow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/game_options.h"

void LandingShadow::OnStart() {
    engine::Runtime& rt = GetRuntime();
    for (int i = 0; i < kCells; ++i) {
        engine::SceneObject* o =
            rt.CreateObject(fmt::format("shadow-{}", i), &Object().GetTransform());
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->sprite.size = {cellSize, cellSize};
        sprite->order = order;
        o->SetActive(false);
        outlines[static_cast<size_t>(i)] = sprite;
    }
}

// Runs on every frame without a shadow, so it touches only sprites that are still on.
void LandingShadow::Hide() {
    for (engine::SpriteRenderer* s : outlines) {
        if (s->Object().ActiveSelf()) s->Object().SetActive(false);
    }
    shownDrop = 0;
}

int LandingShadow::Drop(const ControlGame& game) {
    const rules::PieceCells piece = game.FallingCells();
    // A negative askedDrop means nothing has been asked yet. The counts are compared first, so
    // only cells in use are looked at.
    const bool samePiece = askedDrop >= 0 && piece.count == askedPiece.count &&
                           std::equal(piece.cells.begin(), piece.cells.begin() + piece.count,
                                      askedPiece.cells.begin());
    // Which cells are filled in the piece's own columns is all the drop depends on, so the same
    // pointers there give the same drop whichever pooled cell stands where.
    if (samePiece) {
        uint32_t compared = 0;
        bool same = true;
        for (int i = 0; same && i < piece.count; ++i) {
            const int x = piece.cells[static_cast<size_t>(i)].x;
            // Skips columns off the board and those already compared: a square piece in columns 4
            // and 5 sets the mask to 16, then 48, so four cells cost two comparisons.
            if (x < 0 || x >= kBoardWidth || (compared & (1u << x)) != 0) continue;
            compared |= 1u << x;
            same = game.Matrix[static_cast<size_t>(x)] == askedBoard[static_cast<size_t>(x)];
        }
        // Other columns may have changed since the copy was taken; that is harmless, because
        // moving over them changes the piece's cells and forces a new answer.
        if (same) return askedDrop;
    }
    // Piece, board and drop are stored together, since the drop holds only for that pair.
    askedPiece = piece;
    askedBoard = game.Matrix;
    askedDrop = game.LandingDrop();
    return askedDrop;
}

void LandingShadow::OnFrame() {
    const ControlGame* game = ControlGame::instance;
    const bool wanted = !GameOptions::instance || GameOptions::instance->Shadow();
    // While rows blink the piece has landed; while the clock stands still nothing moves.
    if (!game || !wanted || game->IsDestroyRow() || GetRuntime().GetClock().TimeScale() == 0 ||
        game->currentBox.size() > outlines.size()) {
        Hide();
        return;
    }
    const int drop = Drop(*game);
    // The piece already rests, so its shadow would lie exactly under it.
    if (drop == 0) {
        Hide();
        return;
    }
    if (game->currentColor != shownColor) {
        shownColor = game->currentColor;
        // Short enough for the string's own buffer: no allocation in play.
        for (engine::SpriteRenderer* s : outlines) {
            s->sprite.name = fmt::format("shadow-{}", shownColor);
            s->sprite.size = {cellSize, cellSize};
        }
    }
    shownDrop = drop;
    for (size_t i = 0; i < outlines.size(); ++i) {
        engine::SceneObject& o = outlines[i]->Object();
        // A piece with fewer cells than there are sprites leaves the rest hidden.
        if (i >= game->currentBox.size()) {
            if (o.ActiveSelf()) o.SetActive(false);
            continue;
        }
        const Location& at = game->currentBox[i]->location;
        // Rows count upwards: a cell in row 12 with a drop of 9 is outlined in row 3.
        const engine::Vec2 p = game->PosOfBox(Location(at.x, at.y - drop));
        const engine::Vec3 want{p.x, p.y, 0};
        engine::Transform& t = o.GetTransform();
        const engine::Vec3 now = t.Position();
        if (now.x != want.x || now.y != want.y) t.SetPosition(want);
        // Switched on after the move, so it never appears at its old place.
        if (!o.ActiveSelf()) o.SetActive(true);
    }
}
