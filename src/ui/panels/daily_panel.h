#pragma once
// The daily challenge's panel from the home screen: today's date, today's score, the best daily
// score and the streak, and Play (the day's counted attempt, or practice once it is played).

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace screen_kit {
class ScreenKit;
}

class DailyPanel : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static DailyPanel* instance;

    // --- scene settings ---
    engine::SceneObject* panel = nullptr;
    engine::Text* date = nullptr;
    engine::Text* today = nullptr;
    engine::Text* best = nullptr;
    engine::Text* streak = nullptr;
    engine::Text* playCaption = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    void Open();
    void Close();
    // Starts the day's game.
    void Play();
    void Refresh();
};

DailyPanel* BuildDailyPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas);
