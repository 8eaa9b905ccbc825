#include "ads/manager_ads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "art/palette.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/widget_kit.h"

ManagerAds* ManagerAds::Ins = nullptr;

namespace {

// The removal is stored under this key; under another one, a removal already saved would not be
// found.
constexpr std::string_view kRemoveAdsKey = "RemoveAds";
constexpr std::string_view kStoreScheme = "https://";
constexpr std::string_view kAppDetailsPath = "/store/apps/details?id=";
constexpr std::string_view kDeveloperPath = "/store/apps/developer?id=";

// The result goes to ContentRatingFromName, so the four rating names must stay spelled as that
// function compares them.
std::string_view NameOf(ManagerAds::MaxAdContent content) {
    switch (content) {
        case ManagerAds::MaxAdContent::Unspecified:
            return "Unspecified";
        case ManagerAds::MaxAdContent::G:
            return "G";
        case ManagerAds::MaxAdContent::MA:
            return "MA";
        case ManagerAds::MaxAdContent::PG:
            return "PG";
        case ManagerAds::MaxAdContent::T:
            return "T";
    }
    return "Unspecified";
}

}  // namespace

// The desktop's answer to sharing: a line on the canvas that goes by itself. It counts overlay
// time, so it goes on time whether the game is paused, at home or frozen under an ad.
class ManagerAds::ShareNotice final : public engine::Component {
public:
    void OnDestroyed() override {
        // The owner is null when the manager went first. The second test keeps a notice from
        // clearing a link that is not its own.
        if (owner && owner->shareNotice == this) owner->shareNotice = nullptr;
    }

    ManagerAds* owner = nullptr;
    engine::Text* text = nullptr;
    double remaining = 0;
};

template <class F>
auto ManagerAds::Guarded(F handler) {
    // The token is held weakly, so an ad that keeps the handler does not keep the token alive. The
    // open argument list lets one wrapper serve events with and without details.
    return [token = std::weak_ptr<bool>(alive), handler = std::move(handler)](const auto&... args) {
        if (!token.expired()) handler(args...);
    };
}

ManagerAds::ManagerAds() : alive(std::make_shared<bool>(true)) {}

ManagerAds::~ManagerAds() = default;

// Falls back to the built-in SDK without ads, so callers need no null check.
ads::AdSdk& ManagerAds::Sdk() {
    return sdk ? *sdk : noAds;
}

void ManagerAds::OnCreated() {
    if (engine::ClaimInstance(Ins, this)) engine::KeepAcrossScenes(&Object());
}

void ManagerAds::OnStart() {
    // A newcomer that lost to the first manager starts nothing; it goes at the end of the frame.
    if (Ins != this) return;
    if (!sdk) engine::Log::Warning("ManagerAds has no ad SDK; no ad will load");
    isCanShowFull = true;

    maxAdContentRating = Sdk().ContentRatingFromName(NameOf(maxAdContent));
    Sdk().Initialize(Guarded([this](const std::vector<ads::AdapterStatus>& adapters) {
        HandleInitializationComplete(adapters);
    }));

    requestConfiguration =
        ads::RequestConfiguration{forChildren, underAgeOfConsent, maxAdContentRating};
    // Has to come before the requests below, since the configuration applies only to requests made
    // after it. The rating it carries was resolved above.
    Sdk().SetRequestConfiguration(*requestConfiguration);

    Sdk().SetFirstNetworkGdprConsent(true);
    Sdk().SetSecondNetworkConsent(true);
    Sdk().SetThirdNetworkUserConsent(true);
    Sdk().SetThirdNetworkAgeRestrictedUser(true);
    Sdk().InitializeThirdNetwork();

    RequestRewardBasedVideo();
    RequestInterstitial();
    // A banner shows itself once loaded: with ads removed, none may even be asked for.
    if (CanShowAds()) RequestBanner();
    if (isStartBanner) ShowBanner();
}

void ManagerAds::OnDestroyed() {
    // Read before ReleaseInstance, which may clear Ins.
    const bool wasIns = Ins == this;
    engine::ReleaseInstance(Ins, this);
    // Whatever this manager handed out (ad handlers, the notice's ticker) now reaches nothing.
    alive.reset();
    // Cuts the link from both sides, so a notice destroyed later does not reach back into this
    // manager.
    if (shareNotice) std::exchange(shareNotice, nullptr)->owner = nullptr;
    // A newcomer that lost the claim returned early from OnStart, which therefore requested no ads
    // for it.
    if (!wasIns) return;
    // The token has expired by now, so an event raised while an ad is being destroyed runs no
    // handler of this manager.
    if (interstitial) interstitial->Destroy();
    if (rewardBasedVideo) rewardBasedVideo->Destroy();
    if (bannerView) bannerView->Destroy();
}

