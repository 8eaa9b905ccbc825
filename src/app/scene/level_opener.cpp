/*
 * Puts the home screen, if there is one, into Level mode, tries to open the requested level, logs
 * the outcome, then destroys its own scene object.
 */
#include "app/scene/level_opener.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "game/types/enums.h"
#include "ui/home/ui_home.h"
#include "ui/level_list/level_change.h"

void LevelOpener::OnFrame() {
    if (UIHome::instance) UIHome::instance->ChangeMode(static_cast<int>(GameMode::Level));
    if (OpenLevel(level)) {
        engine::Log::Info(fmt::format("level {} opened", level));
    } else {
        engine::Log::Warning(fmt::format("level {} cannot be opened", level));
    }
    engine::Destroy(&Object());
}
