#pragma once
// The ad SDK as the ads manager sees it: start-up with per-adapter status, the request
// configuration, the consent calls of the three mediation networks, and the three kinds of ad
// object with their events. Every implementation (scripted for tests, simulated for the game,
// none) sits behind this, and all of them deliver their events on the engine's main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

struct AdapterStatus {
    std::string name;
    bool ready = false;
};
using InitializationCompleteHandler = std::function<void(const std::vector<AdapterStatus>&)>;

// Request tags as the scene sets them: unspecified, false or true.
enum class TagForChildDirectedTreatment : int32_t { Unspecified = -1, False = 0, True = 1 };
enum class TagForUnderAgeOfConsent : int32_t { Unspecified = -1, False = 0, True = 1 };

// The SDK's own content rating value; empty means no rating was asked for.
struct MaxAdContentRating {
    std::string value;
    bool operator==(const MaxAdContentRating&) const = default;
};

struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment =
        TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    MaxAdContentRating maxAdContentRating;
    bool operator==(const RequestConfiguration&) const = default;
};

// The game asks for no targeting: every request is empty.
struct AdRequest {};

enum class AdSize { Standard, ScreenWidth };
enum class AdPosition { Bottom };

struct Reward {
    std::string type;
    double amount = 0;
};

// What every ad object shares. Objects are handed out as shared_ptr: a handler may replace the
// very ad whose event it is running, so the ad keeps itself alive until its event returns.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    const std::string& AdUnitId() const { return adUnitId; }

    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    bool IsLoaded() const { return loaded && !destroyed; }
    // The SDK lets go of the ad: it never loads or shows again. A full-screen ad already on
    // screen stays up until the player closes it, and that close is still reported.
    void Destroy();
    bool IsDestroyed() const { return destroyed; }

    std::function<void()> onLoaded;
    std::function<void(const std::string& details)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;

protected:
    explicit Ad(std::string unitId) : adUnitId(std::move(unitId)) {}
    virtual void OnDestroy() {}

    // Implementations raise every event through these.
    void RaiseLoaded();
    void RaiseFailedToLoad(const std::string& details);
    void RaiseOpening();
    void RaiseClosed();
    void SetLoaded(bool value) { loaded = value; }

    template <class... Params, class... Args>
    void Raise(const std::function<void(Params...)>& handler, Args&&... args) {
        const std::shared_ptr<Ad> self = weak_from_this().lock();
        // A copy: the handler may overwrite its own slot.
        const std::function<void(Params...)> call = handler;
        if (call) call(std::forward<Args>(args)...);
    }

private:
    std::string adUnitId;
    bool loaded = false;
    bool destroyed = false;
};

// Interstitials and rewarded videos. While one is up the game is frozen, as on a phone whose
// ad covers the game; that rule lives here so that every SDK keeps it. An SDK holds on to an ad
// that is on screen until it closes, whoever else lets go of it.
class FullScreenAd : public Ad {
public:
    ~FullScreenAd() override;
    bool IsShowing() const { return covering; }

protected:
    explicit FullScreenAd(std::string unitId) : Ad(std::move(unitId)) {}
    // The ad is really on screen: it is spent, the game stops, opening is raised.
    void BeginShow();
    // The ad has gone: the game goes on, closed is raised (also for an ad never shown, if an
    // implementation reports one).
    void EndShow();

private:
    void Uncover();
    bool covering = false;
};

class InterstitialAd : public FullScreenAd {
protected:
    explicit InterstitialAd(std::string unitId) : FullScreenAd(std::move(unitId)) {}
};

class RewardedVideoAd : public FullScreenAd {
public:
    std::function<void(const Reward&)> onRewardEarned;

protected:
    explicit RewardedVideoAd(std::string unitId) : FullScreenAd(std::move(unitId)) {}
    void RaiseRewardEarned(const Reward& reward);
};

// A strip at the bottom of the screen. Once loaded it shows itself unless hidden.
class BannerAd : public Ad {
public:
    virtual void Hide() = 0;
    AdSize Size() const { return size; }
    AdPosition Position() const { return position; }

protected:
    BannerAd(std::string unitId, AdSize s, AdPosition p)
        : Ad(std::move(unitId)), size(s), position(p) {}

private:
    AdSize size;
    AdPosition position;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // `onComplete` runs once, when the SDK has started, with the status of each adapter.
    virtual void Initialize(InitializationCompleteHandler onComplete) = 0;
    // "G", "MA", "PG" and "T" are ratings; "Unspecified" and anything else ask for none.
    virtual MaxAdContentRating ContentRatingFromName(std::string_view name);
    // Applies to every request made afterwards. An SDK that serves no real requests has nothing
    // to apply it to, nor the consent and the third network below: by default each is a no-op.
    virtual void SetRequestConfiguration(const RequestConfiguration& /*configuration*/) {}

    // Consent for the mediation networks, each in the form its own adapter takes it.
    virtual void SetFirstNetworkGdprConsent(bool /*consent*/) {}
    virtual void SetSecondNetworkConsent(bool /*consent*/) {}
    virtual void SetThirdNetworkUserConsent(bool /*consent*/) {}
    virtual void SetThirdNetworkAgeRestrictedUser(bool /*restricted*/) {}
    virtual void InitializeThirdNetwork() {}

    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedVideoAd> CreateRewarded(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
};

}  // namespace ads
