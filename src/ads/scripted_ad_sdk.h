#pragma once
// The ad SDK of the tests: it records every call in one journal, and nothing happens until the
// test plays the SDK's part by firing each event by hand, e.g.
//     sdk.LastRewarded().FireLoaded();
//     manager->ShowRewardedVideo(done);  // shows it: the game freezes, opening is raised
//     sdk.LastRewarded().FireRewarded();
//     sdk.LastRewarded().FireClosed();   // the game goes on
// A fired event reaches the handlers whatever state the ad is in: what the SDK would do is the
// test's to say.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_sdk.h"

namespace ads {

using Journal = std::vector<std::string>;

// What the three scripted kinds share; `Base` is the interface kind.
template <class Base>
class ScriptedAd : public Base {
public:
    int loadCount = 0;
    int showCount = 0;

    void Load(const AdRequest&) override {
        ++loadCount;
        Note("Load");
    }

    void FireLoaded() { this->RaiseLoaded(); }
    void FireFailedToLoad(const std::string& details) { this->RaiseFailedToLoad(details); }
    void FireOpening() { this->RaiseOpening(); }

protected:
    template <class... Args>
    ScriptedAd(std::shared_ptr<Journal> j, std::string kindName, Args&&... args)
        : Base(std::forward<Args>(args)...), journal(std::move(j)), kind(std::move(kindName)) {}

    void OnDestroy() override { Note("Destroy"); }
    void Note(const std::string& call) {
        journal->push_back(call + " " + kind + " " + this->AdUnitId());
    }

private:
    std::shared_ptr<Journal> journal;
    std::string kind;
};

class ScriptedInterstitial final : public ScriptedAd<InterstitialAd> {
public:
    ScriptedInterstitial(std::shared_ptr<Journal> journal, const std::string& unit);
    // Shows only a loaded ad that is not up already, as a real SDK would.
    void Show() override;
    void FireClosed() { EndShow(); }
};

class ScriptedRewarded final : public ScriptedAd<RewardedVideoAd> {
public:
    ScriptedRewarded(std::shared_ptr<Journal> journal, const std::string& unit);
    void Show() override;
    void FireRewarded(const Reward& reward = {"coins", 1}) { RaiseRewardEarned(reward); }
    void FireClosed() { EndShow(); }
};

class ScriptedBanner final : public ScriptedAd<BannerAd> {
public:
    ScriptedBanner(std::shared_ptr<Journal> journal, const std::string& unit, AdSize size,
                   AdPosition position);
    void Show() override;
    void Hide() override;
    void FireClosed() { RaiseClosed(); }
    // A loaded banner shows itself unless hidden, until it is destroyed.
    bool OnScreen() const { return IsLoaded() && !hidden; }

    int hideCount = 0;

private:
    bool hidden = false;
};

class ScriptedAdSdk final : public AdSdk {
public:
    ScriptedAdSdk();

    void Initialize(InitializationCompleteHandler onComplete) override;
    MaxAdContentRating ContentRatingFromName(std::string_view name) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void SetFirstNetworkGdprConsent(bool consent) override;
    void SetSecondNetworkConsent(bool consent) override;
    void SetThirdNetworkUserConsent(bool consent) override;
    void SetThirdNetworkAgeRestrictedUser(bool restricted) override;
    void InitializeThirdNetwork() override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideoAd> CreateRewarded(const std::string& adUnitId) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;

    // The SDK has started with these adapters: runs the handler given to Initialize.
    void CompleteInitialization(const std::vector<AdapterStatus>& adapters);

    // Every call on the SDK and its ads in order, e.g. "Initialize", "Create rewarded u1",
    // "Load rewarded u1", "Show interstitial u2", "Destroy banner u3".
    const Journal& Calls() const { return *journal; }
    void ClearCalls() { journal->clear(); }

    // Every ad made, oldest first; the SDK keeps them all, destroyed ones included.
    const std::vector<std::shared_ptr<ScriptedInterstitial>>& Interstitials() const {
        return interstitials;
    }
    const std::vector<std::shared_ptr<ScriptedRewarded>>& Rewarded() const { return rewarded; }
    const std::vector<std::shared_ptr<ScriptedBanner>>& Banners() const { return banners; }
    // The newest of a kind; there must be one.
    ScriptedInterstitial& LastInterstitial() const;
    ScriptedRewarded& LastRewarded() const;
    ScriptedBanner& LastBanner() const;

    int initializeCount = 0;
    std::optional<RequestConfiguration> requestConfiguration;

private:
    void Note(std::string call) { journal->push_back(std::move(call)); }

    std::shared_ptr<Journal> journal;
    InitializationCompleteHandler initializationHandler;
    std::vector<std::shared_ptr<ScriptedInterstitial>> interstitials;
    std::vector<std::shared_ptr<ScriptedRewarded>> rewarded;
    std::vector<std::shared_ptr<ScriptedBanner>> banners;
};

}  // namespace ads
