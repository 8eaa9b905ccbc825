#include "ui/ingame/ingame_screen.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "art/canvas_size.h"
#include "engine/widgets.h"
#include "game/pool_holders.h"
#include "game/types/enums.h"
#include "ui/control_names.h"
#include "ui/ingame/drop_controls.h"
#include "ui/ingame/game_call.h"
#include "ui/ingame/hold_hint.h"
#include "ui/ingame/ingame_menus.h"
#include "ui/ingame/play_feedback.h"
#include "ui/ingame/touch_gestures.h"
#include "ui/ingame/ui_ingame.h"
#include "ui/screen_kit.h"

namespace {

using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;

// Where the two goal icons stand at the top of a level.
constexpr float kGoalIcon1 = -118;
constexpr float kGoalIcon2 = 36;
// The play controls' size in landscape: 54 CSS px on a phone 390 px high.
constexpr float kLandscapeButton = 132;
constexpr float kLandscapePause = 120;

void BuildEffects(screen_kit::ScreenKit& kit, engine::SceneObject* ingame,
                  const BoardGeometry& board, engine::Text* modeName, engine::Text* levelName) {
    using engine::SceneObject;
    using engine::Vec2;
    // Over the board and the numbers, under the menus.
    kit.Object("EffectPool", ingame)->AddComponent<EffectPool>();
    const float canvasPerWorld = board.CanvasPerWorld();
    const float cell = board.lengthOfBox * canvasPerWorld;
    auto motion = [](SceneObject& o, float life, float rise, bool fade) {
        auto* m = o.AddComponent<EffectMotion>();
        m->life = life;
        m->rise = rise;
        m->fade = fade;
    };
    // On the canvas, which is always active: it must see a game begin even while the in-game
    // screen is still hidden.
    auto* feedback = ingame->GetTransform().Parent()->Object().AddComponent<PlayFeedback>();
    feedback->flash = kit.Rt().AddTemplate("effect-flash", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"dim", {cell * kBoardWidth, cell}};
        image->size = {cell * kBoardWidth, cell};
        motion(o, 0.3f, 0, true);
    });
    feedback->pulse = kit.Rt().AddTemplate("effect-pulse", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"pulse", {cell * 1.3f, cell * 1.3f}};
        image->size = image->sprite.size;
        motion(o, 0.35f, 0, true);
    });
    feedback->tick = kit.Rt().AddTemplate("effect-tick", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"pulse", {64, 64}};
        image->size = {64, 64};
        motion(o, 0.5f, 0, true);
    });
    feedback->popup = kit.Rt().AddTemplate("effect-popup", [=](SceneObject& o) {
        auto* points = o.AddComponent<engine::Text>();
        points->size = {300, 50};
        points->fontSize = 40;
        points->bold = true;
        points->color = kAccent;
        SceneObject* word = o.GetRuntime().CreateObject("effect-word", &o.GetTransform());
        word->GetTransform().SetLocalPosition({0, -36, 0});
        auto* text = word->AddComponent<engine::Text>();
        text->size = {300, 36};
        text->fontSize = 28;
        text->bold = true;
        text->color = kInk;
        motion(o, 1.1f, 60, false);
    });
    feedback->banner = kit.Rt().AddTemplate("effect-banner", [=](SceneObject& o) {
        auto* strip = o.AddComponent<engine::Image>();
        strip->sprite = {"dim", {cell * kBoardWidth, 70}};
        strip->size = {cell * kBoardWidth, 70};
        SceneObject* words = o.GetRuntime().CreateObject("effect-banner-text", &o.GetTransform());
        auto* text = words->AddComponent<engine::Text>();
        text->size = {cell * kBoardWidth, 60};
        text->fontSize = 40;
        text->bold = true;
        text->color = kAccent;
        motion(o, 1.3f, 0, false);
    });
    feedback->missionIcons = {Vec2{kGoalIcon1, 420}, Vec2{kGoalIcon2, 420}};
    // What the goals ask, over the top of the board as a level begins.
    const float boardX = board.Centre().x * canvasPerWorld;
    SceneObject* goals =
        kit.Panel("goal-labels", ingame, {boardX, 300}, {360, 84}, "dim", {0, 0, 0, 190});
    feedback->goalLabels = goals;
    feedback->goalText = kit.Label("goal-text", goals, "", {0, 0}, {350, 80}, 24, kAccent, true);
    feedback->canvasUnitsPerWorld = canvasPerWorld;
    feedback->modeName = modeName;
    feedback->levelName = levelName;
}

