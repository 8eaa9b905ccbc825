/*
 * Gives tests an ad SDK that writes its calls to a journal and leaves the events to be fired by
 * hand. The SDK and its ads share one journal, so entries from different ads stay in call order.
 * Each created ad is also kept in a list per kind, from which the Last... methods pick the newest.
 */
#include "ads/scripted_ad_sdk.h"

#include <stdexcept>

namespace ads {
namespace {

std::string OnOff(bool value) {
    return value ? "true" : "false";
}

template <class T>
T& Newest(const std::vector<std::shared_ptr<T>>& made, const char* kind) {
    // Calling back() on an empty vector is undefined behaviour, so a test that asks too early gets
    // an exception naming the missing kind.
    if (made.empty()) throw std::logic_error(std::string("no ") + kind + " has been made");
    return *made.back();
}

}  // namespace

ScriptedInterstitial::ScriptedInterstitial(std::shared_ptr<Journal> journal,
                                           const std::string& unit)
    : ScriptedAd(std::move(journal), "interstitial", unit) {}

void ScriptedInterstitial::Show() {
    ++showCount;
    Note("Show");
    // A refused show has already been counted and journaled, so tests can see the attempt even
    // when the ad does not open.
    if (IsLoaded() && !IsShowing()) BeginShow();
}

ScriptedRewarded::ScriptedRewarded(std::shared_ptr<Journal> journal, const std::string& unit)
    : ScriptedAd(std::move(journal), "rewarded", unit) {}

void ScriptedRewarded::Show() {
    ++showCount;
    Note("Show");
    if (IsLoaded() && !IsShowing()) BeginShow();
}

ScriptedBanner::ScriptedBanner(std::shared_ptr<Journal> journal, const std::string& unit,
                               AdSize size, AdPosition position)
    : ScriptedAd(std::move(journal), "banner", unit, size, position) {}

void ScriptedBanner::Show() {
    ++showCount;
    Note("Show");
    // Unlike the full-screen kinds, a banner may be shown before it has loaded: this clears the
    // flag, and OnScreen turns true once the load arrives.
    hidden = false;
}

void ScriptedBanner::Hide() {
    ++hideCount;
    Note("Hide");
    hidden = true;
}

// Made before any ad, since each ad receives a share of it and can still write its "Destroy" entry
// after the SDK is gone.
ScriptedAdSdk::ScriptedAdSdk() : journal(std::make_shared<Journal>()) {}

void ScriptedAdSdk::Initialize(InitializationCompleteHandler onComplete) {
    ++initializeCount;
    Note("Initialize");
    // Kept for CompleteInitialization instead of being run here. A second Initialize replaces the
    // handler.
    initializationHandler = std::move(onComplete);
}

MaxAdContentRating ScriptedAdSdk::ContentRatingFromName(std::string_view name) {
    Note("ContentRatingFromName " + std::string(name));
    // The journal gets the raw name, while the base class still does the mapping, so tests run the
    // real conversion.
    return AdSdk::ContentRatingFromName(name);
}

void ScriptedAdSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    Note("SetRequestConfiguration");
    // Holds the latest configuration only; the optional stays empty until the first call, which
    // lets a test tell "never set" apart.
    requestConfiguration = configuration;
}

void ScriptedAdSdk::SetFirstNetworkGdprConsent(bool consent) {
    Note("SetFirstNetworkGdprConsent " + OnOff(consent));
}

void ScriptedAdSdk::SetSecondNetworkConsent(bool consent) {
    Note("SetSecondNetworkConsent " + OnOff(consent));
}

void ScriptedAdSdk::SetThirdNetworkUserConsent(bool consent) {
    Note("SetThirdNetworkUserConsent " + OnOff(consent));
}

void ScriptedAdSdk::SetThirdNetworkAgeRestrictedUser(bool restricted) {
    Note("SetThirdNetworkAgeRestrictedUser " + OnOff(restricted));
}

void ScriptedAdSdk::InitializeThirdNetwork() {
    Note("InitializeThirdNetwork");
}

std::shared_ptr<InterstitialAd> ScriptedAdSdk::CreateInterstitial(const std::string& adUnitId) {
    Note("Create interstitial " + adUnitId);
    interstitials.push_back(std::make_shared<ScriptedInterstitial>(journal, adUnitId));
    return interstitials.back();
}

std::shared_ptr<RewardedVideoAd> ScriptedAdSdk::CreateRewarded(const std::string& adUnitId) {
    Note("Create rewarded " + adUnitId);
    rewarded.push_back(std::make_shared<ScriptedRewarded>(journal, adUnitId));
    return rewarded.back();
}

std::shared_ptr<BannerAd> ScriptedAdSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                      AdPosition position) {
    // The size is part of the entry, as in "Create banner u3 Standard"; any size but Standard is
    // written as ScreenWidth, and the position is left out.
    Note("Create banner " + adUnitId + (size == AdSize::Standard ? " Standard" : " ScreenWidth"));
    banners.push_back(std::make_shared<ScriptedBanner>(journal, adUnitId, size, position));
    return banners.back();
}

void ScriptedAdSdk::CompleteInitialization(const std::vector<AdapterStatus>& adapters) {
    // The handler stays stored after it has run, so a test may complete initialization more than
    // once.
    if (!initializationHandler) throw std::logic_error("Initialize has not been called");
    // A copy: the handler may start the SDK again.
    const InitializationCompleteHandler handler = initializationHandler;
    handler(adapters);
}

ScriptedInterstitial& ScriptedAdSdk::LastInterstitial() const {
    return Newest(interstitials, "interstitial");
}

ScriptedRewarded& ScriptedAdSdk::LastRewarded() const {
    return Newest(rewarded, "rewarded video");
}

ScriptedBanner& ScriptedAdSdk::LastBanner() const {
    return Newest(banners, "banner");
}

}  // namespace ads
