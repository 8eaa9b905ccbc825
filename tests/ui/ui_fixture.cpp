/*
 * Builds the scene the screen tests share and gives them the few handles they steer it with. The
 * constructor makes the pools, the progress store, a sleeping controller and one canvas that bears
 * the home screen, the in-game display and the menu switch. Then it runs a frame, so a test begins
 * with the screens already opened. Tests that need a running game call WakeController; Unlock,
 * Cell and Post stand in for wins, a look at one cell and game events.
 */
#include "ui_fixture.h"

#include <fmt/format.h>

#include "events/event_dispatcher_extension.h"
#include "game/control_box.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"

namespace ui_tests {

using engine::SceneObject;

// Fills the board with kBoardHeight rows of kBoardWidth Space cells, so the level has the full
// size the game expects although nothing is on it.
LevelInfo EmptyLevel(Mission first, Mission second) {
    LevelInfo level;
    level.levelName = "empty";
    level.rows.assign(kBoardHeight, Row{std::vector<BoxColor>(kBoardWidth, BoxColor::Space)});
    level.misson1 = first;
    level.misson2 = second;
    return level;
}

namespace {

engine::Text* TextOn(engine::Runtime& rt, const std::string& name, engine::Transform* parent) {
    return rt.CreateObject(name, parent)->AddComponent<engine::Text>();
}

}  // namespace

UiTest::UiTest() {
    OpenSettings();
    engine::Runtime& rt = Rt();

    SceneObject* pools = Create("Pools");
    Create("Boxes", &pools->GetTransform())->AddComponent<BoxPool>();
    Create("Next", &pools->GetTransform())->AddComponent<NextPool>();
    Create("Hold", &pools->GetTransform())->AddComponent<HoldPool>();
    // Read after the components are added, because adding them is what sets these static pointers.
    // Tests count the preview copies through them.
    nextPool = NextPool::pool;
    holdPool = HoldPool::pool;

    progress = Create("Levels")->AddComponent<LevelManager>();  // first play: one level open

    playField = Create("PlayField");
    playField->SetActive(false);  // as the controller leaves it before the first game
    controllerObject = Create("Controller");
    // Switched off before ControlGame is added, so the component does not start up while its
    // fields are still empty.
    controllerObject->SetActive(false);
    game = controllerObject->AddComponent<ControlGame>();
    game->playField = playField;
    game->lengthOfBox = 0.5f;
    game->timeToMoveDownLow = 0.8f;
    game->timeToMoveDown = 0.8f;
    // Two levels against six in the list, so a test can unlock a level that the controller cannot
    // start. The second has one mission only, for the case of a hidden second count.
    game->levels = {EmptyLevel({MissonType::Score, 500}, {MissonType::Line, 3}),
                    EmptyLevel({MissonType::x2, 2})};
    for (int c = 0; c < 10; ++c) {
        // Numbers that name no box colour get no template, and neither does 0.
        if (!IsBoxColor(c) || c == 0) continue;
        game->box[static_cast<size_t>(c)] =
            rt.AddTemplate(fmt::format("cell-{}", c), [](SceneObject& o) {
                o.AddComponent<engine::SpriteRenderer>();
                o.AddComponent<ControlBox>();
            });
    }

    SceneObject* canvas = Create("Canvas");
    SceneObject* homeMenu = Create("HomeMenu", &canvas->GetTransform());
    SceneObject* modePanel = Create("ModePanel", &homeMenu->GetTransform());
    modePanel->AddComponent<engine::Animator>();
    SceneObject* levelList = Create("LevelList", &homeMenu->GetTransform());
    SceneObject* viewport = Create("Viewport", &levelList->GetTransform());
    SceneObject* content = Create("Content", &viewport->GetTransform());
    content->AddComponent<AddLevelView>();
    list = viewport->AddComponent<engine::ScrollList>();
    list->totalCount = kListLevels;
    list->columns = 1;
    list->visibleRows = 2;  // three cells: two rows and one coming into view
    list->cellHeight = kCellPitch;
    list->content = content;
    list->cellTemplate = rt.AddTemplate("level-cell", [](SceneObject& o) {
        auto* cell = o.AddComponent<LevelChange>();
        engine::Runtime& r = o.GetRuntime();
        cell->levelText = TextOn(r, "number", &o.GetTransform());
        cell->theLock = r.CreateObject("lock", &o.GetTransform())->AddComponent<engine::Image>();
        cell->curLevel = r.CreateObject("newest", &o.GetTransform())->AddComponent<engine::Image>();
    });
    // The list reuses its three cells while scrolling, so a cell must redraw itself for the index
    // it is given and may keep nothing from the level it showed before.
    list->onCellShown = [](SceneObject& cell, int index) {
        cell.GetComponent<LevelChange>()->ScrollCellIndex(index);
    };
    home = canvas->AddComponent<UIHome>();
    home->ChangeLevel = levelList;
    home->Content = content;
    home->Home = modePanel;

    SceneObject* ingame = Create("IngameMenu", &canvas->GetTransform());
    display = canvas->AddComponent<UIIngame>();
    auto panel = [&](const std::string& name) { return Create(name, &ingame->GetTransform()); };
    display->pauseMenu = panel("PauseMenu");
    display->lostMenu = panel("LostMenu");
    display->winMenu = panel("WinMenu");
    display->gameOverMenu = panel("GameOverMenu");
    display->levelIngame = panel("LevelIngame");
    display->classicAndHardModeIngame = panel("ClassicAndHardModeIngame");
    display->classicIngame = panel("ClassicIngame");
    for (int kind = 0; kind < 20; ++kind) {
        // Slots whose number names no mission kind are left alone, which is why readers of the
        // icon rows check for null.
        if (!IsMissonType(kind)) continue;
        const auto at = static_cast<size_t>(kind);
        display->mission1[at] = Create(fmt::format("mission1-{}", kind), &ingame->GetTransform());
        display->mission2[at] = Create(fmt::format("mission2-{}", kind), &ingame->GetTransform());
    }
    // Only colours 1 to 7 get a preview cell; the display test for colours without one relies on
    // this range.
    for (int c = 1; c <= 7; ++c) {
        // Scaled up in the template, so a copy's scale shows whether the preview set it.
        display->box[static_cast<size_t>(c)] =
            rt.AddTemplate(fmt::format("preview-{}", c), [](SceneObject& o) {
                o.AddComponent<engine::SpriteRenderer>();
                o.GetTransform().SetLocalScale({3, 3, 3});
            });
    }
    display->firstNextPos = {100, 200};
    display->lengthOfBox = 0.5f;
    display->mission1Text = TextOn(rt, "mission1", &ingame->GetTransform());
    display->mission2Text = TextOn(rt, "mission2", &ingame->GetTransform());
    display->levelText = TextOn(rt, "level", &ingame->GetTransform());
    display->scoreText = TextOn(rt, "score", &ingame->GetTransform());
    display->bestText = TextOn(rt, "best", &ingame->GetTransform());
    display->speed = TextOn(rt, "speed", &ingame->GetTransform());
    display->countTime = TextOn(rt, "countdown", &ingame->GetTransform());
    game->SetDisplay(display);  // as the scene builder connects them

    menus = canvas->AddComponent<ControlUI>();
    menus->HomeMenu = homeMenu;
    menus->IngameMenu = ingame;

    // All references have to be set by now: this frame starts the components, which open the mode
    // panel and hide the in-game menus.
    Frames(1);
}

// The two managers are created before the controller is switched on, so they are there when it
// starts. The frame lets all three finish starting before the test goes on.
void UiTest::WakeController() {
    Create("Classic")->AddComponent<ClassicManager>();
    Create("HardMode")->AddComponent<HardModeManager>();
    controllerObject->SetActive(true);
    Frames(1);
}

void UiTest::Post(EventID id) {
    // The sender is null, as the event comes from the test and not from a component.
    Observer::EventDispatcherExtension::PostEvent(nullptr, id);
}

void UiTest::Unlock(int count) {
    // Goes on from what the store holds: with one level open, Unlock(2) sets index 1 only. A count
    // at or below the present size does nothing, so this cannot lock a level.
    for (int level = static_cast<int>(progress->levels.size()); level < count; ++level) {
        progress->SetLevel(level);
    }
}

// The place is that of the cell on screen, not of the level: after scrolling two rows, Cell(0)
// shows level 3. There is no range check, and the list has three cells, so `i` runs from 0 to 2.
LevelChange& UiTest::Cell(int i) const {
    return *home->Content->GetTransform().GetChild(i)->Object().GetComponent<LevelChange>();
}

}  // namespace ui_tests
