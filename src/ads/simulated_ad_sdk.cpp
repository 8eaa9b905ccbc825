/*
 * Plays the part of an ad network inside the game: loads are answered after a delay by seeded
 * random draws, and ads appear as a panel and a bottom strip on the scene's canvas. The SDK class
 * forwards to one shared Network, which holds the only record of what is on screen; ads and
 * widgets point back at it weakly. A ticker registered with the runtime drives it, counting down
 * the start-up, then the loads, then the shown ad's time, and ending in Refresh, which fits the
 * widgets to the state. Panel buttons and the SDK's methods go through the same Network calls.
 */
#include "ads/simulated_ad_sdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ads/ad_control_names.h"
#include "art/canvas_size.h"
#include "art/palette.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/widget_kit.h"

namespace ads {
namespace simulated {
namespace {

// Timers sum frame steps; a boundary hit exactly must not slip a frame on rounding.
constexpr double kEpsilon = 1e-9;

constexpr engine::Color kBackdrop{12, 14, 26, 255};

// "Ad unit" over the unit's identifier, broken after each slash: on one line the identifier
// is set too small to read on a phone.
std::string UnitLines(const std::string& unit) {
    std::string text = "Ad unit\n";
    for (char c : unit) {
        text += c;
        // The slash stays at the end of its own line: "ab/12" is set as "Ad unit", "ab/", "12".
        if (c == '/') text += '\n';
    }
    return text;
}
using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;
constexpr engine::Color kInactive{110, 110, 120, 255};
constexpr float kCanvasWidth = art::kCanvasWidth;
constexpr float kCanvasHeight = art::kCanvasHeight;
constexpr float kStripHeight = 50;
constexpr float kStandardBannerWidth = 320;

// NaN and both infinities give the fallback, not a bound; clamping alone would let NaN through.
// Finite values are pulled into range: with bounds 0 and 1, 1.5 becomes 1.
double Sanitized(double value, double fallback, double low, double high) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

}  // namespace

// The ads' side of the network: what the network's timers and panel controls call.
class SimulatedAd {
public:
    virtual ~SimulatedAd() = default;
    virtual void Tick(double dt) = 0;
    // The player has closed it.
    virtual void CloseOnScreen() = 0;
    // Empty here so the network can grant through this interface; only the rewarded video
    // overrides it.
    virtual void GrantReward() {}
};

class Layer;
class SimulatedBanner;

// Must be held by a shared_ptr: the button handlers and the layer take weak_from_this, which would
// be empty otherwise and leave the buttons dead.
class Network : public std::enable_shared_from_this<Network> {
public:
    Network(engine::Runtime& rt, const SimulatedAdConfig& c)
        : runtime(rt), config(c), rng(c.seed) {}
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    enum class Outcome { Filled, NoFill, Failed };
    Outcome DrawOutcome();

    void Tick(double dt);
    // Brings the canvas in line with the network's state.
    void Refresh();

    // The ad takes the panel; false when another ad holds it.
    bool Present(SimulatedScreen kind, std::shared_ptr<SimulatedAd> ad, const std::string& unit);
    bool CanClose() const;
    bool CloseShownAd();
    bool SkipToReward();
    bool OpenBanner();
    bool BannerOnScreen() const;

    engine::Runtime& runtime;
    // `runtime` is a reference and may die first. RuntimeWatch clears this flag then, and the
    // destructor reads it before touching the runtime.
    bool runtimeAlive = true;
    SimulatedAdConfig config;
    RequestConfiguration requestConfiguration;
    bool thirdNetworkInitialized = false;

    InitializationCompleteHandler initializationHandler;
    bool initializationPending = false;
    double initializationRemaining = 0;

    // Weak, so the network never keeps an unshown ad alive; Tick drops the expired entries.
    std::vector<std::weak_ptr<SimulatedAd>> ads;
    // Only this banner gets the strip. An older one that is still held goes on ticking but is not
    // drawn.
    std::weak_ptr<SimulatedBanner> newestBanner;