void ManagerAds::HandleInitializationComplete(const std::vector<ads::AdapterStatus>& adapters) {
    for (const ads::AdapterStatus& adapter : adapters) {
        if (adapter.ready) {
            engine::Log::Info("Adapter: " + adapter.name + " is initialized.");
        } else {
            engine::Log::Info("Adapter: " + adapter.name + " not ready.");
        }
    }
}

// --- full-screen ads ---

void ManagerAds::ShowInterstitial(const std::function<void()>& callback) {
    // Stored before Show, so the callback is in place even if the close is reported within that
    // call.
    OnInterstitialClosed = callback;
    // Inside the gap the flow goes on at once, as if nothing were loaded.
    if (isCanShowFull && interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    if (callback) callback();
}

void ManagerAds::ShowRewardedVideo(const std::function<void(bool)>& callback) {
    // True means that no reward has come yet, so a close has to answer false. The reward handler
    // clears it, and the close that follows then gives no second answer.
    triggerCompleteMethod = true;
    OnCompleteMethod = callback;
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return;
    }
    if (callback) callback(false);
}

// Tells only whether an ad is loaded. During the gap this can be true while ShowInterstitial goes
// straight to its callback.
bool ManagerAds::IsInterstitialAvailable() const {
    return interstitial && interstitial->IsLoaded();
}

bool ManagerAds::IsRewardVideoAvailable() const {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void ManagerAds::LogEvent(const std::string& nameEv, const ads::AnalyticsParameter& parameter) {
    if (analytics) analytics->LogEvent(nameEv, {parameter});
}

void ManagerAds::RequestRewardBasedVideo() {
    // The old ad keeps its handlers. If it is still on screen, as when the reward arrives before
    // the close, its close is still handled here.
    if (rewardBasedVideo) rewardBasedVideo->Destroy();
    rewardBasedVideo = Sdk().CreateRewarded(isUsingTestAds ? testRewardId : ID_REWARD);
    rewardBasedVideo->onLoaded = Guarded([this] { RewardBasedVideo_OnAdLoaded(); });
    rewardBasedVideo->onFailedToLoad = Guarded(
        [this](const std::string& details) { HandleRewardBasedVideoFailedToLoad(details); });
    rewardBasedVideo->onRewardEarned =
        Guarded([this](const ads::Reward& reward) { HandleRewardBasedVideoRewarded(reward); });
    rewardBasedVideo->onClosed = Guarded([this] { HandleRewardBasedVideoClosed(); });
    rewardBasedVideo->onOpening = Guarded([this] { OnRewardOpen(); });
    // Load comes last, so an event reported within the call finds its handler in place.
    rewardBasedVideo->Load(ads::AdRequest{});
}

void ManagerAds::RequestInterstitial() {
    // A request made for any reason takes the place of a retry on its way.
    StopRoutine(std::exchange(retryFullRoutine, {}));
    if (interstitial) interstitial->Destroy();
    interstitial = Sdk().CreateInterstitial(isUsingTestAds ? testFullId : ID_FULL);
    interstitial->onLoaded = Guarded([this] { HandleInterstitialLoaded(); });
    interstitial->onFailedToLoad =
        Guarded([this](const std::string& details) { HandleInterstitialFailedToLoad(details); });
    interstitial->onClosed = Guarded([this] { HandleInterstitialClosed(); });
    interstitial->onOpening = Guarded([this] { OnAdOpening(); });
    interstitial->Load(ads::AdRequest{});
}

void ManagerAds::RewardBasedVideo_OnAdLoaded() {
    // A successful load gives later failures the full number of retries again.
    currentRetryRewardedVideo = 0;
}

void ManagerAds::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    // With a limit of 10, the first ten failures in a row each request another video at once and
    // the eleventh requests none. The count rises before the request, so even failures reported
    // inside Load come to an end.
    if (currentRetryRewardedVideo >= maxRetryCount) return;
    ++currentRetryRewardedVideo;
    RequestRewardBasedVideo();
}

void ManagerAds::OnRewardOpen() {
    engine::Log::Info("OpenReward");
}

void ManagerAds::HandleRewardBasedVideoRewarded(const ads::Reward&) {
    triggerCompleteMethod = false;
    RequestRewardBasedVideo();
    StartRoutine(CompleteMethodRewardedVideo(true));
}

void ManagerAds::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
    if (triggerCompleteMethod) StartRoutine(CompleteMethodRewardedVideo(false));
}

// Answers a frame later, outside the ad's own event. The callback is read after the wait, so the
// one stored at that moment is called.
engine::Routine ManagerAds::CompleteMethodRewardedVideo(bool val) {
    co_await engine::WaitFrame{};
    // Cleared before the call, so a callback that asks for another video keeps its own.
    if (auto callback = std::exchange(OnCompleteMethod, nullptr)) callback(val);
}

