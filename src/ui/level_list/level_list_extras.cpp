/*
 * Keeps the level list's scroll bar and newest-level line up to date by polling each frame and
 * redrawing only on a change; both remembered values start at -1 so that the first look counts as
 * a change.
 */
#include "ui/level_list/level_list_extras.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/control_game.h"
#include "ui/level_list/level_change.h"

void LevelListExtras::OnFrame() {
    if (list && thumb && list->Scroll() != shownScroll) {
        shownScroll = list->Scroll();
        const float max = list->MaxScroll();
        const float all = max + static_cast<float>(list->visibleRows) * list->cellHeight;
        // The thumb is to the track what the view is to the whole list.
        const float h = all > 0 ? trackHeight * (all - max) / all : trackHeight;
        // With 4 rows of 112 in view and a MaxScroll of 448, `all` is 896 and h is 220 of a 440
        // track; y then runs from 110 at scroll 0 to -110 at the end.
        const float y = max > 0 ? (trackHeight - h) * (0.5f - shownScroll / max) : 0;
        thumb->SetActive(max > 0);
        if (auto* image = thumb->GetComponent<engine::Image>()) {
            image->size.y = h;
            image->sprite.size.y = h;
        }
        const engine::Vec3 at = thumb->GetTransform().LocalPosition();
        thumb->GetTransform().SetLocalPosition({at.x, y, at.z});
    }
    const int unlocked = UnlockedLevelCount();
    if (newest && unlocked != shownUnlocked && ControlGame::instance) {
        // Remembered only once ControlGame exists; until then the next frame tries again.
        shownUnlocked = unlocked;
        const auto& levels = ControlGame::instance->levels;
        // The cap keeps the index inside the table: 21 unlocked of 20 levels gives index 19, shown
        // as Level 20. None unlocked gives -1 and an empty line.
        const int index = std::min(unlocked, static_cast<int>(levels.size())) - 1;
        newest->SetText(index >= 0 ? fmt::format("Level {}: {}", index + 1,
                                                 levels[static_cast<size_t>(index)].levelName)
                                   : std::string());
    }
}
