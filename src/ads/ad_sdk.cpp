/*
 * Keeps an ad's flags and raises its events, setting each flag before the handler runs so a
 * handler that asks the ad sees the new state. Full-screen ads also suspend the runtime from
 * BeginShow until EndShow or destruction, and `covering` pairs each suspend with one resume.
 */
#include "ads/ad_sdk.h"

#include <array>

#include "engine/runtime.h"

namespace ads {

void Ad::Destroy() {
    if (destroyed) return;
    destroyed = true;
    OnDestroy();
}

void Ad::RaiseLoaded() {
    loaded = true;
    Raise(onLoaded);
}

void Ad::RaiseFailedToLoad(const std::string& details) {
    loaded = false;
    Raise(onFailedToLoad, details);
}

void Ad::RaiseOpening() {
    Raise(onOpening);
}

void Ad::RaiseClosed() {
    Raise(onClosed);
}

// An ad destroyed while on screen still lets the game go on, but raises no closed event.
FullScreenAd::~FullScreenAd() {
    Uncover();
}

void FullScreenAd::BeginShow() {
    if (covering) return;
    SetLoaded(false);
    covering = true;
    engine::Runtime::Current().SetSuspended(true);
    RaiseOpening();
}

void FullScreenAd::EndShow() {
    Uncover();
    RaiseClosed();
}

void FullScreenAd::Uncover() {
    if (!covering) return;
    covering = false;
    // An ad can outlive the runtime at shutdown; then there is nothing left to wake.
    if (engine::Runtime::HasCurrent()) engine::Runtime::Current().SetSuspended(false);
}

void RewardedVideoAd::RaiseRewardEarned(const Reward& reward) {
    Raise(onRewardEarned, reward);
}

MaxAdContentRating AdSdk::ContentRatingFromName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kRatings{"G", "MA", "PG", "T"};
    // The match is exact, including case: "PG" gives a rating, "pg" gives the empty one.
    for (std::string_view rating : kRatings) {
        if (name == rating) return {std::string(rating)};
    }
    return {};
}

}  // namespace ads
