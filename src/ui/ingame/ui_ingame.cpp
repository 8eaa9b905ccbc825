/*
 * Shows the state of a game: its numbers, the menus over the board, and the next and hold
 * previews. Menus follow events through the Answers table, which both OnStart and OnDestroyed
 * walk, so what is registered is also what is removed. The Display methods write straight into the
 * scene's texts and icons, and a field left unset is skipped. For a preview, SpawnPiece empties
 * that preview's pool, notes the piece in drawing and spawns it cell by cell; PosOfNextBox then
 * reads drawing to centre the cells.
 */
#include "ui/ingame/ui_ingame.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/runtime.h"
#include "events/event_dispatcher_extension.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "game/shape_table.h"
#include "ui/control_ui.h"
#include "ui/home/ui_home.h"
#include "ui/level_list/add_level_view.h"

UIIngame* UIIngame::instance = nullptr;

namespace {

constexpr float kPreviewCell = 47.0f;      // preview cell pitch, in board cell sizes
constexpr float kPreviewHalfCell = 23.5f;  // the centring shift

// Nearest integer, halves to even (the default rounding mode), kept inside int range so a
// wild scene value cannot make the conversion undefined.
int RoundToInt(float value) {
    const float r = std::nearbyint(value);
    // NaN fails both range tests below, so it has to be caught before the cast.
    if (std::isnan(r)) return 0;
    if (r <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    // The largest int has no exact float and becomes 2147483648, one too many for an int, so
    // equality must be clamped too.
    if (r >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(r);
}

void Show(engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

void Write(engine::Text* text, int value) {
    if (text) text->SetText(fmt::format("{}", value));
}

void ShowMissionIcon(const std::array<engine::SceneObject*, 20>& icons, MissonType type) {
    for (size_t i = 0; i < icons.size(); ++i) {
        // The icon's index is the mission type's value. Every other icon is switched off in the
        // same pass, and a type beyond the table hides them all.
        if (icons[i]) icons[i]->SetActive(static_cast<int>(i) == static_cast<int>(type));
    }
}

engine::Pool* PreviewPool(bool isNext) {
    // Each preview has its own pool, so clearing one to redraw it leaves the other alone.
    return isNext ? NextPool::pool : HoldPool::pool;
}

}  // namespace

void UIIngame::OnCreated() {
    engine::ClaimInstance(instance, this);
}

const std::array<UIIngame::Answer, 9>& UIIngame::Answers() {
    // Built once, on the first call. Restart, next level and revival share one answer because all
    // three only need the menus closed. A new event needs just a row here.
    static const std::array<Answer, 9> answers{{
        {EventID::ReturnHome, &UIIngame::OnReturnHome},
        {EventID::Pause, &UIIngame::ShowPause},
        {EventID::Continue, &UIIngame::HidePause},
        {EventID::Restart, &UIIngame::OnRestart},
        {EventID::NextLevel, &UIIngame::OnRestart},
        {EventID::Lost, &UIIngame::OnLost},
        {EventID::Win, &UIIngame::OnWin},
        {EventID::GameOver, &UIIngame::OnGameOver},
        {EventID::Revival, &UIIngame::OnRestart},
    }};
    return answers;
}

void UIIngame::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
    if (ControlGame::instance) ControlGame::instance->ForgetDisplay(this);
    // The bus may outlive the display; a callback left on it would call into freed memory.
    if (!listening || !Observer::EventDispatcher::HasInstance()) return;
    // The callbacks are built from the same object and method as in OnStart, so that they match
    // the ones registered.
    for (const auto& [id, answer] : Answers()) {
        Observer::EventDispatcher::Instance().RemoveListener(id, Observer::Callback(this, answer));
    }
}

void UIIngame::OnStart() {
    // A second display has already asked to go; it must not answer events meanwhile.
    if (instance != this) return;
    for (const auto& [id, answer] : Answers()) {
        Observer::EventDispatcherExtension::RegisterListener(this, id,
                                                             Observer::Callback(this, answer));
    }
    // Set only after registering, so a display that returned early above has nothing to remove
    // when it is destroyed.
    listening = true;

    Show(pauseMenu, false);
    Show(gameOverMenu, false);
    Show(lostMenu, false);
    Show(winMenu, false);
}

// --- numbers ---

void UIIngame::DisplayScore(int32_t score) {
    Write(scoreText, score);
}

void UIIngame::DisplayBest(int32_t best) {
    Write(bestText, best);
}

void UIIngame::DisplayLevel(int32_t level) {
    Write(levelText, level);
}

void UIIngame::DisplayMission1(MissonType type, int32_t left) {
    ShowMissionIcon(mission1, type);
    Write(mission1Text, left);
}

void UIIngame::DisplayMission2(MissonType type, int32_t left) {
    ShowMissionIcon(mission2, type);
    // The last line uses the text directly, so an unset one must leave here. Without a second goal
    // its number is hidden and not written.
    if (!mission2Text) return;
    if (type != MissonType::None) Write(mission2Text, left);
    mission2Text->Object().SetActive(type != MissonType::None);
}

void UIIngame::DisplaySpeed(int32_t speedNumber) {
    Write(speed, speedNumber);
}

void UIIngame::DisplayCount(float secondsLeft) {
    // Halves go to the even number, so 9.5 shows 10 and 8.5 shows 8.
    Write(countTime, RoundToInt(secondsLeft));
}

// --- menus ---

void UIIngame::DisplayPause(bool isPause) {
    Show(pauseMenu, isPause);
}

void UIIngame::ShowPause() {
    Show(pauseMenu, true);
}

void UIIngame::HidePause() {
    Show(pauseMenu, false);
}

void UIIngame::OnRestart() {
    Show(pauseMenu, false);
    Show(winMenu, false);
    Show(lostMenu, false);
    Show(gameOverMenu, false);
}

void UIIngame::OnRevival() {
    OnRestart();
}

void UIIngame::OnLost() {
    // A game already revived has no countdown left: it goes straight on to game over, and the
    // lost menu would only flash up for a moment.
    if (ControlGame::instance && ControlGame::instance->countTime <= 0) return;
    // The lost menu may be followed by a revival, which closes it through OnRestart, or by game
    // over, which puts its own menu in its place.
    Show(lostMenu, true);
}

void UIIngame::OnWin() {
    Show(winMenu, true);
}

void UIIngame::OnGameOver() {
    Show(lostMenu, false);
    Show(gameOverMenu, true);
}

void UIIngame::OnReturnHome() {
    // The menu changes before the controller is looked up, so the way home works without one.
    if (ControlUI::instance) ControlUI::instance->ChangeMenu(static_cast<int>(Menu::Home));
    OnRestart();
    const ControlGame* game = ControlGame::instance;
    if (!game) return;
    Show(game->playField, false);
    const UIHome* home = UIHome::instance;
    if (!home) return;
    if (game->gameMode != GameMode::Level) {
        Show(home->ChangeLevel, false);
    } else if (home->Content) {
        // The level just played may have opened the next one.
        if (auto* view = home->Content->GetComponent<AddLevelView>()) view->UpdateLock();
    }
}

// --- previews ---

void UIIngame::SpawnPiece(PieceType type, int32_t color, Location pivot, bool isNext) {
    engine::Pool* pool = PreviewPool(isNext);
    if (!pool) return;
    // Cleared before the shape is looked up, so an empty hold slot also wipes the piece drawn
    // there before.
    pool->DespawnAll();
    const ShapeInfo* shape = Shape(type);
    if (!shape) return;  // an empty hold slot
    // Must be set before the loop, since the position of each cell depends on the shape being
    // drawn.
    drawing = type;
    for (const CellOffset& cell : shape->Cells()) {
        const CellOffset at = PreviewOffset(type, cell);
        SpawnHoldNext(Location(pivot.x + at.dx, pivot.y + at.dy), color, isNext);
    }
}

void UIIngame::SpawnHoldNext(Location location, int32_t color, bool isNext) {
    engine::Pool* pool = PreviewPool(isNext);
    if (!pool) return;
    // A colour with no preview cell draws nothing rather than reading past the table.
    if (color < 0 || static_cast<size_t>(color) >= box.size() || !box[static_cast<size_t>(color)]) {
        return;
    }
    engine::SceneObject* copy = pool->Spawn(*box[static_cast<size_t>(color)]);
    const engine::Vec2 p = PosOfNextBox(location);
    // A reused copy may still carry its last place and scale, so both are set on each spawn.
    copy->GetTransform().SetLocalPosition({p.x, p.y, 0});
    copy->GetTransform().SetLocalScale({1, 1, 1});
}

engine::Vec2 UIIngame::PosOfNextBox(Location location) const {
    // With lengthOfBox 1 and firstNextPos.x 0, a cell at x = 2 lies at 94, or at 94 - 23.5 = 70.5
    // when the shape shifts left. The upward shift adds its half cell instead. Without a shape
    // neither applies.
    const float u = kPreviewCell * lengthOfBox;
    const float h = kPreviewHalfCell * lengthOfBox;
    const ShapeInfo* shape = Shape(drawing);
    const bool left = shape && shape->previewShiftLeft;
    const bool up = shape && shape->previewShiftUp;
    return {firstNextPos.x + u * static_cast<float>(location.x) - (left ? h : 0.0f),
            firstNextPos.y + u * static_cast<float>(location.y) + (up ? h : 0.0f)};
}
