#pragma once
// The home screen's list of levels: a scrolling grid of level cells with a scroll bar, the
// newest open level under it, and Back.

#include <functional>

#include "engine/scene_object.h"

namespace screen_kit {
class ScreenKit;
}

struct LevelList {
    engine::SceneObject* panel = nullptr;    // shown while the player chooses a level
    engine::SceneObject* content = nullptr;  // the cells, with an AddLevelView
};

// `levelCount` cells; Back calls `back`.
LevelList BuildLevelList(screen_kit::ScreenKit& kit, engine::SceneObject* parent, int levelCount,
                         std::function<void()> back);