void BuildBoardTouch(screen_kit::ScreenKit& kit, engine::SceneObject* ingame,
                     const BoardGeometry& board) {
    // Over the board, after the effects so that an effect never takes a finger meant for it.
    const float canvasPerWorld = board.CanvasPerWorld();
    const float cell = board.lengthOfBox * canvasPerWorld;
    const engine::Vec2 centre = board.Centre();
    engine::SceneObject* o = kit.Object(controls::kBoardTouch, ingame,
                                        {centre.x * canvasPerWorld, centre.y * canvasPerWorld});
    auto* area = o->AddComponent<engine::TouchArea>();
    area->size = {cell * kBoardWidth, cell * kBoardHeight};
    auto* gestures = o->AddComponent<TouchGestures>();
    gestures->cellSize = cell;
    area->onTouch = [gestures](engine::TouchArea::Phase phase, engine::Vec2 at) {
        gestures->Touch(phase, at);
    };
}

}  // namespace

float BoardGeometry::CanvasPerWorld() const {
    return static_cast<float>(art::kCanvasHeight) / (2 * cameraOrthographicSize);
}

engine::Vec2 BoardGeometry::Centre() const {
    return firstPos +
           engine::Vec2{lengthOfBox * (kBoardWidth - 1) / 2, lengthOfBox * (kBoardHeight - 1) / 2};
}

