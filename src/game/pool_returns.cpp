#include "game/pool_returns.h"

#include "engine/widgets.h"
#include "game/pool_holders.h"

engine::Routine DespawnAudio::Despawn() {
    const auto* source = Object().GetComponent<engine::AudioSource>();
    co_await engine::WaitGameSeconds{source ? source->Length() : 0.0f};
    // The controller's routine and this object's own both wait; the first to finish returns the
    // object, and deactivation ends the other.
    if (SoundPool::Pool && SoundPool::Pool->IsSpawned(&Object()))
        SoundPool::Pool->Despawn(&Object());
    isWait = false;
}

void DespawnAudio::OnStart() {
    isWait = false;
}

void DespawnAudio::OnFrame() {
    if (Object().ActiveInHierarchy() && !isWait) {
        StartRoutine(Despawn());
        isWait = true;
    }
}

engine::Routine DespawnEffect::Despawn() {
    co_await engine::WaitGameSeconds{2};
    if (EffectPool::pool) EffectPool::pool->Despawn(&Object());
}
