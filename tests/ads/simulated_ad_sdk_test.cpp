/*
 * Runs the simulated ad network frame by frame and checks its timing, its random outcomes and the
 * screens it draws. The fixture supplies a canvas, a network and a manager; tests then advance
 * frames, click controls by name and compare the network's screen, the runtime's suspension and
 * the callbacks. Loads, closes and rewards run on real time, while the game clock stands still
 * under a full-screen ad.
 */
#include "ads/simulated_ad_sdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads_fixture.h"
#include "engine/random.h"

namespace {

using ads::SimulatedScreen;

// A scene with a canvas, the simulated network on its overlay ticks, and a manager using it.
// Times: loads answer after 1 s, start-up after 0.5 s, an interstitial closes after 2 s and a
// rewarded video rewards after 5 s; checks step 59 and 61 frames around each boundary.
class SimulatedAds : public ads_testing::ManagerAdsTest {
protected:
    SimulatedAds() {
        canvas = Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // Made on first use, so the rates and the seed count only in a test's first call; later calls
    // return the same network and ignore their arguments.
    ads::SimulatedAdSdk& Network(double fill = 1, double failure = 0, uint64_t seed = 1) {
        if (!network) {
            ads::SimulatedAdConfig config;
            config.loadDelay = 1;
            config.initializeDelay = 0.5;
            config.fillRate = fill;
            config.failureRate = failure;
            config.seed = seed;
            network = std::make_unique<ads::SimulatedAdSdk>(Rt(), config);
        }
        return *network;
    }

    // A manager on the network, past start-up and the first loads.
    ManagerAds* StartLoaded(bool startBanner = false) {
        ads::SimulatedAdSdk& n = Network();
        ManagerAds* manager = Start([&](ManagerAds& m) {
            m.sdk = &n;
            m.isStartBanner = startBanner;
        });
        // 61 frames are 1.02 s, just past the 1 s that the first loads take.
        Frames(61);
        return manager;
    }

    engine::Button* OnScreen(const char* control) { return Backend().FindOnScreen(control); }
    void Click(const char* control) {
        Backend().Click(control);
        Frames(1);
    }

    engine::SceneObject* canvas = nullptr;
    std::unique_ptr<ads::SimulatedAdSdk> network;
};

struct LoadCase {
    const char* name;
    double fill;
    double failure;
    bool frozen;     // the game is suspended and its time scale is 0 meanwhile
    bool destroyed;  // the ad is let go of before the answer
    std::vector<std::string> expected;
};

class LoadAnswer : public SimulatedAds, public testing::WithParamInterface<LoadCase> {};

// 59 frames are 0.98 s and bring no answer; two more make 1.02 s and bring exactly one, or none if
// the ad was destroyed. Suspending the game and setting its time scale to 0 must not delay it, as
// loads count real time.
TEST_P(LoadAnswer, ComesAfterTheDelayOfRealTimeAsTheRatesSay) {
    const LoadCase& c = GetParam();
    std::vector<std::string> events;
    auto ad = Network(c.fill, c.failure).CreateInterstitial("unit");
    ad->onLoaded = [&] { events.push_back("loaded"); };
    ad->onFailedToLoad = [&](const std::string& details) { events.push_back("failed " + details); };
    ad->Load({});
    if (c.frozen) {
        Rt().SetSuspended(true);
        Rt().GetClock().SetTimeScale(0);
    }
    if (c.destroyed) ad->Destroy();
    Frames(59);
    EXPECT_TRUE(events.empty());
    Frames(2);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(ad->IsLoaded(), c.expected == std::vector<std::string>{"loaded"});
}

// Both rates at 1 give a network error, so a failure takes precedence over a fill.
INSTANTIATE_TEST_SUITE_P(
    Ads, LoadAnswer,
    testing::Values(LoadCase{"Filled", 1, 0, false, false, {"loaded"}},
                    LoadCase{"FilledWhileTheGameIsFrozen", 1, 0, true, false, {"loaded"}},
                    LoadCase{"NoFill", 0, 0, false, false, {"failed No fill"}},
                    LoadCase{"Failure", 1, 1, false, false, {"failed Network error"}},
                    LoadCase{"DestroyedNeverAnswers", 1, 0, false, true, {}}),
    ads_testing::ByName());

TEST_F(SimulatedAds, AdDrawsRepeatWithTheSeedAndLeaveTheGamesPiecesAlone) {
    // Loads 24 banners and returns their answers as a string of L and F. The vector keeps the ads
    // alive until the answers are in.
    auto outcomes = [this](ads::SimulatedAdSdk& sdk) {
        std::string seen;
        std::vector<std::shared_ptr<ads::BannerAd>> banners;
        for (int i = 0; i < 24; ++i) {
            banners.push_back(
                sdk.CreateBanner("unit", ads::AdSize::Standard, ads::AdPosition::Bottom));
            banners.back()->onLoaded = [&seen] { seen += 'L'; };
            banners.back()->onFailedToLoad = [&seen](const std::string&) { seen += 'F'; };
            banners.back()->Load({});
        }
        Frames(61);
        return seen;
    };
    auto pieces = [] {
        std::vector<int32_t> drawn;
        for (int i = 0; i < 8; ++i) drawn.push_back(engine::Random::Range(0, 1000));
        return drawn;
    };
    engine::Random::Seed(9);
    const auto alone = pieces();

    engine::Random::Seed(9);
    const std::string first = outcomes(Network(0.5, 0, 42));
    // The same seed of 9 must give the same 8 numbers although the network has settled 24 loads in
    // between, so it may not draw from the game's generator.
    EXPECT_EQ(pieces(), alone);
    ads::SimulatedAdConfig same = network->Config();
    ads::SimulatedAdSdk again(Rt(), same);
    EXPECT_EQ(outcomes(again), first);
    // Both letters must occur, or two networks that give one fixed answer would compare equal too.
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('F'), std::string::npos);
}

struct AdapterCase {
    const char* name;
    bool thirdInitialized;
    bool thirdReady;
};

class StartUpReport : public SimulatedAds, public testing::WithParamInterface<AdapterCase> {};

TEST_P(StartUpReport, NamesEachAdapterAndTheThirdIsReadyOnceItsNetworkStarted) {
    const AdapterCase& c = GetParam();
    std::vector<ads::AdapterStatus> report;
    int reports = 0;
    Network().Initialize([&](const std::vector<ads::AdapterStatus>& adapters) {
        report = adapters;
        ++reports;
    });
    // Called after Initialize but before its answer at 0.5 s, so the third adapter's state has to
    // be read when the report is made. 29 frames are 0.48 s, 31 are 0.52 s.
    if (c.thirdInitialized) network->InitializeThirdNetwork();
    Frames(29);
    EXPECT_EQ(reports, 0);
    Frames(2);
    ASSERT_EQ(reports, 1);
    ASSERT_EQ(report.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report[i].name, ads::SimulatedAdSdk::kAdapterNames[i]);
        EXPECT_EQ(report[i].ready, i < 2 || c.thirdReady) << i;
    }
    Frames(60);
    EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Ads, StartUpReport,
                         testing::Values(AdapterCase{"ThirdStarted", true, true},
                                         AdapterCase{"ThirdNotStarted", false, false}),
                         ads_testing::ByName());

