/*
 * Builds the level list: a panel, a viewport with its content holder, a template for one cell, and
 * the scroll list that fills the viewport from that template. Data reaches a cell through
 * onCellShown, which hands the list position to LevelChange; the cell then sets its own number,
 * lock and mark. LevelListExtras, on the panel, polls the same scroll list for the scroll bar and
 * the newest-level line. The caller gets back the panel to show or hide and the content whose
 * cells AddLevelView unlocks.
 */
#include "ui/level_list/level_list.h"

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "ui/control_names.h"
#include "ui/level_list/add_level_view.h"
#include "ui/level_list/level_change.h"
#include "ui/level_list/level_list_extras.h"
#include "ui/screen_kit.h"

namespace {
// Bound to the cell width below: 4 columns of 112 take 448 of the list's 460 pixels.
constexpr int kColumns = 4;
}  // namespace

LevelList BuildLevelList(screen_kit::ScreenKit& kit, engine::SceneObject* parent, int levelCount,
                         std::function<void()> back) {
    using art::palette::kAccent;
    using art::palette::kMuted;
    using engine::SceneObject;
    SceneObject* levelList = kit.Panel("LevelList", parent, {0, -84}, {500, 640}, "panel");
    kit.Label("levels-title", levelList, "Choose a level", {0, 266}, {460, 60}, 40, kAccent, true);
    SceneObject* viewport = kit.Object("LevelViewport", levelList, {0, 10});
    SceneObject* content = kit.Object("Content", viewport);
    content->AddComponent<AddLevelView>();
    // The builder captures nothing from this function and takes its runtime from `o`, so it can
    // still run after BuildLevelList has returned.
    const engine::Template* cell = kit.Rt().AddTemplate(controls::kLevelCell, [](SceneObject& o) {
        auto* face = o.AddComponent<engine::Image>();
        face->size = {100, 100};
        face->sprite = {"level-cell", {100, 100}};
        auto* button = o.AddComponent<engine::Button>();
        button->size = {100, 100};
        button->focusable = true;
        auto* change = o.AddComponent<LevelChange>();
        // The lock first, so a locked cell still shows its number above the padlock.
        SceneObject* lock = o.GetRuntime().CreateObject("lock", &o.GetTransform());
        change->theLock = lock->AddComponent<engine::Image>();
        change->theLock->size = {100, 100};
        change->theLock->sprite = {"lock", {100, 100}};
        SceneObject* number = o.GetRuntime().CreateObject("level-number", &o.GetTransform());
        number->GetTransform().SetLocalPosition({0, 14, 0});
        change->levelText = number->AddComponent<engine::Text>();
        change->levelText->size = {100, 60};
        change->levelText->fontSize = 36;
        change->levelText->bold = true;
        SceneObject* newest = o.GetRuntime().CreateObject("newest", &o.GetTransform());
        newest->GetTransform().SetLocalPosition({0, -38, 0});
        change->curLevel = newest->AddComponent<engine::Image>();
        change->curLevel->size = {70, 16};
        change->curLevel->sprite = {"newest", {70, 16}};
        // `change` sits on the same object as the button, so the plain pointer lasts as long as
        // the click that uses it.
        button->onClick = [change] { change->ChangeLevel(); };
    });
    auto* list = viewport->AddComponent<engine::ScrollList>();
    // Four rows of 112 fill the height of 448 exactly, and faces of 100 leave 12 between cells.
    list->size = {460, 448};
    list->totalCount = levelCount;
    list->columns = kColumns;
    list->visibleRows = 4;
    list->cellWidth = 112;
    list->cellHeight = 112;
    list->cellTemplate = cell;
    list->content = content;
    // `index` counts from 0 and ScrollCellIndex adds the 1. It rewrites number, lock and mark
    // together, so a reused cell keeps nothing of its former level.
    list->onCellShown = [](SceneObject& c, int index) {
        if (auto* change = c.GetComponent<LevelChange>()) change->ScrollCellIndex(index);
    };
    // A bar at the side tells that the list scrolls and how far; under it the newest level.
    kit.Panel("level-track", levelList, {238, 10}, {8, 440}, "dim", {255, 255, 255, 36});
    SceneObject* thumb = kit.Panel("level-thumb", levelList, {238, 10}, {8, 440}, "dim", kAccent);
    auto* extras = levelList->AddComponent<LevelListExtras>();
    extras->list = list;
    extras->thumb = thumb;
    extras->trackHeight = 440;
    extras->newest =
        kit.Label("level-newest", levelList, "", {0, -232}, {460, 28}, 20, kMuted, true);
    kit.MakeButton(controls::kBack, levelList, {0, -284}, {200, 66}, "button", "Back",
                   std::move(back))
        ->goesBack = true;
    return {levelList, content};
}
