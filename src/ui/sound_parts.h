#pragma once
// The sound and music switches. The one-shot sounds and effects that give themselves back to
// their pools are the game's (game/pool_returns.h).

#include <vector>

#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "game/pool_returns.h"

// A toggle button for sound or music.
class ControlAudio : public engine::Component {
public:
    engine::Sprite On;
    engine::Sprite Off;
    bool isMusic = false;
    engine::SceneObject* Audio = nullptr;  // what the switch turns on and off
    // Other buttons showing this same switch (the pause menu's), kept in the same picture.
    std::vector<engine::Image*> mirrors;

    void OnStart() override;
    void TurnOnOff();
    bool IsOn() const { return isON; }

private:
    void ShowPicture(const engine::Sprite& picture);
    bool isON = true;
};
