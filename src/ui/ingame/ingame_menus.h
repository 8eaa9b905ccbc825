#pragma once
// The menus over the playing screen: pause with its two questions, the loss countdown, the win,
// the closing panel after the last level, and game over.

#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "ui/panels/replay_panel.h"

namespace screen_kit {
class ScreenKit;
}
class ControlAudio;

struct IngameMenus {
    engine::SceneObject* pause = nullptr;
    engine::SceneObject* lost = nullptr;
    engine::SceneObject* win = nullptr;
    engine::SceneObject* gameOver = nullptr;
    engine::Text* countdown = nullptr;
    GameOverReplays replays;
};

// Their answers (GamePanels, LevelsDone) go on `canvas`; the menus under `ingame`.
IngameMenus BuildIngameMenus(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                             engine::SceneObject* ingame, ControlAudio* soundSwitch,
                             ControlAudio* musicSwitch);