void ManagerAds::HandleInterstitialLoaded() {
    currentRetryInterstitial = 0;
}

void ManagerAds::HandleInterstitialFailedToLoad(const std::string& details) {
    engine::Log::Warning("Interstitial failed to load: " + details);
    // Without a retry one failure would leave the rest of the run without interstitials. None
    // is given up on: the wait grows instead, so a network that stays away is asked ever less.
    const double seconds =
        std::min(std::ldexp(kFirstRetryFullSeconds, std::min(currentRetryInterstitial, 30)),
                 kLongestRetryFullSeconds);
    if (currentRetryInterstitial < std::numeric_limits<int32_t>::max()) ++currentRetryInterstitial;
    StopRoutine(retryFullRoutine);
    retryFullRoutine = StartRoutine(IRetryInterstitial(seconds));
}

engine::Routine ManagerAds::IRetryInterstitial(double seconds) {
    // Real time: interstitials are asked for at home and in a pause, where game time stands
    // still.
    co_await engine::WaitRealSeconds{seconds};
    retryFullRoutine = {};
    // A failure heard from an ad already replaced must not throw away one that has loaded.
    if (interstitial && interstitial->IsLoaded()) co_return;
    RequestInterstitial();
}

void ManagerAds::OnAdOpening() {
    engine::Log::Info("OpenVideo");
}

void ManagerAds::HandleInterstitialClosed() {
    // Requested before the caller is answered, so the next ad is already on its way when the
    // caller's code runs.
    RequestInterstitial();
    engine::Log::Info("Interstitial closed");
    CompleteMethodInterstitial();
}

void ManagerAds::CompleteMethodInterstitial() {
    // The gap starts before the caller hears back, so a caller that asks again at once is
    // already inside it.
    isCanShowFull = false;
    // An older wait would end the new gap early. With closes at 0 and 10 seconds and a gap of 30,
    // it would allow the next ad at 30 instead of 40.
    StopRoutine(reshowFullRoutine);
    reshowFullRoutine = StartRoutine(IWaitReShowFull());
    if (auto callback = std::exchange(OnInterstitialClosed, nullptr)) callback();
}

engine::Routine ManagerAds::IWaitReShowFull() {
    co_await engine::WaitGameSeconds{timeToReshowFull};
    isCanShowFull = true;
}

// --- banner ---

void ManagerAds::ShowBanner() {
    if (!CanShowAds()) return;
    if (!isCanShowBanner) {
        engine::Log::Info("can't show because cooldown show");
        return;
    }
    // Cleared only after both checks. An ask refused during the cooldown leaves a hidden banner
    // marked as hidden, so AutoShowBanner stays off too.
    hideBanner = false;
    PutUpBanner();
}

void ManagerAds::AutoShowBanner() {
    if (hideBanner) {
        engine::Log::Info("can't show because banner is hide");
        return;
    }
    if (!CanShowAds()) {
        engine::Log::Info("can't show because remove ads");
        return;
    }
    if (!isCanShowBanner) return;
    PutUpBanner();
}

void ManagerAds::PutUpBanner() {
    // This flag decides how a later hide works: true only after Show was called on a live banner,
    // which can then be hidden and kept; false makes the hide destroy it.
    bannerLoaded = false;
    // A banner requested shows itself when its load completes.
    if (!HasLiveBanner()) {
        RequestBanner();
        return;
    }
    bannerLoaded = true;
    bannerView->Show();
}

void ManagerAds::HideBanner() {
    // Records the wish to stay hidden, which AutoShowBanner respects. HideBannerClick takes the
    // strip down without recording it.
    hideBanner = true;
    HideBannerClick();
}

void ManagerAds::HideBannerClick() {
    if (!bannerView) return;
    // A banner only requested would show itself when its load completes: let it go instead.
    if (bannerLoaded) {
        bannerView->Hide();
    } else {
        // The pointer stays set, but HasLiveBanner is now false, so the next PutUpBanner requests
        // a new banner.
        bannerView->Destroy();
    }
}

void ManagerAds::RemoveAds() {
    // Stored before hiding; from here on ShowBanner and AutoShowBanner return at their CanShowAds
    // check.
    GetRuntime().GetSettings().SetInt(kRemoveAdsKey, 1);
    HideBanner();
}

bool ManagerAds::CanShowAds() const {
    // No store means nothing was ever removed.
    engine::Runtime& runtime = GetRuntime();
    return !runtime.HasSettings() || runtime.GetSettings().GetInt(kRemoveAdsKey, 0) == 0;
}