    // None exactly while `shown` is empty: Present and OpenBanner set the two together,
    // CloseShownAd clears them together.
    SimulatedScreen screen = SimulatedScreen::None;
    std::shared_ptr<SimulatedAd> shown;  // held until closed, whoever else lets go of it
    std::string shownUnit;
    double shownFor = 0;
    // Limits a show to one reward, whether it is earned by watching or by skipping.
    bool rewardGranted = false;

    // Not owned. The scene may destroy it at any change of scene, and Layer::OnDestroyed then
    // clears this pointer.
    Layer* layer = nullptr;

private:
    // The network's widgets, built over the scene's canvas when it first has something to show.
    bool BuildLayer();
    void BuildStrip(widget_kit::WidgetKit& kit, engine::SceneObject* root, Layer& l);
    void BuildPanel(widget_kit::WidgetKit& kit, engine::SceneObject* root, Layer& l);
    void UpdatePanel();
    // The top 53 bits, scaled by 2^-53, give a value from 0 up to but not including 1. With the
    // strict comparisons in DrawOutcome, a rate of 0 therefore never hits and a rate of 1 always
    // does.
    double NextDraw() { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

    std::mt19937_64 rng;
};

// The network's widgets under the scene's canvas. They go with the canvas when the scene
// changes; the network builds them again in the next scene when it has something to show.
class Layer final : public engine::Component {
public:
    // The comparison keeps an old layer that goes late from clearing the pointer to a newer one.
    void OnDestroyed() override {
        if (const auto n = network.lock(); n && n->layer == this) n->layer = nullptr;
    }

    std::weak_ptr<Network> network;
    engine::Transform* canvas = nullptr;
    engine::SceneObject* strip = nullptr;
    engine::Image* stripFace = nullptr;
    engine::Button* stripButton = nullptr;
    engine::Text* stripText = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::Text* title = nullptr;
    engine::Text* body = nullptr;
    engine::SceneObject* rewardButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Image* closeFace = nullptr;
    engine::Text* closeCaption = nullptr;

    // What the panel's texts were last made for, so a frame without change writes nothing.
    SimulatedScreen shownScreen = SimulatedScreen::None;
    // No countdown is ever -1, as UpdatePanel stops at 0, so the first update of a new layer
    // always writes its texts.
    int shownCountdown = -1;
    bool shownGranted = false;
};

// --- the ads ---

template <class Base>
class Simulated : public Base, public SimulatedAd {
public:
    // A second call while a load is pending starts the wait over, and the two calls get one
    // answer.
    void Load(const AdRequest&) override {
        const auto n = network.lock();
        if (!n || this->IsDestroyed()) return;
        loading = true;
        remaining = n->config.loadDelay;
    }

    void Tick(double dt) override {
        if (!loading) return;
        remaining -= dt;
        // Ten steps of 0.1 taken from 1 leave about 1.4e-16 rather than 0; without the tolerance
        // that load would answer a frame late.
        if (remaining > kEpsilon) return;
        // Cleared before any event is raised: a handler may call Load again at once, and clearing
        // afterwards would lose that new load.
        loading = false;
        const auto n = network.lock();
        // A destroyed ad never answers.
        if (!n || this->IsDestroyed()) return;
        // Drawn only for an ad that will answer, so one destroyed while loading uses up no numbers
        // from the seeded sequence.
        switch (n->DrawOutcome()) {
            case Network::Outcome::Filled:
                this->RaiseLoaded();
                break;
            case Network::Outcome::NoFill:
                this->RaiseFailedToLoad(std::string(SimulatedAdSdk::kNoFill));
                break;
            case Network::Outcome::Failed:
                this->RaiseFailedToLoad(std::string(SimulatedAdSdk::kNetworkError));
                break;
        }
        n->Refresh();
    }

protected:
    template <class... Args>
    explicit Simulated(std::weak_ptr<Network> n, Args&&... args)
        : Base(std::forward<Args>(args)...), network(std::move(n)) {}