TEST_F(SimulatedAds, InterstitialFreezesTheGameAndClosesOnlyAfterItsDelay) {
    ManagerAds* manager = StartLoaded();
    ASSERT_TRUE(manager->IsInterstitialAvailable());
    int closed = 0;
    manager->ShowInterstitial([&] { ++closed; });
    const double gameTime = Rt().GetClock().GameTime();
    EXPECT_TRUE(Rt().Suspended());
    EXPECT_EQ(network->Screen(), SimulatedScreen::Interstitial);
    EXPECT_TRUE(log.Contains("OpenVideo"));
    ASSERT_NE(OnScreen("ad-close"), nullptr);

    // 118 frames plus the one inside Click make 119, or 1.98 s; the close control is present but
    // doesn't respond. One more frame reaches 120, the full 2 s, and the next click closes the ad.
    Frames(118);
    Click("ad-close");  // 119 frames in: not yet
    EXPECT_FALSE(OnScreen("ad-close")->interactable);
    EXPECT_EQ(network->Screen(), SimulatedScreen::Interstitial);
    EXPECT_EQ(closed, 0);
    Frames(1);
    Click("ad-close");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_EQ(network->Screen(), SimulatedScreen::None);
    EXPECT_EQ(OnScreen("ad-close"), nullptr);
    // Game time hasn't moved, not even in the frame run by the closing click.
    EXPECT_EQ(Rt().GetClock().GameTime(), gameTime);
}

