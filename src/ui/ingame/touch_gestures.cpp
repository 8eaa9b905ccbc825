/*
 * Turns the phases of one touch into ControlGame calls. Down resets the drag, Move locks an axis
 * and then steps columns or starts a fall, and Up settles whether it was a tap or a flick. OnFrame
 * turns a drag still waiting as a possible flick into a fast fall.
 */
#include "ui/ingame/touch_gestures.h"

#include <cmath>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/game_options.h"
#include "ui/ingame/drop_controls.h"

namespace {
// How far a finger goes before the drag is taken as a drag, in cells: less is a tap.
constexpr float kLockCells = 0.45f;
}  // namespace

void TouchGestures::Step(bool isLeft) const {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    // A press and release of the sideways button: one column, no repeat.
    game->MoveHorizontal(isLeft);
    game->StopHorizontal(isLeft);
}

void TouchGestures::BeginFall() {
    mayFlick = false;
    if (!ControlGame::instance) return;
    ControlGame::instance->IncreaseSpeed();
    falling = true;
}

void TouchGestures::EndFall() {
    // Only a speed-up begun here is undone, so ending a tap or sideways drag leaves the speed
    // alone.
    if (falling && ControlGame::instance) ControlGame::instance->DecreaseSpeed();
    falling = false;
    mayFlick = false;
}

void TouchGestures::OnFrame() {
    if (mayFlick && GetRuntime().GetClock().RealTime() - downAt > kFlickSeconds) BeginFall();
}

void TouchGestures::Touch(engine::TouchArea::Phase phase, engine::Vec2 at) {
    using Phase = engine::TouchArea::Phase;
    ControlGame* game = ControlGame::instance;
    switch (phase) {
        case Phase::Down:
            // Ends a fall left over from a touch that never sent Up or Cancel.
            EndFall();
            active = game && GameOptions::instance && GameOptions::instance->Gestures();
            start = at;
            downAt = GetRuntime().GetClock().RealTime();
            axis = Axis::None;
            columns = 0;
            return;
        case Phase::Move: {
            if (!active || !game) return;
            const float dx = at.x - start.x;
            const float dy = at.y - start.y;
            if (axis == Axis::None) {
                // At 35 pixels per cell the lock needs 15.75 pixels.
                if (std::max(std::abs(dx), std::abs(dy)) < kLockCells * cellSize) return;
                axis = std::abs(dx) >= std::abs(dy) ? Axis::Sideways
                       : dy < 0                     ? Axis::Down
                                                    : Axis::Up;
                if (axis == Axis::Down) {
                    if (DropControls::Enabled()) {
                        mayFlick = true;
                    } else {
                        BeginFall();
                    }
                }
            }
            if (axis != Axis::Sideways || cellSize <= 0) return;
            // Counted from the start of the touch: 80 pixels at 35 is 2 columns, and going back to
            // 30 makes it 0, which steps two left.
            const int target = static_cast<int>(std::trunc(dx / cellSize));
            for (; columns < target; ++columns) Step(false);
            for (; columns > target; --columns) Step(true);
            return;
        }
        case Phase::Up: {
            // Read before EndFall clears mayFlick. At 35 pixels per cell, a flick needs 52.5.
            const bool flick = mayFlick && start.y - at.y >= kFlickCells * cellSize &&
                               GetRuntime().GetClock().RealTime() - downAt <= kFlickSeconds;
            if (active && axis == Axis::None && game) game->Rotate();
            EndFall();
            if (flick && game) game->InstantDrop();
            active = false;
            return;
        }
        case Phase::Cancel:
            EndFall();
            active = false;
            return;
    }
}
