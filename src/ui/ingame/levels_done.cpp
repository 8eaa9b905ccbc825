/*
 * Switches between the win menu and a closing panel once the levels run out. NextLevel either
 * hands on to ControlGame or swaps the menus, and both ways out of the panel pass through
 * ToLevels, so ToHome is that same exit plus one step further back.
 */
#include "ui/ingame/levels_done.h"

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/home/ui_home.h"

LevelsDone* LevelsDone::instance = nullptr;

void LevelsDone::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void LevelsDone::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void LevelsDone::OnStart() {
    if (panel) panel->SetActive(false);
}

void LevelsDone::NextLevel() {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    // With 10 levels, index 9 gives 9 + 1 >= 10 and is the last; outside Level mode no game is.
    const bool last = game->gameMode == GameMode::Level &&
                      game->levelIndex + 1 >= static_cast<int32_t>(game->levels.size());
    if (!last) {
        game->NextLevel();
        return;
    }
    if (winMenu) winMenu->SetActive(false);
    if (panel) panel->SetActive(true);
}

void LevelsDone::ToLevels() {
    if (panel) panel->SetActive(false);
    // Leaving a Level-mode game shows the level list, its locks brought up to date.
    if (ControlGame::instance) ControlGame::instance->ReturnHome();
}

void LevelsDone::ToHome() {
    ToLevels();
    if (UIHome::instance) UIHome::instance->BackToChangeMode();
}
