#pragma once
// The five pool holders. Each adds a pool to its own scene object and publishes it in its
// static field; pools are reached only through these fields.
//
// Lifetime: made by the main scene's builder; a holder goes with its scene, and its
// OnDestroyed withdraws the field. The pooled objects are the scene's too: the controller,
// which outlives the scene, lets go of its board cells in LeaveScene.

#include "engine/pool.h"
#include "engine/scene_object.h"

class BoxPool : public engine::Component {
public:
    static engine::Pool* Pool;  // board cells
    void OnCreated() override;
    void OnDestroyed() override;
};

class HoldPool : public engine::Component {
public:
    static engine::Pool* pool;  // cells of the held-piece preview
    void OnCreated() override;
    void OnDestroyed() override;
};

class NextPool : public engine::Component {
public:
    static engine::Pool* pool;  // cells of the next-piece preview
    void OnCreated() override;
    void OnDestroyed() override;
};

class SoundPool : public engine::Component {
public:
    static engine::Pool* Pool;  // one-shot sounds
    void OnCreated() override;
    void OnDestroyed() override;
};

class EffectPool : public engine::Component {
public:
    static engine::Pool* pool;  // effect objects
    void OnCreated() override;
    void OnDestroyed() override;
};
