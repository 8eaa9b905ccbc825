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
