/*
 * Switches between the mode panel, the level list and play. ChangeMode and ChangeDaily both go
 * through Choose, which sets the mode and the daily flag on the game controller, then either
 * starts a game at once or leaves the level list open. BackToChangeMode undoes the view changes.
 * The menus, display and controller are reached through their instance fields and skipped when
 * null.
 */
#include "ui/home/ui_home.h"

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "game/control_game.h"
#include "game/types/enums.h"
#include "ui/control_ui.h"
#include "ui/game_options.h"
#include "ui/ingame/ui_ingame.h"

UIHome* UIHome::instance = nullptr;

namespace {

void Show(engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void UIHome::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void UIHome::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void UIHome::OnStart() {
    // A component that did not get the instance field leaves the panels alone.
    if (instance != this) return;
    Show(ChangeLevel, false);
    Show(Home, true);
    if (!Home) return;
    if (auto* animator = Home->GetComponent<engine::Animator>()) {
        // A player who asked for less motion sees the panel where it stands at once.
        animator->instant = GameOptions::instance && GameOptions::instance->ReducedMotion();
        animator->SetTrigger("IsPlay");
    }
}

void UIHome::ChangeMode(int mode) {
    Choose(mode, false);
}

// A daily game is an ordinary Classic game with the daily flag set, so code that tests only
// gameMode treats the two alike.
void UIHome::ChangeDaily() {
    Choose(static_cast<int>(GameMode::Classic), true);
}

void UIHome::Choose(int mode, bool daily) {
    // Only the three mode buttons call this; any other number would put the controller in a
    // mode it cannot start.
    if (mode != static_cast<int>(GameMode::Level) && mode != static_cast<int>(GameMode::HardMode) &&
        mode != static_cast<int>(GameMode::Classic)) {
        return;
    }
    const bool level = mode == static_cast<int>(GameMode::Level);
    const bool classic = mode == static_cast<int>(GameMode::Classic);
    ControlUI* menus = ControlUI::instance;
    UIIngame* display = UIIngame::instance;
    ControlGame* game = ControlGame::instance;

    Show(ChangeLevel, level);
    if (menus) Show(menus->IngameMenu, !level);
    if (game) {
        game->gameMode = static_cast<GameMode>(mode);
        // Written on each choice, Level included, so a Classic game picked after a daily one does
        // not inherit the flag.
        game->daily = daily;
    }

    if (!level) {
        if (display) {
            Show(display->levelIngame, false);
            // The display is reset before the in-game menu opens, and StartGame comes last, when
            // the play field and the right counters are already showing.
            display->OnRestart();
        }
        if (menus) menus->ChangeMenu(static_cast<int>(Menu::Ingame));
        if (game) Show(game->playField, true);
        if (display) {
            // Hard Mode shows the shared counters but not the Classic ones: `classic` is false
            // there, while the next line shows its object for both modes.
            Show(display->classicIngame, classic);
            Show(display->classicAndHardModeIngame, true);
        }
        if (game) game->StartGame();
        return;
    }

    // Level mode: the level list takes the mode panel's place; play starts from a cell.
    Show(Home, false);
    if (display) {
        Show(display->levelIngame, true);
        Show(display->classicAndHardModeIngame, false);
        Show(display->classicIngame, false);
    }
}

// Restores the home menu and mode panel and hides the play field. The controller's gameMode stays
// as it was until the next choice.
void UIHome::BackToChangeMode() {
    if (ControlUI::instance) ControlUI::instance->ChangeMenu(static_cast<int>(Menu::Home));
    if (ControlGame::instance) Show(ControlGame::instance->playField, false);
    Show(ChangeLevel, false);
    Show(Home, true);
}
