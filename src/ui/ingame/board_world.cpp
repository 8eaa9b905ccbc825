/*
 * Builds the objects seen through the camera, along with the sound pool and music, and returns
 * pointers to them in a BoardWorld. Cells are not placed here: the code registers a template per
 * colour for the board and another for the previews, and creates the pools beside them. Sizes
 * derive from the board's cell length, so the frame, cells, shadow and previews scale together.
 */
#include "ui/ingame/board_world.h"

#include <fmt/format.h>

#include <string>

#include "game/control_box.h"
#include "game/pool_holders.h"
#include "game/types/enums.h"
#include "ui/ingame/landing_shadow.h"
#include "ui/screen_kit.h"
#include "ui/sound_parts.h"

namespace {

// The board colours: index = BoxColor value.
constexpr int kColours[] = {1, 2, 3, 4, 5, 6, 7, 9};

}  // namespace

BoardWorld BuildBoardWorld(screen_kit::ScreenKit& kit, const WorldLayout& layout,
                           const engine::AudioClip* musicClip) {
    using engine::SceneObject;
    using engine::Vec2;
    const BoardGeometry& geometry = layout.board;
    BoardWorld world;
    SceneObject* camera = kit.Object("Main Camera", nullptr);
    camera->AddComponent<engine::Camera>()->orthographicSize = geometry.cameraOrthographicSize;

    world.background = kit.Object("Background", nullptr);
    auto* backdrop = world.background->AddComponent<engine::SpriteRenderer>();
    backdrop->sprite = {"backdrop", layout.backgroundSize};
    // The draw orders rise from backdrop (-10) to frame (-5) to preview cells (1); a new layer has
    // to fit between them.
    backdrop->order = -10;
    backdrop->coverView = true;

    world.playField = kit.Object("PlayField", nullptr, layout.playFieldPosition);
    const float board = geometry.lengthOfBox;
    auto* frame = world.playField->AddComponent<engine::SpriteRenderer>();
    const Vec2 boardSize{board * kBoardWidth, board * kBoardHeight};
    frame->sprite = {"board", boardSize};
    frame->order = -5;
    // The frame's sprite is centred on the board's middle cell.
    const Vec2 centre = geometry.Centre();
    world.playField->GetTransform().SetLocalPosition({centre.x, centre.y, 0});

    SceneObject* cells = kit.Object("BoxPool", world.playField);
    // The play field was just moved to the board's centre, so the pool is set back to the world
    // origin. This has to follow that move, or the parent would carry the pool along with it.
    cells->GetTransform().SetPosition({0, 0, 0});
    cells->AddComponent<BoxPool>();

    // The colour value is also the array index. No entry is made for 0 or 8, so those two of the
    // ten slots stay null, and a value above 9 would need a larger array.
    for (int c : kColours) {
        world.cells[static_cast<size_t>(c)] =
            kit.Rt().AddTemplate(fmt::format("Box{}", c), [c, board](SceneObject& o) {
                auto* sprite = o.AddComponent<engine::SpriteRenderer>();
                sprite->sprite = {fmt::format("cell-{}", c), {board, board}};
                o.AddComponent<ControlBox>();
            });
    }

    SceneObject* shadow = kit.Object("LandingShadow", world.playField);
    shadow->GetTransform().SetPosition({0, 0, 0});
    auto* outline = shadow->AddComponent<LandingShadow>();
    outline->cellSize = board;

    // Preview cells keep the cell spacing the display computes (47 x the cell size); the pool's
    // object scales them down to preview size.
    const float spacing = 47 * board;
    // The scale cancels the enlarged spacing. With a cell length of 0.5, spacing is 23.5, and the
    // default preview size of 0.42 gives a scale of about 0.0179; 23.5 times that is 0.42 again.
    const float previewScale = layout.previewCellSize / spacing;
    for (int c : kColours) {
        world.previewCells[static_cast<size_t>(c)] =
            kit.Rt().AddTemplate(fmt::format("PreviewBox{}", c), [c, spacing](SceneObject& o) {
                auto* sprite = o.AddComponent<engine::SpriteRenderer>();
                sprite->sprite = {fmt::format("cell-{}", c), {spacing, spacing}};
                sprite->order = 1;
            });
    }
    // The scale goes on the pool's object, so it shrinks the cells and the gaps between them
    // alike. The position is set in world terms, unaffected by the play field's own offset.
    auto preview = [&](const std::string& name, Vec2 at) {
        SceneObject* o = kit.Object(name, world.playField);
        o->GetTransform().SetPosition({at.x, at.y, 0});
        o->GetTransform().SetLocalScale({previewScale, previewScale, 1});
        return o;
    };
    preview("NextPool", layout.nextPreviewPosition)->AddComponent<NextPool>();
    preview("HoldPool", layout.holdPreviewPosition)->AddComponent<HoldPool>();

    // The sounds and the music have no parent, so hiding the play field on the way back to the
    // home screen does not switch them off.
    world.sounds = kit.Object("SoundPool", nullptr);
    world.sounds->AddComponent<SoundPool>();
    world.sound = kit.Rt().AddTemplate("Audio", [](SceneObject& o) {
        o.AddComponent<engine::AudioSource>();
        o.AddComponent<DespawnAudio>();
    });

    world.music = kit.Object("Music", nullptr);
    auto* loop = world.music->AddComponent<engine::AudioSource>();
    loop->clip = musicClip;
    loop->loop = true;
    loop->playOnStart = true;
    return world;
}
