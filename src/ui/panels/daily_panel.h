#pragma once
// The daily challenge's panel from the home screen: today's date, today's score, the best daily
// score and the streak, Play (the day's counted attempt, or practice once it is played), and
// once the day is played, Share of the day's result.

#include <functional>
#include <string>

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

    // Where today's score stands while its Share is beside it.
    static constexpr float kScoreBesideShare = -62;

    // --- scene settings ---
    engine::SceneObject* panel = nullptr;
    engine::Text* date = nullptr;
    engine::Text* today = nullptr;
    engine::Text* best = nullptr;
    engine::Text* streak = nullptr;
    engine::Text* playCaption = nullptr;
    engine::SceneObject* shareButton = nullptr;
    engine::Text* notice = nullptr;
    // Hands the day's result, as the words given, to the player with the day's game; returns
    // what to tell them. Null: no Share.
    std::function<std::string(const std::string& result)> share;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    void Open();
    void Close();
    // Starts the day's game.
    void Play();
    void Refresh();
    void Share();
    // The day's result in a line to send: the day, the score and the streak.
    std::string ResultText() const;
};

DailyPanel* BuildDailyPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                            std::function<std::string(const std::string& result)> share);