    // An ad the game still holds after the network has gone finds this expired; Load and a
    // full-screen Show then do nothing.
    std::weak_ptr<Network> network;

private:
    bool loading = false;
    double remaining = 0;
};

template <class Base>
class SimulatedFullScreen : public Simulated<Base> {
public:
    void Show() override {
        const auto n = this->network.lock();
        if (!n || !this->IsLoaded() || this->IsShowing()) return;
        // The network keeps this strong reference while the ad is up, so the ad must itself be
        // owned by a shared_ptr, as the SDK's Create methods arrange.
        auto self = std::static_pointer_cast<SimulatedFullScreen>(this->shared_from_this());
        // The panel is claimed before the show begins. An ad that is refused must not reach
        // BeginShow, since no Close button would ever end its show.
        if (!n->Present(kind, std::move(self), this->AdUnitId())) return;
        this->BeginShow();
    }
    void CloseOnScreen() override { this->EndShow(); }

protected:
    SimulatedFullScreen(std::weak_ptr<Network> n, const std::string& unit, SimulatedScreen k)
        : Simulated<Base>(std::move(n), unit), kind(k) {}

private:
    SimulatedScreen kind;
};

class SimulatedInterstitial final : public SimulatedFullScreen<InterstitialAd> {
public:
    SimulatedInterstitial(std::weak_ptr<Network> n, const std::string& unit)
        : SimulatedFullScreen(std::move(n), unit, SimulatedScreen::Interstitial) {}
};

class SimulatedRewarded final : public SimulatedFullScreen<RewardedVideoAd> {
public:
    SimulatedRewarded(std::weak_ptr<Network> n, const std::string& unit)
        : SimulatedFullScreen(std::move(n), unit, SimulatedScreen::RewardedVideo) {}
    void GrantReward() override { RaiseRewardEarned({"reward", 1}); }
};

// Has no show timer of its own: it is on the strip whenever it is loaded and not hidden, and each
// change here asks the network to redraw.
class SimulatedBanner final : public Simulated<BannerAd> {
public:
    SimulatedBanner(std::weak_ptr<Network> n, const std::string& unit, AdSize size,
                    AdPosition position)
        : Simulated(std::move(n), unit, size, position) {}

    // A loaded banner shows itself unless hidden.
    void Show() override {
        hidden = false;
        Changed();
    }
    // The flag is independent of loading, so a banner hidden before its load ends stays off the
    // strip once loaded, until Show.
    void Hide() override {
        hidden = true;
        Changed();
    }
    bool OnScreen() const { return IsLoaded() && !hidden; }

