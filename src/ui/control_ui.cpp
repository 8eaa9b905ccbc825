/*
 * Shows at most one of two menu objects, starting with Home once the scene starts.
 */
#include "ui/control_ui.h"

#include "engine/runtime.h"
#include "game/types/enums.h"

ControlUI* ControlUI::instance = nullptr;

void ControlUI::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void ControlUI::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void ControlUI::OnStart() {
    // A component that does not hold the shared instance leaves the menus alone.
    if (instance != this) return;
    ChangeMenu(static_cast<int>(Menu::Home));
}

void ControlUI::ChangeMenu(int menu) {
    if (IngameMenu) IngameMenu->SetActive(menu == static_cast<int>(Menu::Ingame));
    if (HomeMenu) HomeMenu->SetActive(menu == static_cast<int>(Menu::Home));
}
