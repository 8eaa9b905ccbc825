#pragma once
// The world the playing screen shows through the camera: the backdrop, the board's frame with
// its cell pool and landing shadow, the next and hold previews, the sound pool and the music.

#include <array>

#include "engine/math.h"
#include "engine/pool.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "ui/ingame/ingame_screen.h"

namespace screen_kit {
class ScreenKit;
}

// Where the world's parts go, as the scene settings say, in world units.
struct WorldLayout {
    BoardGeometry board;
    engine::Vec2 backgroundSize{};
    engine::Vec2 playFieldPosition{};
    engine::Vec2 nextPreviewPosition{};
    engine::Vec2 holdPreviewPosition{};
    float previewCellSize = 0.42f;
};

struct BoardWorld {
    engine::SceneObject* background = nullptr;
    engine::SceneObject* playField = nullptr;
    engine::SceneObject* music = nullptr;
    engine::SceneObject* sounds = nullptr;  // the one-shot sounds' pool
    // Per BoxColor value.
    std::array<const engine::Template*, 10> cells{};
    std::array<const engine::Template*, 10> previewCells{};
    const engine::Template* sound = nullptr;  // a one-shot sound, given back when it ends
};

// `musicClip` may be null: the music then plays nothing.
BoardWorld BuildBoardWorld(screen_kit::ScreenKit& kit, const WorldLayout& layout,
                           const engine::AudioClip* musicClip);
