/*
 * Turns presses of the fast-fall control and Space into calls on the game controller. DownPressed
 * and DownReleased share the tap times and the dropPress flag, so they must be called in pairs.
 */
#include "ui/ingame/drop_controls.h"

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/game_options.h"

DropControls* DropControls::instance = nullptr;

void DropControls::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void DropControls::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

bool DropControls::Enabled() {
    return GameOptions::instance && GameOptions::instance->InstantDrop();
}

void DropControls::DownPressed() {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    const double now = GetRuntime().GetClock().RealTime();
    // A press at 10.00 released at 10.10 sets firstTapAt to 10.10; a second at 10.35 comes 0.25 s
    // later and drops the piece.
    if (Enabled() && firstTapAt >= 0 && now - firstTapAt <= kDoubleTapSeconds) {
        firstTapAt = -1;
        dropPress = true;
        game->InstantDrop();
        return;
    }
    dropPress = false;
    pressedAt = now;
    game->IncreaseSpeed();
}

void DropControls::DownReleased() {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    // The drop press never raised the speed, so its release must not lower it.
    if (dropPress) {
        dropPress = false;
        return;
    }
    game->DecreaseSpeed();
    const double now = GetRuntime().GetClock().RealTime();
    // A longer hold stores -1, so the next press cannot count as a second tap.
    firstTapAt = now - pressedAt <= kDoubleTapSeconds ? now : -1;
}

bool DropControls::SpacePressed() const {
    ControlGame* game = ControlGame::instance;
    // Anywhere but a game in play (home, a menu, a pause) Space is the menus' key.
    if (!Enabled() || !game || GetRuntime().GetClock().TimeScale() <= 0) return false;
    game->InstantDrop();
    return true;
}
