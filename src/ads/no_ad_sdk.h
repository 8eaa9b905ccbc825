#pragma once
// `--ads none`: the SDK starts at once with no adapters, and no ad ever loads (nor fails: a load
// simply never completes, so nothing is retried). Every show answers as "nothing loaded".

#include "ads/ad_sdk.h"

namespace ads {

class NoAdSdk final : public AdSdk {
public:
    void Initialize(InitializationCompleteHandler onComplete) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideoAd> CreateRewarded(const std::string& adUnitId) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
};

}  // namespace ads
