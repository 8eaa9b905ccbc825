#include "ui/level_list/add_level_view.h"

#include "engine/scene_object.h"
#include "ui/level_list/level_change.h"

void AddLevelView::UpdateLock() {
    const int unlocked = UnlockedLevelCount();
    const engine::Transform& cells = GetTransform();
    for (int i = 0; i < cells.ChildCount(); ++i) {
        auto* cell = cells.GetChild(i)->Object().GetComponent<LevelChange>();
        if (!cell) continue;
        // The recycling list hands its cells on as it scrolls, so a cell's place says which
        // level it shows only until the first scroll; the level it was last given always does.
        const int shown = cell->level > 0 ? cell->level : i + 1;
        if (shown > unlocked) continue;  // still locked: the list redraws it when it comes back
        if (cell->theLock) cell->theLock->Object().SetActive(false);
        if (cell->curLevel) cell->curLevel->Object().SetActive(shown == unlocked);
    }
}
