#pragma once
// What the end panels and the restart question say: the game-over panel's score, "New best!"
// and numbers, the win panel's level and numbers, and the question a restart from the pause
// menu asks before it throws away a scored Classic or Hard Mode game.

#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

struct GameNumbers;

class GamePanels : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static GamePanels* instance;

    // --- scene settings ---
    engine::Text* overScore = nullptr;
    engine::Text* overBest = nullptr;  // "New best!" or nothing
    engine::Text* overLabels = nullptr;
    engine::Text* overValues = nullptr;
    engine::Text* winLevel = nullptr;  // "Level 3"
    engine::Text* winName = nullptr;   // the level's name
    engine::Text* winLabels = nullptr;
    engine::Text* winValues = nullptr;
    engine::SceneObject* restartQuestion = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // The pause menu's restart: asks first when there is a scored game to lose.
    void AskRestart();
    void ConfirmRestart();
    void KeepPlaying();

    void FillGameOver();
    void FillWin();

    // "1:05", minutes and seconds of game time.
    static std::string Clock(double seconds);
    // The label and value columns of the numbers; speed only where it changes.
    static void Columns(const GameNumbers& n, bool withSpeed, std::string& labels,
                        std::string& values);

private:
    bool listening = false;
};
