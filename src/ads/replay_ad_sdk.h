#pragma once
// The network of a replay: nothing is ever shown. Interstitials never load, so the game goes on
// at once as it would with any ad closed; a rewarded video answers as the recorded game's did,
// told by the replay player when to say it was there and what the player did with it.

#include <memory>

#include "ads/ad_sdk.h"

namespace ads {

class ReplayAdSdk final : public AdSdk {
public:
    void Initialize(InitializationCompleteHandler onComplete) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideoAd> CreateRewarded(const std::string& adUnitId) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;

    // Whether the next revival finds a video to show (in the recorded game it did unless the
    // revival was refused on the spot).
    void SetVideoReady(bool ready);
    // The video shown has ended: rewarded or not, then closed.
    void AnswerVideo(bool earned);

private:
    bool videoReady = false;
    std::weak_ptr<RewardedVideoAd> video;
};

}  // namespace ads
