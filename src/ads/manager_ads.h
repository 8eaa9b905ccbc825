#pragma once
// The one component that owns all advertising: it starts the ad SDK, keeps one interstitial,
// one rewarded video and one banner on the way, shows them on request and tells the caller how
// a show ended. It also carries the remove-ads flag, the analytics events and the store links.
//
// The scene builder hands it the SDKs (`sdk`, `analytics`) and the scene settings before its
// first frame; it owns the ad objects, not the SDKs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_sdk.h"
#include "ads/analytics_sdk.h"
#include "ads/no_ad_sdk.h"
#include "engine/component.h"

class ManagerAds : public engine::Component {
public:
    enum class MaxAdContent : int32_t { Unspecified = 0, G = 1, MA = 2, PG = 3, T = 4 };
    enum class BannerType : int32_t { Banner = 0, SmartBanner = 1 };  // standard, screen-width

    // Lifetime: every main scene's builder makes one (AddManagerAds); the first is kept across
    // scenes and a later newcomer destroys itself. Cleared by its OnDestroyed, at the session's
    // end. It keeps the session's SDKs and its own ad objects; the share notice on the scene's
    // canvas is the one scene object it points at, and either side's going clears that link.
    static ManagerAds* Ins;

    // --- full-screen ads (scene settings are marked "scene") ---
    std::string ID_FULL;    // scene
    std::string ID_REWARD;  // scene
    std::string ID_MORE;    // scene: the developer id of the store's developer page
    bool triggerCompleteMethod = false;
    std::shared_ptr<ads::InterstitialAd> interstitial;
    std::shared_ptr<ads::RewardedVideoAd> rewardBasedVideo;
    bool isUsingTestAds = false;  // scene
    std::function<void(bool)> OnCompleteMethod;
    std::function<void()> OnInterstitialClosed;
    std::optional<ads::RequestConfiguration> requestConfiguration;
    ads::TagForChildDirectedTreatment forChildren =
        ads::TagForChildDirectedTreatment::Unspecified;  // scene
    ads::TagForUnderAgeOfConsent underAgeOfConsent =
        ads::TagForUnderAgeOfConsent::Unspecified;  // scene
    ads::MaxAdContentRating maxAdContentRating;
    MaxAdContent maxAdContent = MaxAdContent::Unspecified;  // scene
    int32_t maxRetryCount = 10;
    int32_t currentRetryRewardedVideo = 0;
    bool isCanShowFull = true;
    float timeToReshowFull = 30;           // seconds of game time between interstitials
    int32_t currentRetryInterstitial = 0;  // failed interstitial loads since the last that loaded
    // The real-time wait before an interstitial is asked for again after a failed load: the
    // first, doubled with each further failure in a row up to the longest.
    static constexpr double kFirstRetryFullSeconds = 2;
    static constexpr double kLongestRetryFullSeconds = 64;

    // --- banner ---
    BannerType bannerType = BannerType::SmartBanner;  // scene
    std::string ID_BANNER;                            // scene
    bool isStartBanner = false;                       // scene
    std::shared_ptr<ads::BannerAd> bannerView;
    bool isAutoShowBannerAfterCloseAds = false;  // scene
    float timeToAutoShow = 20;                   // seconds of real time
    bool isCanShowBanner = true;
    bool hideBanner = false;
    bool bannerLoaded = false;

    // --- configuration from the scene settings ---
    // The ad network's published test units, requested while isUsingTestAds.
    std::string testBannerId;
    std::string testFullId;
    std::string testRewardId;
    std::string storeHost;  // the store's web host the links point at

    ads::AdSdk* sdk = nullptr;               // not owned; none means ads are off
    ads::AnalyticsSdk* analytics = nullptr;  // not owned; none means events go nowhere

    ManagerAds();
    ~ManagerAds() override;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    // --- full-screen ads ---
    // `callback` runs once: at once when nothing can be shown, else when the ad closes.
    void ShowInterstitial(const std::function<void()>& callback = nullptr);
    // `callback(true)` a frame after the reward, `callback(false)` a frame after a close without
    // one, or at once when nothing is loaded.
    void ShowRewardedVideo(const std::function<void(bool)>& callback = nullptr);
    bool IsInterstitialAvailable() const;
    bool IsRewardVideoAvailable() const;
    void LogEvent(const std::string& nameEv, const ads::AnalyticsParameter& parameter);
    void RequestInterstitial();
    void RequestRewardBasedVideo();

    // Rewarded-video events.
    void RewardBasedVideo_OnAdLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& details);
    void OnRewardOpen();
    void HandleRewardBasedVideoRewarded(const ads::Reward& reward);
    void HandleRewardBasedVideoClosed();
    engine::Routine CompleteMethodRewardedVideo(bool val);

    // Interstitial events.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& details);
    engine::Routine IRetryInterstitial(double seconds);
    void OnAdOpening();
    void HandleInterstitialClosed();
    void CompleteMethodInterstitial();
    engine::Routine IWaitReShowFull();

    // --- banner ---
    // The player's ask: shows unless ads are removed or a banner was just closed.
    void ShowBanner();
    // The game's own ask after an ad: also not while the player has the banner hidden.
    void AutoShowBanner();
    void HideBanner();
    void HideBannerClick();
    void RemoveAds();
    bool CanShowAds() const;
    void RequestBanner();

    // Banner events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& details);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    engine::Routine IeCoolDownShowBanner();

    // --- store links and sharing ---
    std::string URL_RATE() const;  // the app-details page, waiting for an app id
    std::string URL_MORE() const;  // the developer page, waiting for a developer id
    void RateApp();
    void NormalRate();
    void MoreGame();
    // Android: the system share sheet. The desktop has none: the same link goes to the
    // clipboard, and a short notice on the canvas says so.
    void ShareApp();
    // The notice's text while it is up, else empty.
    std::string ShareNoticeText() const;
    static constexpr double kShareNoticeSeconds = 2;

private:
    // Shows the live banner, or requests one that shows itself once loaded.
    void PutUpBanner();
    class ShareNotice;

    ads::AdSdk& Sdk();
    void ShowShareNotice(const std::string& text);
    void HandleInitializationComplete(const std::vector<ads::AdapterStatus>& adapters);
    // A banner the SDK has let go of cannot come back; treat it as none.
    bool HasLiveBanner() const { return bannerView && !bannerView->IsDestroyed(); }
    // Wraps an event handler so that an ad outliving this manager reaches nothing.
    template <class F>
    auto Guarded(F handler);

    ads::NoAdSdk noAds;
    std::shared_ptr<bool> alive;
    engine::RoutineHandle reshowFullRoutine;
    engine::RoutineHandle retryFullRoutine;
    engine::RoutineHandle bannerCooldownRoutine;
    ShareNotice* shareNotice = nullptr;  // cleared when either side goes
    bool noticeTicking = false;
};
