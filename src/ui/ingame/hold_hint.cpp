#include "ui/ingame/hold_hint.h"

#include "engine/runtime.h"
#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "ui/level_list/level_change.h"

bool HoldHint::Newcomer() {
    if (ClassicManager::instance && ClassicManager::instance->GetBest() > 0) return false;
    if (HardModeManager::instance && HardModeManager::instance->GetBest() > 0) return false;
    return UnlockedLevelCount() <= 1;
}

void HoldHint::OnStart() {
    if (hint) hint->SetActive(false);
}

void HoldHint::OnFrame() {
    if (!hint) return;
    const ControlGame* game = ControlGame::instance;
    const engine::Clock& clock = GetRuntime().GetClock();
    const bool field = game && game->playField && game->playField->ActiveInHierarchy();
    if (field && !wasField) {
        // A game comes on screen: asked once, not every frame.
        wanted = Newcomer();
        shown = 0;
    }
    wasField = field;
    const bool playing = field && clock.TimeScale() > 0;
    if (playing) shown += clock.DeltaTime() * clock.TimeScale();
    // Once the player has found the hold, or has had time to read it, it goes.
    if (wanted && (shown >= showFor || (playing && game->holdType >= 0))) wanted = false;
    const bool show = wanted && playing;
    if (hint->ActiveSelf() != show) hint->SetActive(show);
}
