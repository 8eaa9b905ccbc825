#pragma once
// One-shot sounds that give themselves back to the sound pool, effect objects that do the same
// after a delay, and the sound and music switches.

#include <vector>

#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

// On the sound template, so on every one-shot sound object.
class DespawnAudio : public engine::Component {
public:
    // Waits the clip's length in game time, then returns the object to the sound pool.
    engine::Routine Despawn();
    void OnStart() override;
    void OnFrame() override;
    bool IsWaiting() const { return isWait; }

private:
    bool isWait = false;
};

// On effect objects: back to the effect pool two seconds of game time after being started.
class DespawnEffect : public engine::Component {
public:
    engine::Routine Despawn();
};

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
