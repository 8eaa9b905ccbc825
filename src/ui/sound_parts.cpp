#include "ui/sound_parts.h"

void ControlAudio::ShowPicture(const engine::Sprite& picture) {
    if (auto* image = Object().GetComponent<engine::Image>()) image->sprite = picture;
    for (engine::Image* image : mirrors) image->sprite = picture;
}

void ControlAudio::OnStart() {
    isON = true;
    if (Audio) Audio->SetActive(true);
    ShowPicture(On);
}

namespace {
// Every sound under `o` that is playing now, one-shots included, stops.
void StopAll(engine::SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (auto* source = engine::As<engine::AudioSource>(c.get())) source->Stop();
    }
    for (engine::Transform* child : o.GetTransform().Children()) StopAll(child->Object());
}
}  // namespace

void ControlAudio::TurnOnOff() {
    isON = !isON;
    if (!isON) {
        if (isMusic && Audio) {
            if (auto* source = Audio->GetComponent<engine::AudioSource>()) source->Stop();
        }
        // Switched off means silent now: a sound already playing is cut, not left to finish.
        if (Audio) StopAll(*Audio);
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
