/*
 * Gives each holder's scene object a pool when the holder is created and publishes it in a static
 * pointer that the rest of the game reads. The pointer is null before that and again once the
 * publishing holder is destroyed.
 */
#include "game/pool_holders.h"

engine::Pool* BoxPool::Pool = nullptr;
engine::Pool* HoldPool::pool = nullptr;
engine::Pool* NextPool::pool = nullptr;
engine::Pool* SoundPool::Pool = nullptr;
engine::Pool* EffectPool::pool = nullptr;

namespace {
void Publish(engine::Component& holder, engine::Pool*& field) {
    field = holder.Object().AddComponent<engine::Pool>();
}
void Withdraw(engine::Component& holder, engine::Pool*& field) {
    // Clears the field only if it still shows this holder's pool: a newer holder may have
    // published its own already.
    if (field && &field->Object() == &holder.Object()) field = nullptr;
}
}  // namespace

void BoxPool::OnCreated() {
    Publish(*this, Pool);
}
void BoxPool::OnDestroyed() {
    Withdraw(*this, Pool);
}
void HoldPool::OnCreated() {
    Publish(*this, pool);
}
void HoldPool::OnDestroyed() {
    Withdraw(*this, pool);
}
void NextPool::OnCreated() {
    Publish(*this, pool);
}
void NextPool::OnDestroyed() {
    Withdraw(*this, pool);
}
void SoundPool::OnCreated() {
    Publish(*this, Pool);
}
void SoundPool::OnDestroyed() {
    Withdraw(*this, Pool);
}
void EffectPool::OnCreated() {
    Publish(*this, pool);
}
void EffectPool::OnDestroyed() {
    Withdraw(*this, pool);
}
