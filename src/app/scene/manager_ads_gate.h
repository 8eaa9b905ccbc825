#pragma once
// The game's ad gate as the ads manager answers it. The manager survives scene changes but is
// made by the main scene, so the gate looks it up at each request rather than keep it.

#include "game/ad_gate.h"

class ManagerAdsGate : public AdGate {
public:
    void ShowInterstitial(const std::function<void()>& closed) override;
    void ShowRewardedVideo(const std::function<void(bool)>& ended) override;
};
