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
    Raise(onAdLoaded);
}

void Ad::RaiseFailedToLoad(const std::string& details) {
    loaded = false;
    Raise(onAdFailedToLoad, details);
}

void Ad::RaiseOpening() { Raise(onAdOpening); }

void Ad::RaiseClosed() { Raise(onAdClosed); }

FullScreenAd::~FullScreenAd() { Uncover(); }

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

void RewardedAd::RaiseUserEarnedReward(const Reward& reward) { Raise(onUserEarnedReward, reward); }

MaxAdContentRating AdSdk::ContentRatingFromName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kRatings{"G", "MA", "PG", "T"};
    for (std::string_view rating : kRatings) {
        if (name == rating) return {std::string(rating)};
    }
    return {};
}

}  // namespace ads
