#include "ui/level_list/level_change.h"

#include <fmt/format.h>

#include "engine/scene_object.h"
#include "game/control_game.h"
#include "game/types/enums.h"
#include "save/level_manager.h"
#include "ui/control_ui.h"

int UnlockedLevelCount() {
    return LevelManager::instance ? static_cast<int>(LevelManager::instance->levels.size()) : 0;
}

void LevelChange::ScrollCellIndex(int lvValue) {
    level = lvValue + 1;
    if (levelText) levelText->SetText(fmt::format("{}", level));
    const int unlocked = UnlockedLevelCount();
    if (theLock) theLock->Object().SetActive(level > unlocked);
    if (curLevel) curLevel->Object().SetActive(level == unlocked);
}

void LevelChange::ChangeLevel() {
    if (UnlockedLevelCount() < level) return;  // locked
    OpenLevel(level);
}

bool OpenLevel(int level) {
    ControlGame* game = ControlGame::instance;
    if (!game) return false;
    if (game->playField) game->playField->SetActive(true);
    game->levelIndex = level - 1;
    // A refused start has already gone back to the home screen.
    if (!game->StartGame()) return false;
    // The start has shown the level and its goals through the controller's display.
    if (ControlUI::instance) ControlUI::instance->ChangeMenu(static_cast<int>(Menu::Ingame));
    return true;
}
