/*
 * Stands in for a real ad SDK where no ads are wanted: the factory methods return real, non-null
 * ad objects whose Load, Show and Hide have empty bodies. Callers keep one code path for ads, but
 * code that waits for a load or close event from these objects gets none.
 */
#include "ads/no_ad_sdk.h"

namespace ads {
namespace {

class NoInterstitial final : public InterstitialAd {
public:
    explicit NoInterstitial(const std::string& unit) : InterstitialAd(unit) {}
    void Load(const AdRequest&) override {}
    void Show() override {}
};

class NoRewarded final : public RewardedVideoAd {
public:
    explicit NoRewarded(const std::string& unit) : RewardedVideoAd(unit) {}
    void Load(const AdRequest&) override {}
    void Show() override {}
};

class NoBanner final : public BannerAd {
public:
    NoBanner(const std::string& unit, AdSize size, AdPosition position)
        : BannerAd(unit, size, position) {}
    void Load(const AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
};

}  // namespace

void NoAdSdk::Initialize(InitializationCompleteHandler onComplete) {
    // Answers before Initialize returns, so whatever the handler relies on must be set up before
    // the call. An empty handler is allowed and skipped.
    if (onComplete) onComplete({});
}

std::shared_ptr<InterstitialAd> NoAdSdk::CreateInterstitial(const std::string& adUnitId) {
    return std::make_shared<NoInterstitial>(adUnitId);
}

std::shared_ptr<RewardedVideoAd> NoAdSdk::CreateRewarded(const std::string& adUnitId) {
    return std::make_shared<NoRewarded>(adUnitId);
}

std::shared_ptr<BannerAd> NoAdSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                AdPosition position) {
    return std::make_shared<NoBanner>(adUnitId, size, position);
}

}  // namespace ads