    void Open() { RaiseOpening(); }
    // Leaves `hidden` alone: closing the banner's page is not hiding the banner.
    void CloseOnScreen() override { RaiseClosed(); }

private:
    void OnDestroy() override { Changed(); }
    void Changed() {
        if (const auto n = network.lock()) n->Refresh();
    }
    bool hidden = false;
};

// --- the network ---

Network::~Network() {
    if (!runtimeAlive) return;
    // OpenBanner suspended the game and only closing the page resumes it; without this the game
    // would stay frozen once the network is gone.
    if (screen == SimulatedScreen::BannerPage) runtime.SetSuspended(false);
    if (layer) {
        engine::SceneObject& o = layer->Object();
        layer = nullptr;
        runtime.Destroy(&o);
    }
}

Network::Outcome Network::DrawOutcome() {
    // Two draws for every answer, so one rate never shifts the other's sequence.
    const double failure = NextDraw();
    const double fill = NextDraw();
    // Failure is decided first, so the fill rate applies to the rest. With a failure rate of 0.1
    // and a fill rate of 0.8, 10% fail, 72% fill (0.9 x 0.8) and 18% get no fill.
    if (failure < config.failureRate) return Outcome::Failed;
    if (fill < config.fillRate) return Outcome::Filled;
    return Outcome::NoFill;
}

void Network::Tick(double dt) {
    if (initializationPending) {
        initializationRemaining -= dt;
        if (initializationRemaining <= kEpsilon) {
            // Cleared before the handler runs, so that a handler calling Initialize again keeps
            // its new countdown.
            initializationPending = false;
            std::vector<AdapterStatus> adapters;
            // All adapters but the last are ready. With three names, indexes 0 and 1 pass the size
            // test, while index 2 depends on InitializeThirdNetwork having been called before this
            // countdown ends.
            for (size_t i = 0; i < SimulatedAdSdk::kAdapterNames.size(); ++i) {
                const bool ready =
                    i + 1 < SimulatedAdSdk::kAdapterNames.size() || thirdNetworkInitialized;
                adapters.push_back({std::string(SimulatedAdSdk::kAdapterNames[i]), ready});
            }
            // A copy: the handler may start the network again.
            const InitializationCompleteHandler handler = initializationHandler;
            if (handler) handler(adapters);
        }
    }

    std::erase_if(ads, [](const std::weak_ptr<SimulatedAd>& a) { return a.expired(); });
    // Ads made while these answer wait for the next tick.
    const size_t count = ads.size();
    // Goes by index because a handler may create an ad, and the push onto `ads` can move the
    // storage under an iterator.
    for (size_t i = 0; i < count && i < ads.size(); ++i) {
        // The locked pointer keeps the ad alive through its own answer, even if the handler drops
        // the last other reference.
        if (const auto ad = ads[i].lock()) ad->Tick(dt);
    }

    if (screen != SimulatedScreen::None) {
        shownFor += dt;
        // The tolerance matters here too: ten steps of 0.1 add up to 0.9999999999999999, which
        // would miss a one-second watch by a frame.
        if (screen == SimulatedScreen::RewardedVideo && !rewardGranted &&
            shownFor + kEpsilon >= config.watchSeconds) {
            rewardGranted = true;
            // A copy, because the reward's handler may close the ad, which empties `shown` while
            // GrantReward is still running.
            const auto ad = shown;
            ad->GrantReward();
        }
    }
    // Needed even when nothing was answered: it moves the countdown texts on and rebuilds the
    // widgets after a change of scene.
    Refresh();
}

bool Network::Present(SimulatedScreen kind, std::shared_ptr<SimulatedAd> ad,
                      const std::string& unit) {
    // One ad at a time, and a refused ad is not queued; its owner has to show it again.
    if (screen != SimulatedScreen::None) {
        engine::Log::Warning("simulated ads: another ad is on screen; this one is not shown");
        return false;
    }
    screen = kind;
    shown = std::move(ad);
    shownFor = 0;
    rewardGranted = false;
    shownUnit = unit;
    // The panel covers whatever the scene has added to the canvas since it was built.
    if (layer && layer->canvas && !layer->canvas->Children().empty() &&
        layer->canvas->Children().back() != &layer->GetTransform()) {
        // Taken off the canvas and put back to become the last child, the place the condition
        // above tests for. When it is already last, nothing is moved.
        layer->GetTransform().SetParent(nullptr);
        layer->GetTransform().SetParent(layer->canvas);
    }
    Refresh();
    return true;
}

// Only an interstitial makes the player wait: with a closeDelay of 5 it refuses at 4.9 s and
// agrees at 5. A rewarded video can be closed early, without its reward.
bool Network::CanClose() const {
    if (screen == SimulatedScreen::None) return false;
    return screen != SimulatedScreen::Interstitial || shownFor + kEpsilon >= config.closeDelay;
}

bool Network::CloseShownAd() {
    if (!CanClose()) return false;
    const SimulatedScreen was = screen;
    // Moved to a local so the ad outlives the clearing of the state. All state is reset before
    // CloseOnScreen, so a close handler finds the panel free and can show another ad.
    const std::shared_ptr<SimulatedAd> ad = std::move(shown);
    shown.reset();
    screen = SimulatedScreen::None;
    rewardGranted = false;
    Refresh();
    // Undoes the suspension made in OpenBanner, and does so before the close event, so that
    // handlers find it lifted.
    if (was == SimulatedScreen::BannerPage) runtime.SetSuspended(false);
    ad->CloseOnScreen();
    return true;
}

// Gives the events in the order of a full watch, reward and then close. After the reward has been
// granted it only closes.
bool Network::SkipToReward() {
    if (screen != SimulatedScreen::RewardedVideo) return false;
    if (!rewardGranted) {
        rewardGranted = true;
        const auto ad = shown;
        ad->GrantReward();
    }
    return CloseShownAd();
}

bool Network::BannerOnScreen() const {
    const auto banner = newestBanner.lock();
    return banner && banner->OnScreen();
}

bool Network::OpenBanner() {
    const auto banner = newestBanner.lock();
    if (!banner || !banner->OnScreen() || screen != SimulatedScreen::None) return false;
    screen = SimulatedScreen::BannerPage;
    shown = banner;
    shownUnit = banner->AdUnitId();
    shownFor = 0;
    rewardGranted = false;
    // The banner's page covers the game as a full-screen ad does.
    runtime.SetSuspended(true);
    Refresh();
    // Raised last, when the page is up and the game suspended, so a handler sees the finished
    // state.
    banner->Open();
    return true;
}

// Works from the current state alone, so it can be called after any change and as often as wanted.
void Network::Refresh() {
    const auto banner = newestBanner.lock();
    const bool wantStrip = banner && banner->OnScreen();
    const bool wantPanel = screen != SimulatedScreen::None;
    // A scene that never has an ad to show gets no widgets at all.
    if (!layer && !(wantStrip || wantPanel)) return;
    // Without a canvas in the scene the state is kept, and the next tick tries again.
    if (!layer && !BuildLayer()) return;

    if (layer->strip->ActiveSelf() != wantStrip) layer->strip->SetActive(wantStrip);
    if (wantStrip) {
        // Face, sprite, click area and caption must change together, or taps would not match the
        // strip that is seen.
        const float width =
            banner->Size() == AdSize::Standard ? kStandardBannerWidth : kCanvasWidth;
        layer->stripFace->size = {width, kStripHeight};
        layer->stripFace->sprite.size = {width, kStripHeight};
        layer->stripButton->size = {width, kStripHeight};
        layer->stripText->size = {width, kStripHeight};
    }
    if (layer->panel->ActiveSelf() != wantPanel) layer->panel->SetActive(wantPanel);
    if (wantPanel) UpdatePanel();
}

void Network::UpdatePanel() {
    int countdown = 0;
    if (screen == SimulatedScreen::Interstitial) {
        // Rounded up, so "1" stays until the wait is over: with a delay of 5 and 1.2 s shown, 3.8
        // becomes 4. The tolerance keeps a rounding remainder just above 4 from reading as 5.
        countdown = static_cast<int>(std::ceil(config.closeDelay - shownFor - kEpsilon));
    } else if (screen == SimulatedScreen::RewardedVideo && !rewardGranted) {
        countdown = static_cast<int>(std::ceil(config.watchSeconds - shownFor - kEpsilon));
    }
    // An interstitial may stay up long after its delay, when the difference turns negative.
    countdown = std::max(countdown, 0);
    Layer& l = *layer;
    // An interstitial's countdown reaches 0 just when CanClose turns true, so comparing the
    // countdown also catches the change of the Close button.
    if (l.shownScreen == screen && l.shownCountdown == countdown &&
        l.shownGranted == rewardGranted) {
        return;
    }
    l.shownScreen = screen;
    l.shownCountdown = countdown;
    l.shownGranted = rewardGranted;

    const bool closable = CanClose();
    l.closeButton->interactable = closable;
    l.closeFace->color = closable ? engine::kOpaqueWhite : kInactive;
    l.closeCaption->SetText(closable ? "Close" : fmt::format("Close in {}", countdown));
    // Once the reward is earned there is nothing left to skip to.
    l.rewardButton->SetActive(screen == SimulatedScreen::RewardedVideo && !rewardGranted);
    switch (screen) {
        case SimulatedScreen::Interstitial:
            l.title->SetText("Test interstitial");
            l.body->SetText(UnitLines(shownUnit));
            break;
        case SimulatedScreen::RewardedVideo:
            l.title->SetText("Test rewarded video");
            l.body->SetText(rewardGranted ? std::string("Reward earned")
                                          : fmt::format("Reward in {} s", countdown));
            break;
        case SimulatedScreen::BannerPage:
            l.title->SetText("Test banner ad");
            l.body->SetText("Opened from the banner");
            break;
        case SimulatedScreen::None:
            break;
    }
}

bool Network::BuildLayer() {
    widget_kit::WidgetKit kit(runtime, kInk);
    engine::SceneObject* canvas = kit.SceneCanvas();
    // Nothing has been created yet at this point, so a failed attempt leaves nothing to clean up.
    if (!canvas) return false;
    engine::SceneObject* root = kit.Object("SimulatedAds", canvas);
    auto* l = root->AddComponent<Layer>();
    l->network = weak_from_this();
    l->canvas = &canvas->GetTransform();
    BuildStrip(kit, root, *l);
    BuildPanel(kit, root, *l);
    // Set only once strip and panel exist, as Refresh uses the layer's widgets without checking
    // them.
    layer = l;
    return true;
}

void Network::BuildStrip(widget_kit::WidgetKit& kit, engine::SceneObject* root, Layer& l) {
    const engine::Vec2 size{kCanvasWidth, kStripHeight};
    // The position is the strip's centre: half the canvas down, then half the strip up. On a
    // canvas 1000 high that is -500 + 25 = -475, which puts the lower edge on the canvas's own.
    l.strip = kit.Panel(controls::kAdBanner, root, {0, -kCanvasHeight / 2 + kStripHeight / 2}, size,
                        "panel", {40, 48, 86, 255});
    // At the bottom edge of a screen of any shape, clear of a home indicator.
    auto* anchor = l.strip->AddComponent<engine::Anchor>();
    anchor->portrait.edges = engine::Anchor::Bottom;
    anchor->landscape.edges = engine::Anchor::Bottom;
    l.stripFace = l.strip->GetComponent<engine::Image>();
    l.stripButton = l.strip->AddComponent<engine::Button>();
    l.stripButton->size = size;
    // Holds the network weakly, so a button that outlasts it does nothing when tapped.
    l.stripButton->onClick = [self = weak_from_this()] {
        if (const auto n = self.lock()) n->OpenBanner();
    };
    l.stripText = kit.Label("ad-banner-caption", l.strip, "Test banner - tap to open", {}, size, 20,
                            kInk, true);
    // Built inactive; Refresh turns it on when the newest banner is on screen.
    l.strip->SetActive(false);
}

void Network::BuildPanel(widget_kit::WidgetKit& kit, engine::SceneObject* root, Layer& l) {
    l.panel = kit.Panel("ad-panel", root, {}, {kCanvasWidth, kCanvasHeight}, "dim", kBackdrop);
    l.panel->AddComponent<engine::Anchor>()->fillView = true;
    engine::SceneObject* card = kit.Panel("ad-card", l.panel, {0, 20}, {460, 620}, "panel");
    kit.Label("ad-tag", card, "Simulated ad network", {0, 250}, {420, 36}, 22, kMuted, true);
    l.title = kit.Label("ad-title", card, "", {0, 190}, {420, 60}, 38, kAccent, true);
    l.body = kit.Label("ad-body", card, "", {0, 50}, {420, 120}, 26, kInk, false);

    const std::weak_ptr<Network> self = weak_from_this();
    engine::Button* reward = kit.MakeButton(controls::kAdReward, card, {0, -120}, {320, 90},
                                            "button-accent", "Skip to reward", [self] {
                                                if (const auto n = self.lock()) n->SkipToReward();
                                            });
    // Kept as the object because this button disappears altogether once it has no use, while Close
    // stays visible and is only greyed.
    l.rewardButton = &reward->Object();
    engine::Button* close =
        kit.MakeButton(controls::kAdClose, card, {0, -230}, {320, 90}, "button", "Close", [self] {
            if (const auto n = self.lock()) n->CloseShownAd();
        });
    // Esc / B close the ad, once it can be closed.
    close->goesBack = true;
    l.closeButton = close;
    l.closeFace = close->Object().GetComponent<engine::Image>();
    l.closeCaption = widget_kit::WidgetKit::Caption(*close);
    l.panel->SetActive(false);
}

}  // namespace simulated

// --- the SDK ---

namespace {

// Tells the network when the runtime it ticks on is gone.
struct RuntimeWatch {
    std::weak_ptr<simulated::Network> network;
    // Runs when the last holder of the watch goes, that is, when the runtime drops its ticker. The
    // layer belonged to that runtime's scene, so its pointer is dropped without a Destroy.
    ~RuntimeWatch() {
        if (const auto n = network.lock()) {
            n->runtimeAlive = false;
            n->layer = nullptr;
        }
    }
};

}  // namespace

SimulatedAdSdk::SimulatedAdSdk(engine::Runtime& runtime, SimulatedAdConfig config) {
    const SimulatedAdConfig defaults;
    // The bound of 1e6 on the delays also keeps UpdatePanel's countdown well within an int.
    config.loadDelay = simulated::Sanitized(config.loadDelay, defaults.loadDelay, 0, 1e6);
    config.fillRate = simulated::Sanitized(config.fillRate, defaults.fillRate, 0, 1);
    config.failureRate = simulated::Sanitized(config.failureRate, defaults.failureRate, 0, 1);
    config.initializeDelay =
        simulated::Sanitized(config.initializeDelay, defaults.initializeDelay, 0, 1e6);
    config.closeDelay = simulated::Sanitized(config.closeDelay, defaults.closeDelay, 0, 1e6);
    config.watchSeconds = simulated::Sanitized(config.watchSeconds, defaults.watchSeconds, 0, 1e6);
    network = std::make_shared<simulated::Network>(runtime, config);
    // Shared because the ticker may be copied: a watch held by value would run its destructor with
    // every discarded copy and report the runtime as gone.
    auto watch = std::make_shared<RuntimeWatch>();
    watch->network = network;
    // The ticker reaches the network weakly, so it does not keep it alive; after the SDK has gone
    // its ticks do nothing.
    runtime.AddOverlayTicker([watch](double dt) {
        if (const auto n = watch->network.lock()) n->Tick(dt);
    });
}

SimulatedAdSdk::~SimulatedAdSdk() = default;

// The handler is never called from here, even with a delay of 0, but from a later tick. A second
// call replaces the handler and restarts the countdown.
void SimulatedAdSdk::Initialize(InitializationCompleteHandler onComplete) {
    network->initializationHandler = std::move(onComplete);
    network->initializationPending = true;
    network->initializationRemaining = network->config.initializeDelay;
}

// Only stored, to be read back through CurrentRequestConfiguration; neither loads nor draws depend
// on it.
void SimulatedAdSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    network->requestConfiguration = configuration;
}

void SimulatedAdSdk::InitializeThirdNetwork() {
    network->thirdNetworkInitialized = true;
}

std::shared_ptr<InterstitialAd> SimulatedAdSdk::CreateInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<simulated::SimulatedInterstitial>(network, adUnitId);
    // The list's reference is weak: the caller owns the ad, and dropping it before it is shown
    // also drops its pending load.
    network->ads.push_back(ad);
    return ad;
}

