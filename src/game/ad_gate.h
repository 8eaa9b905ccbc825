#pragma once
// The game's one way to an advertisement: an interstitial before pause, win and game over, and
// the rewarded video of a revival. The game does not know who shows them; the session connects
// the ads manager. With nothing connected no ad is ever shown: the interstitial's answer runs at
// once and a rewarded video is never earned, as when no ad has loaded.

#include <functional>

class AdGate {
public:
    AdGate() = default;
    AdGate(const AdGate&) = delete;
    AdGate& operator=(const AdGate&) = delete;
    virtual ~AdGate() = default;

    // `closed` runs once: at once when nothing can be shown, else when the ad closes.
    virtual void ShowInterstitial(const std::function<void()>& closed) {
        if (closed) closed();
    }
    // `ended(earned)` runs once: at once with false when nothing can be shown.
    virtual void ShowRewardedVideo(const std::function<void(bool)>& ended) {
        if (ended) ended(false);
    }
};
