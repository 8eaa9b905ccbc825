#pragma once
// Pooled one-shot objects that give themselves back: sounds when their clip ends, effects after
// a delay.

#include "engine/routine.h"
#include "engine/scene_object.h"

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
