#pragma once
// The in-game display: the numbers of the playing screen, the four in-game menus, and the
// next and hold previews.

#include <any>
#include <array>
#include <utility>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/pool.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "game/game_display.h"
#include "game/types/enums.h"
#include "game/types/location.h"

class UIIngame : public engine::Component, public GameDisplay {
public:
    // Lifetime: made by the main scene's builder on its canvas and connected to the controller
    // as its display; goes with the scene, and its OnDestroyed clears the field, disconnects it
    // from the controller and leaves the bus. It points only into its own scene.
    static UIIngame* instance;

    // --- scene settings ---
    engine::SceneObject* pauseMenu = nullptr;
    engine::SceneObject* levelIngame = nullptr;
    engine::SceneObject* lostMenu = nullptr;
    engine::SceneObject* winMenu = nullptr;
    engine::SceneObject* gameOverMenu = nullptr;
    engine::SceneObject* classicAndHardModeIngame = nullptr;
    engine::SceneObject* classicIngame = nullptr;
    std::array<engine::SceneObject*, 20> mission1{};  // icon per MissonType value
    std::array<engine::SceneObject*, 20> mission2{};
    std::array<const engine::Template*, 10> box{};  // preview cell per BoxColor value
    engine::Vec2 firstNextPos{};
    float lengthOfBox = 1;  // the board's cell size: the previews are spaced by it
    engine::Text* mission1Text = nullptr;
    engine::Text* mission2Text = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Text* bestText = nullptr;
    engine::Text* speed = nullptr;
    engine::Text* countTime = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    void DisplayScore(int32_t score) override;
    void DisplayBest(int32_t best) override;
    void DisplayLevel(int32_t level) override;
    void DisplayMission1(MissonType type, int32_t left) override;
    void DisplayMission2(MissonType type, int32_t left) override;
    void DisplaySpeed(int32_t speedNumber) override;
    void DisplayCount(float secondsLeft) override;
    void DisplayPause(bool isPause);
    void OnRestart();
    void OnRevival();
    void OnLost();
    void OnWin();
    void OnGameOver();
    void OnReturnHome();
    void SpawnPiece(PieceType type, int32_t color, Location pivot, bool isNext) override;
    void SpawnHoldNext(Location location, int32_t color, bool isNext);
    engine::Vec2 PosOfNextBox(Location location) const;

private:
    using Answer = std::pair<EventID, void (UIIngame::*)()>;
    // What the display answers on the event bus, in the order it registers.
    static const std::array<Answer, 9>& Answers();
    void ShowPause();
    void HidePause();

    // The piece the preview being drawn shows: its shift centres it in the box.
    PieceType drawing = PieceType::None;
    bool listening = false;
};