IngameScreen BuildIngame(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                         const BoardGeometry& board,
                         const std::array<const engine::Template*, 10>& previewCells,
                         ControlAudio* soundSwitch, ControlAudio* musicSwitch) {
    using engine::SceneObject;
    IngameScreen screen;
    SceneObject* ingame = kit.Object("IngameMenu", canvas);
    screen.menu = ingame;

    // The numbers across the top.
    SceneObject* shared = kit.Object("ClassicAndHardModeIngame", ingame);
    kit.Label("score-label", shared, "SCORE", {-170, 440}, {160, 30}, 20, kMuted, true);
    engine::Text* score = kit.Label("score", shared, "0", {-170, 405}, {200, 44}, 36, kInk, true);
    kit.Label("best-label", shared, "BEST", {10, 440}, {160, 30}, 20, kMuted, true);
    engine::Text* best = kit.Label("best", shared, "0", {10, 405}, {200, 44}, 36, kAccent, true);
    SceneObject* classicOnly = kit.Object("ClassicIngame", ingame);
    kit.Label("speed-label", classicOnly, "SPEED", {202, 20}, {130, 30}, 20, kMuted, true);
    engine::Text* speed =
        kit.Label("speed", classicOnly, "1", {202, -14}, {130, 44}, 36, kInk, true);

    SceneObject* levelPanel = kit.Object("LevelIngame", ingame);
    kit.Label("level-label", levelPanel, "LEVEL", {-210, 440}, {120, 30}, 20, kMuted, true);
    engine::Text* level =
        kit.Label("level", levelPanel, "1", {-210, 405}, {120, 44}, 36, kInk, true);
    std::array<SceneObject*, 20> icons1{};
    std::array<SceneObject*, 20> icons2{};
    for (int kind = 0; kind < 20; ++kind) {
        if (!IsMissonType(kind)) continue;
        const std::string sprite = fmt::format("mission-{}", kind);
        icons1[static_cast<size_t>(kind)] = kit.Panel(fmt::format("mission1-{}", kind), levelPanel,
                                                      {kGoalIcon1, 420}, {56, 56}, sprite);
        icons2[static_cast<size_t>(kind)] = kit.Panel(fmt::format("mission2-{}", kind), levelPanel,
                                                      {kGoalIcon2, 420}, {56, 56}, sprite);
    }
    // Each count starts clear of its icon and has room for four digits.
    engine::Text* m1 =
        kit.Label("mission1", levelPanel, "0", {kGoalIcon1 + 84, 420}, {104, 44}, 30, kInk, true);
    engine::Text* m2 =
        kit.Label("mission2", levelPanel, "0", {kGoalIcon2 + 84, 420}, {104, 44}, 30, kInk, true);
    m1->align = engine::TextAlign::Left;
    m2->align = engine::TextAlign::Left;
    // The numbers across the top keep clear of a notch.
    for (SceneObject* group : {shared, levelPanel}) {
        for (engine::Transform* child : group->GetTransform().Children()) {
            if (child->LocalPosition().y < 400) continue;
            engine::Anchor* anchor = screen_kit::ScreenKit::AnchorOf(&child->Object());
            anchor->portrait.clear = engine::Anchor::Top;
            anchor->landscape.clear = engine::Anchor::Top;
        }
    }

    // Which game this is, in the right-hand column under the speed: the column's boxes end
    // short of the canvas's edge and of the board. A level's name is an author's, of any
    // length: it wraps onto two lines, set regular so that the longest single word fits.
    engine::Text* modeName =
        kit.Label("mode-name", ingame, "", {202, -80}, {130, 30}, 20, kAccent, true);
    engine::Text* levelName =
        kit.Label("level-name", levelPanel, "", {202, -122}, {130, 50}, 18, kMuted);
    levelName->wrap = true;

    BuildEffects(kit, ingame, board, modeName, levelName);
    BuildBoardTouch(kit, ingame, board);

    kit.Label("next-label", ingame, "NEXT", {202, 350}, {130, 30}, 20, kMuted, true);
    kit.Label("hold-label", ingame, "HOLD", {202, 185}, {130, 30}, 20, kMuted, true);
    // In the hold box itself, which stays empty until the player first holds: the hint goes
    // as the held piece arrives in its place.
    engine::Text* holdHint =
        kit.Label("hold-hint", ingame, "keeps the\nnext piece,\nnot the\nfalling one", {202, 118},
                  {140, 96}, 19, kInk);
    ingame->GetTransform().Parent()->Object().AddComponent<HoldHint>()->hint = &holdHint->Object();

    // The play controls have keys of their own: the focus is for menus.
    engine::Button* pause =
        kit.MakeButton(controls::kPause, ingame, {222, 422}, {76, 76}, "icon-pause", "",
                       OnGame([](ControlGame& g) { g.Pause(); }));
    pause->focusable = false;
    engine::Anchor* pauseAnchor = screen_kit::ScreenKit::AnchorOf(&pause->Object());
    pauseAnchor->portrait.clear = engine::Anchor::Top;
    // A landscape phone is short: a finger's width there is more of the canvas. The button goes
    // to the top right corner, clear of the previews' labels.
    pauseAnchor->landscape = {engine::Anchor::Right,
                              engine::Anchor::Top,
                              true,
                              {200, 414},
                              true,
                              {kLandscapePause, kLandscapePause}};

    // Along the bottom, above the banner; in landscape beside the board, under the thumbs:
    // moving on the left, turning and holding on the right.
    struct Control {
        const char* name;
        engine::Vec2 at;
        const char* face;
        bool held;
        engine::Vec2 landscapeAt;
        uint8_t landscapeEdge;
    };
    const std::array<Control, 5> play{{
        {controls::kLeft, {-205, -370}, "icon-left", true, {-170, -250}, engine::Anchor::Left},
        {controls::kRight, {-90, -370}, "icon-right", true, {-20, -250}, engine::Anchor::Left},
        {controls::kDown, {25, -370}, "icon-down", true, {-95, -395}, engine::Anchor::Left},
        {controls::kHold, {140, -370}, "icon-hold", false, {20, -250}, engine::Anchor::Right},
        {controls::kRotate, {214, -255}, "icon-rotate", false, {170, -250}, engine::Anchor::Right},
    }};
    auto* drops = ingame->AddComponent<DropControls>();
    const std::array<std::pair<std::function<void()>, std::function<void()>>, 5> calls{{
        {OnGame([](ControlGame& g) { g.MoveHorizontal(true); }),
         OnGame([](ControlGame& g) { g.StopHorizontal(true); })},
        {OnGame([](ControlGame& g) { g.MoveHorizontal(false); }),
         OnGame([](ControlGame& g) { g.StopHorizontal(false); })},
        // Held it falls fast; with the instant drop on, a double tap drops.
        {[drops] { drops->DownPressed(); }, [drops] { drops->DownReleased(); }},
        {OnGame([](ControlGame& g) { g.Hold(); }), nullptr},
        {OnGame([](ControlGame& g) { g.Rotate(); }), nullptr},
    }};
    for (size_t i = 0; i < play.size(); ++i) {
        const Control& c = play[i];
        engine::Button* b = nullptr;
        if (c.held) {
            b = kit.HeldButton(c.name, ingame, c.at, {104, 104}, c.face, calls[i].first,
                               calls[i].second);
        } else {
            b = kit.MakeButton(c.name, ingame, c.at, {104, 104}, c.face, "", calls[i].first);
            b->focusable = false;
        }
        engine::Anchor* anchor = screen_kit::ScreenKit::AnchorOf(&b->Object());
        anchor->portrait.edges = engine::Anchor::Bottom;
        anchor->landscape = {static_cast<uint8_t>(c.landscapeEdge | engine::Anchor::Bottom),
                             engine::Anchor::None,
                             true,
                             c.landscapeAt,
                             true,
                             {kLandscapeButton, kLandscapeButton}};
    }

    const IngameMenus menus = BuildIngameMenus(kit, canvas, ingame, soundSwitch, musicSwitch);
    screen.gameOver = menus.replays;

    auto* display = canvas->AddComponent<UIIngame>();
    screen.display = display;
    display->pauseMenu = menus.pause;
    display->lostMenu = menus.lost;
    display->winMenu = menus.win;
    display->gameOverMenu = menus.gameOver;
    display->levelIngame = levelPanel;
    display->classicAndHardModeIngame = shared;
    display->classicIngame = classicOnly;
    display->mission1 = icons1;
    display->mission2 = icons2;
    display->box = previewCells;
    display->firstNextPos = board.firstNextPos;
    display->lengthOfBox = board.lengthOfBox;
    display->mission1Text = m1;
    display->mission2Text = m2;
    display->levelText = level;
    display->scoreText = score;
    display->bestText = best;
    display->speed = speed;
    display->countTime = menus.countdown;
    return screen;
}
