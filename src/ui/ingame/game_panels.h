#pragma once
// What the end panels and the pause menu's questions say: the game-over panel's score, "New
// best!" and numbers, the win panel's level and numbers, the question a restart asks before it
// throws away a scored Classic or Hard Mode game, and the one that Restart or Home asks before
// it ends the day's counted attempt.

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
    engine::SceneObject* dailyQuestion = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // The pause menu's restart: asks first when there is a scored game to lose, or the day's
    // attempt to end.
    void AskRestart();
    void ConfirmRestart();
    // The pause menu's Home: asks first when it would end the day's attempt.
    void AskHome();
    // The day's attempt ends as it stands, and the Restart or Home asked for goes ahead.
    void EndDailyAttempt();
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
    bool leavingHome = false;  // what the daily question's "End it" goes on to
};
