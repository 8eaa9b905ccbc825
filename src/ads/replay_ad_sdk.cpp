/*
 * Plays back the outcome of recorded rewarded videos without showing anything. SetVideoReady and
 * AnswerVideo drive the newest video made by CreateRewarded, while interstitials and banners are
 * inert.
 */
#include "ads/replay_ad_sdk.h"

namespace ads {
namespace {

class ReplayInterstitial final : public InterstitialAd {
public:
    explicit ReplayInterstitial(const std::string& unit) : InterstitialAd(unit) {}
    void Load(const AdRequest&) override {}
    void Show() override {}
};

class ReplayVideo final : public RewardedVideoAd {
public:
    explicit ReplayVideo(const std::string& unit) : RewardedVideoAd(unit) {}
    void Load(const AdRequest&) override {}
    // Nothing covers the game: the answer comes when the recorded one did.
    void Show() override {}
    void Ready(bool ready) { SetLoaded(ready); }
    // The reward goes out before the close, so a listener that decides what to do on closing
    // already knows whether it was earned.
    void Answer(bool earned) {
        if (earned) RaiseRewardEarned(Reward{"revival", 1});
        RaiseClosed();
    }
};

class ReplayBanner final : public BannerAd {
public:
    ReplayBanner(const std::string& unit, AdSize size, AdPosition position)
        : BannerAd(unit, size, position) {}
    void Load(const AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
};

}  // namespace

void ReplayAdSdk::Initialize(InitializationCompleteHandler onComplete) {
    if (onComplete) onComplete({});
}

std::shared_ptr<InterstitialAd> ReplayAdSdk::CreateInterstitial(const std::string& adUnitId) {
    return std::make_shared<ReplayInterstitial>(adUnitId);
}

std::shared_ptr<RewardedVideoAd> ReplayAdSdk::CreateRewarded(const std::string& adUnitId) {
    auto ad = std::make_shared<ReplayVideo>(adUnitId);
    // Readiness may be set before the video exists, so a new one starts from the remembered value.
    ad->Ready(videoReady);
    // Held weakly: the caller owns the ad, and making another video moves later answers to that
    // one.
    video = ad;
    return ad;
}

std::shared_ptr<BannerAd> ReplayAdSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                    AdPosition position) {
    return std::make_shared<ReplayBanner>(adUnitId, size, position);
}

void ReplayAdSdk::SetVideoReady(bool ready) {
    videoReady = ready;
    // Does nothing if no video was made or it has been released. The cast is sound because
    // CreateRewarded, which stores a ReplayVideo, is the one place that sets the pointer.
    if (auto ad = std::static_pointer_cast<ReplayVideo>(video.lock())) ad->Ready(ready);
}

void ReplayAdSdk::AnswerVideo(bool earned) {
    if (auto ad = std::static_pointer_cast<ReplayVideo>(video.lock())) ad->Answer(earned);
}

}  // namespace ads
