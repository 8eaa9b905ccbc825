#include "ui/sound_parts.h"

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

void ControlAudio::ShowPicture(const engine::Sprite& picture) {
    if (auto* image = Object().GetComponent<engine::Image>()) image->sprite = picture;
    for (engine::Image* image : mirrors) image->sprite = picture;
}

void ControlAudio::OnStart() {
    isON = true;
    if (Audio) Audio->SetActive(true);
    ShowPicture(On);
}

void ControlAudio::TurnOnOff() {
    isON = !isON;
    if (!isON) {
        if (isMusic && Audio) {
            if (auto* source = Audio->GetComponent<engine::AudioSource>()) source->Stop();
        }
        if (Audio) Audio->SetActive(false);
        ShowPicture(Off);
    } else {
        if (Audio) Audio->SetActive(true);
        if (isMusic && Audio) {
            if (auto* source = Audio->GetComponent<engine::AudioSource>()) source->Play();
        }
        ShowPicture(On);
    }
}