TEST_F(SimulatedAds, PanelCoversWidgetsAddedToTheCanvasAfterIt) {
    ManagerAds* manager = StartLoaded(true);  // the banner builds the panel's layer
    ASSERT_TRUE(network->BannerOnScreen());
    // A widget added later becomes a later sibling and would be drawn above the ad. Showing must
    // move the panel back to the last child place.
    Create("later", &canvas->GetTransform())->AddComponent<engine::Image>();
    manager->ShowInterstitial();
    const engine::Transform& top = canvas->GetTransform();
    EXPECT_EQ(top.GetChild(top.ChildCount() - 1)->Object().Name(), "SimulatedAds");
}

struct VideoCase {
    const char* name;
    double watchSeconds;  // before the control
    const char* control;
    bool answer;
};

class RewardedVideo : public SimulatedAds, public testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideo, AnswersOnceAFrameAfterItCloses) {
    const VideoCase& c = GetParam();
    ManagerAds* manager = StartLoaded();
    manager->ShowRewardedVideo(RewardAnswers());
    EXPECT_TRUE(Rt().Suspended());
    EXPECT_EQ(network->Screen(), SimulatedScreen::RewardedVideo);
    Backend().RunSeconds(c.watchSeconds);
    EXPECT_TRUE(answers.empty());  // frozen: even an earned reward waits for the game
    // Skipping is offered only until the reward is earned.
    EXPECT_EQ(OnScreen("ad-reward") == nullptr, c.watchSeconds >= 5);
    Click(c.control);
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_EQ(network->Screen(), SimulatedScreen::None);
    // Three more frames would expose a second answer.
    Frames(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, c.answer);
}

// 5.05 s passes the 5 s mark, so the reward is earned and closing gives true; 4.95 s falls short
// and gives false. The skip control grants the reward and closes the video at once.
INSTANTIATE_TEST_SUITE_P(Ads, RewardedVideo,
                         testing::Values(VideoCase{"WatchedToTheEnd", 5.05, "ad-close", true},
                                         VideoCase{"ClosedEarly", 4.95, "ad-close", false},
                                         VideoCase{"SkippedToTheReward", 0, "ad-reward", true}),
                         ads_testing::ByName());

TEST_F(SimulatedAds, TappedBannerOpensItsAdOverTheGameAndLeavesTheScreen) {
    ManagerAds* manager = StartLoaded(true);
    ASSERT_NE(OnScreen("ad-banner"), nullptr);
    Click("ad-banner");
    EXPECT_EQ(network->Screen(), SimulatedScreen::BannerPage);
    EXPECT_TRUE(Rt().Suspended());
    EXPECT_TRUE(log.Contains("HandleAdOpened event received"));
    EXPECT_EQ(OnScreen("ad-banner"), nullptr);
    // The banner's page can be closed after a single frame, unlike an interstitial. Closing it
    // unfreezes the game but doesn't end the cooldown, so the strip stays away.
    Click("ad-close");
    EXPECT_TRUE(log.Contains("HandleAdClosed event received"));
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_FALSE(manager->isCanShowBanner);
    EXPECT_EQ(OnScreen("ad-banner"), nullptr);
}

TEST_F(SimulatedAds, BannerMovesToTheCanvasOfTheNextScene) {
    StartLoaded(true);
    ASSERT_NE(OnScreen("ad-banner"), nullptr);
    // The network's layer hangs under this canvas. After it is gone, the network must find the new
    // canvas within one frame and put the strip there.
    engine::DestroyImmediate(canvas);
    Create("Canvas2")->AddComponent<engine::Canvas>();
    Frames(1);
    engine::Button* strip = OnScreen("ad-banner");
    ASSERT_NE(strip, nullptr);
    // The strip's parent is the network's layer, and the layer's parent is the canvas.
    EXPECT_EQ(strip->GetTransform().Parent()->Parent()->Object().Name(), "Canvas2");
}

}  // namespace