void ManagerAds::RequestBanner() {
    // Letting the old banner go first keeps two strips from being live at once.
    if (bannerView) bannerView->Destroy();
    const ads::AdSize size =
        bannerType == BannerType::Banner ? ads::AdSize::Standard : ads::AdSize::ScreenWidth;
    bannerView = Sdk().CreateBanner(isUsingTestAds ? testBannerId : ID_BANNER, size,
                                    ads::AdPosition::Bottom);
    bannerView->onLoaded = Guarded([this] { HandleOnAdLoaded(); });
    bannerView->onFailedToLoad =
        Guarded([this](const std::string& details) { HandleOnAdFailedToLoad(details); });
    bannerView->onOpening = Guarded([this] { HandleOnAdOpened(); });
    bannerView->onClosed = Guarded([this] { HandleOnAdClosed(); });
    bannerView->Load(ads::AdRequest{});
}

void ManagerAds::HandleOnAdLoaded() {
    engine::Log::Info("Banner loaded");
}

void ManagerAds::HandleOnAdFailedToLoad(const std::string& details) {
    engine::Log::Warning("HandleFailedToReceiveAd event received with message: " + details);
}

void ManagerAds::HandleOnAdOpened() {
    engine::Log::Info("HandleAdOpened event received");
    // Not HideBanner: that would set hideBanner, and the automatic show after the cooldown would
    // then be refused.
    HideBannerClick();
    isCanShowBanner = false;
    // A second opening restarts the wait, so the gap always runs from the latest one.
    StopRoutine(bannerCooldownRoutine);
    bannerCooldownRoutine = StartRoutine(IeCoolDownShowBanner());
}

void ManagerAds::HandleOnAdClosed() {
    engine::Log::Info("HandleAdClosed event received");
}

engine::Routine ManagerAds::IeCoolDownShowBanner() {
    // Real time: the banner's ad is mostly opened at home or paused, where game time stands
    // still, and a cooldown that never ends keeps the banner away for the rest of the run.
    co_await engine::WaitRealSeconds{timeToAutoShow};
    isCanShowBanner = true;
    if (isAutoShowBannerAfterCloseAds) {
        engine::Log::Info("a");
        AutoShowBanner();
    }
}

// --- store links and sharing ---

std::string ManagerAds::URL_RATE() const {
    return std::string(kStoreScheme) + storeHost + std::string(kAppDetailsPath);
}

std::string ManagerAds::URL_MORE() const {
    return std::string(kStoreScheme) + storeHost + std::string(kDeveloperPath);
}

void ManagerAds::RateApp() {
    NormalRate();
}

void ManagerAds::NormalRate() {
    const engine::App& app = GetRuntime().GetApp();
    app.OpenUrl(URL_RATE() + app.identifier);
}

void ManagerAds::MoreGame() {
    GetRuntime().GetApp().OpenUrl(URL_MORE() + ID_MORE);
}

void ManagerAds::ShareApp() {
    const engine::App& app = GetRuntime().GetApp();
    const std::string link = URL_RATE() + app.identifier;
    if (app.IsAndroid()) {
        if (app.android) app.android->ShareText(link, "");
        // Returns with or without the bridge, so on Android the link is not copied and no notice
        // appears.
        return;
    }
    // A clipboard function that is not set counts as a failed copy, and the notice then says so.
    const bool copied = app.setClipboard && app.setClipboard(link);
    if (!copied) engine::Log::Warning("the link to share could not be copied: " + link);
    ShowShareNotice(copied ? "Link copied to the clipboard" : "The link could not be copied");
}

void ManagerAds::ShowShareNotice(const std::string& text) {
    engine::Runtime& rt = GetRuntime();
    if (!shareNotice) {
        widget_kit::WidgetKit kit(rt, art::palette::kInk);
        engine::SceneObject* canvas = kit.SceneCanvas();
        if (!canvas) return;
        const engine::Vec2 size{440, 52};
        engine::SceneObject* o =
            kit.Panel("share-notice", canvas, {0, 205}, size, "panel", {30, 36, 64, 255});
        shareNotice = o->AddComponent<ShareNotice>();
        shareNotice->owner = this;
        shareNotice->text =
            kit.Label("share-notice-text", o, "", {}, size, 22, engine::kOpaqueWhite, true);
    }
    if (!noticeTicking) {
        noticeTicking = true;
        rt.AddOverlayTicker([token = std::weak_ptr<bool>(alive), this](double dt) {
            if (token.expired() || !shareNotice || !shareNotice->Object().ActiveSelf()) return;
            shareNotice->remaining -= dt;
            // Frame steps add up inexactly; the boundary itself counts as over.
            if (shareNotice->remaining <= 1e-9) shareNotice->Object().SetActive(false);
        });
    }
    shareNotice->text->SetText(text);
    shareNotice->remaining = kShareNoticeSeconds;
    shareNotice->Object().SetActive(true);
}

std::string ManagerAds::ShareNoticeText() const {
    // Empty before the first share, and again once the countdown has switched the notice off.
    if (!shareNotice || !shareNotice->Object().ActiveInHierarchy()) return {};
    return shareNotice->text->GetText();
}