std::shared_ptr<RewardedVideoAd> SimulatedAdSdk::CreateRewarded(const std::string& adUnitId) {
    auto ad = std::make_shared<simulated::SimulatedRewarded>(network, adUnitId);
    network->ads.push_back(ad);
    return ad;
}

std::shared_ptr<BannerAd> SimulatedAdSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) {
    auto ad = std::make_shared<simulated::SimulatedBanner>(network, adUnitId, size, position);
    network->ads.push_back(ad);
    // The new banner takes over the strip at once. As it has not loaded yet, the Refresh below
    // takes an earlier banner's strip down.
    network->newestBanner = ad;
    network->Refresh();
    return ad;
}

// Gives the values after the constructor's clamping, which may differ from those passed in.
const SimulatedAdConfig& SimulatedAdSdk::Config() const {
    return network->config;
}

const RequestConfiguration& SimulatedAdSdk::CurrentRequestConfiguration() const {
    return network->requestConfiguration;
}

// The same call as the panel's Close button, so the wait holds here too: false while an
// interstitial is counting down or when nothing is shown.
bool SimulatedAdSdk::CloseShownAd() {
    return network->CloseShownAd();
}
bool SimulatedAdSdk::SkipToReward() {
    return network->SkipToReward();
}
bool SimulatedAdSdk::OpenBanner() {
    return network->OpenBanner();
}
SimulatedScreen SimulatedAdSdk::Screen() const {
    return network->screen;
}
bool SimulatedAdSdk::BannerOnScreen() const {
    return network->BannerOnScreen();
}

}  // namespace ads
