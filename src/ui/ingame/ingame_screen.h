#pragma once
// The playing screen: the numbers across the top, the goals of a level, the previews' labels,
// the controls along the bottom, the effects over the board and its touch area, and the
// in-game menus; UIIngame shows the game on it.

#include <array>

#include "engine/math.h"
#include "engine/pool.h"
#include "engine/scene_object.h"
#include "ui/panels/replay_panel.h"

namespace screen_kit {
class ScreenKit;
}
class ControlAudio;
class UIIngame;

// Where the board stands in the world and how big its cells are, as the scene settings say:
// the screen lays its numbers, effects and touch area out around it.
struct BoardGeometry {
    float cameraOrthographicSize = 9.6f;  // half the world's height on screen
    float lengthOfBox = 0.7f;             // a cell, in world units
    engine::Vec2 firstPos{};              // the world position of cell (0, 0)
    engine::Vec2 firstNextPos{};          // the next preview's first cell

    float CanvasPerWorld() const;
    // The middle of the board, in world units.
    engine::Vec2 Centre() const;
};

struct IngameScreen {
    engine::SceneObject* menu = nullptr;
    UIIngame* display = nullptr;
    GameOverReplays gameOver;
};

// `previewCells` per BoxColor value; the pause menu mirrors the home screen's two switches.
IngameScreen BuildIngame(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                         const BoardGeometry& board,
                         const std::array<const engine::Template*, 10>& previewCells,
                         ControlAudio* soundSwitch, ControlAudio* musicSwitch);
