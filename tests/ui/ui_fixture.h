#pragma once
// A small hand-built scene of the screens: the in-game display with its menus, panels, texts
// and previews, the two menus, the home screen with a recycling level list of three cells for
// six levels, the level progress store, and a controller that sleeps until a test wakes it.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "save/level_manager.h"
#include "support/runtime_fixture.h"
#include "ui/control_ui.h"
#include "ui/home/ui_home.h"
#include "ui/ingame/ui_ingame.h"
#include "ui/level_list/add_level_view.h"
#include "ui/level_list/level_change.h"

namespace ui_tests {

// A board with nothing on it, so a level starts without drawing a cell.
LevelInfo EmptyLevel(Mission first, Mission second = {});

class UiTest : public testing_support::RuntimeTest {
protected:
    static constexpr int kListLevels = 6;
    static constexpr float kCellPitch = 100;  // canvas pixels per list row

    UiTest();

    // The controller starts listening to the bus and can start games in every mode. Until then
    // it only holds fields: events reach the screens alone.
    void WakeController();
    static void Post(EventID id);
    // Unlocked levels, as the progress store would hold them after the wins.
    void Unlock(int count);

    // The cell at place `i` of the list's content holder.
    LevelChange& Cell(int i) const;
    static bool Shown(const engine::SceneObject* o) { return o->ActiveSelf(); }
    static bool Shown(const engine::Widget* w) { return w->Object().ActiveSelf(); }

    engine::SceneObject* controllerObject = nullptr;
    ControlGame* game = nullptr;
    engine::SceneObject* playField = nullptr;
    LevelManager* progress = nullptr;

    UIIngame* display = nullptr;
    engine::Pool* nextPool = nullptr;
    engine::Pool* holdPool = nullptr;

    ControlUI* menus = nullptr;
    UIHome* home = nullptr;
    engine::ScrollList* list = nullptr;
};

}  // namespace ui_tests
