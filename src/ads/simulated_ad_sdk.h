#pragma once
// The game's own ad network, for playing without a real one. Ads answer a load after a short
// delay (filled, no fill or failed, drawn from the network's own seeded generator so the game's
// piece draws replay the same with or without ads). A shown interstitial or rewarded video is a
// modal test panel on the scene's canvas; the banner is a strip along the bottom of the canvas,
// and tapping it opens the banner's own ad page.
//
// Everything the network times (the load delay, the interstitial's close delay, the watching of
// a rewarded video) runs on the runtime's overlay ticks: real time that goes on while the game is
// frozen under an ad.
//
// The panel's controls, by object name: "ad-close" closes the ad on screen (on an interstitial
// only once its close delay is over); "ad-reward" skips the rest of a rewarded video: the reward
// is granted at once and the video closes, as if watched to the end and closed; "ad-banner" is
// the banner strip.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ads/ad_sdk.h"

namespace engine {
class Runtime;
}

namespace ads {

struct SimulatedAdConfig {
    double loadDelay = 1.5;        // seconds from a load to its answer
    double fillRate = 1;           // share of the loads that did not fail which find an ad
    double failureRate = 0;        // share of the loads that fail outright
    double initializeDelay = 0.2;  // seconds until the start-up report
    double closeDelay = 2;         // seconds before an interstitial can be closed
    double watchSeconds = 5;       // seconds of a rewarded video before its reward
    uint64_t seed = 0;
};

// What the panel shows, for tests and the state of a run.
enum class SimulatedScreen { None, Interstitial, RewardedVideo, BannerPage };

namespace simulated {
class Network;
}

class SimulatedAdSdk final : public AdSdk {
public:
    // The mediation adapters the network reports at start-up; the third is ready only once its
    // network has been initialised.
    static constexpr std::array<std::string_view, 3> kAdapterNames{"SimulatedFirstNetworkAdapter",
                                                                   "SimulatedSecondNetworkAdapter",
                                                                   "SimulatedThirdNetworkAdapter"};
    static constexpr std::string_view kNoFill = "No fill";
    static constexpr std::string_view kNetworkError = "Network error";

    // Ticks on `runtime`'s overlay; rates are clamped to [0, 1] and times to >= 0.
    SimulatedAdSdk(engine::Runtime& runtime, SimulatedAdConfig config);
    ~SimulatedAdSdk() override;
    SimulatedAdSdk(const SimulatedAdSdk&) = delete;
    SimulatedAdSdk& operator=(const SimulatedAdSdk&) = delete;

    void Initialize(InitializationCompleteHandler onComplete) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    // Consent is the base's no-op: nothing the simulated networks serve depends on it.
    void InitializeThirdNetwork() override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideoAd> CreateRewarded(const std::string& adUnitId) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;

    const SimulatedAdConfig& Config() const;
    const RequestConfiguration& CurrentRequestConfiguration() const;

    // What the panel's controls do; false when there is nothing to act on.
    bool CloseShownAd();
    bool SkipToReward();
    bool OpenBanner();

    SimulatedScreen Screen() const;
    bool BannerOnScreen() const;

private:
    std::shared_ptr<simulated::Network> network;
};

}  // namespace ads
