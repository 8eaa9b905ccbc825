/*
 * Runs the manager's start-up, rewarded videos and interstitials against a scripted SDK that
 * records its calls and whose ads load, fail, reward and close when a test says so. The SDK keeps
 * the ads it has made in order, so a test holds on to the ad being shown while LastRewarded or
 * LastInterstitial moves on to its replacement. A full-screen ad suspends the runtime until it
 * closes, and frames asked for meanwhile do not count. An interstitial's callback runs inside the
 * close event, while a rewarded video's answer waits for the next frame; when no ad is loaded,
 * both answer before the show call returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/no_ad_sdk.h"
#include "ads_fixture.h"

namespace {

using ads_testing::ManagerAdsTest;

// --- start-up ---

struct StartUpCase {
    const char* name;
    // Picks the unit names: reward-unit and its fellows, or the same names with test- in front.
    bool isUsingTestAds;
    bool isStartBanner;
    // Decides the size in the create call: SmartBanner gives ScreenWidth and Banner gives
    // Standard.
    ManagerAds::BannerType bannerType;
    std::vector<std::string> expected;
};

class StartUp : public ManagerAdsTest, public testing::WithParamInterface<StartUpCase> {};

// The complete list of calls is compared, so a call that is added, lost or moved fails the test
// even if the units themselves are right.
TEST_P(StartUp, AsksTheSdkInOrderForTheUnitsInUse) {
    const StartUpCase& c = GetParam();
    Start([&](ManagerAds& m) {
        m.isUsingTestAds = c.isUsingTestAds;
        m.isStartBanner = c.isStartBanner;
        m.bannerType = c.bannerType;
        m.maxAdContent = ManagerAds::MaxAdContent::PG;
        m.forChildren = ads::TagForChildDirectedTreatment::True;
        m.underAgeOfConsent = ads::TagForUnderAgeOfConsent::False;
    });
    EXPECT_EQ(sdk.Calls(), c.expected);
    const ads::RequestConfiguration expected{
        ads::TagForChildDirectedTreatment::True, ads::TagForUnderAgeOfConsent::False, {"PG"}};
    EXPECT_EQ(sdk.requestConfiguration, expected);
    // The manager keeps its own copy of what it handed to the SDK, and the two have to agree.
    EXPECT_EQ(ManagerAds::Ins->requestConfiguration, expected);
}

// The shared beginning of every expected list. The rating is made before the configuration that
// carries it, and the third network gets its consent and age settings before it is initialised.
const std::vector<std::string> kSdkStart{
    "ContentRatingFromName PG",
    "Initialize",
    "SetRequestConfiguration",
    "SetFirstNetworkGdprConsent true",
    "SetSecondNetworkConsent true",
    "SetThirdNetworkUserConsent true",
    "SetThirdNetworkAgeRestrictedUser true",
    "InitializeThirdNetwork",
};

// The head is taken by value, so appending works on a copy and kSdkStart stays fit for the next
// case.
std::vector<std::string> Then(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A banner is created and loaded in both cases, even without a start banner. What isStartBanner
// adds is the final "Show banner" call.
INSTANTIATE_TEST_SUITE_P(
    Ads, StartUp,
    testing::Values(
        StartUpCase{
            "LiveUnitsWithoutStartBanner", false, false, ManagerAds::BannerType::SmartBanner,
            Then(kSdkStart, {"Create rewarded reward-unit", "Load rewarded reward-unit",
                             "Create interstitial full-unit", "Load interstitial full-unit",
                             "Create banner banner-unit ScreenWidth", "Load banner banner-unit"})},
        StartUpCase{"TestUnitsWithStartBanner", true, true, ManagerAds::BannerType::Banner,
                    Then(kSdkStart,
                         {"Create rewarded test-reward-unit", "Load rewarded test-reward-unit",
                          "Create interstitial test-full-unit", "Load interstitial test-full-unit",
                          "Create banner test-banner-unit Standard", "Load banner test-banner-unit",
                          "Show banner test-banner-unit"})}),
    ads_testing::ByName());

struct RatingCase {
    ManagerAds::MaxAdContent content;
    const char* rating;  // the SDK's value; empty asks for none
};

class ContentRating : public ManagerAdsTest, public testing::WithParamInterface<RatingCase> {};

TEST_P(ContentRating, IsMadeByTheSdkFromTheRatingName) {
    ManagerAds* manager = Start([&](ManagerAds& m) { m.maxAdContent = GetParam().content; });
    EXPECT_EQ(manager->maxAdContentRating.value, GetParam().rating);
    // Checked on the configuration as well as on the manager, because the rating has no effect
    // until it is handed over there.
    EXPECT_EQ(sdk.requestConfiguration->maxAdContentRating.value, GetParam().rating);
}

// RatingCase has no name field for ByName, so GoogleTest numbers these tests from 0 to 4 in the
// order listed.
INSTANTIATE_TEST_SUITE_P(Ads, ContentRating,
                         testing::Values(RatingCase{ManagerAds::MaxAdContent::Unspecified, ""},
                                         RatingCase{ManagerAds::MaxAdContent::G, "G"},
                                         RatingCase{ManagerAds::MaxAdContent::MA, "MA"},
                                         RatingCase{ManagerAds::MaxAdContent::PG, "PG"},
                                         RatingCase{ManagerAds::MaxAdContent::T, "T"}));

TEST_F(ManagerAdsTest, InitialisationWritesOneLinePerAdapter) {
    Start();
    sdk.CompleteInitialization({{"alpha", true}, {"beta", false}});
    EXPECT_TRUE(log.Contains("Adapter: alpha is initialized."));
    EXPECT_TRUE(log.Contains("Adapter: beta not ready."));
    // A ready adapter must not get the other line as well.
    EXPECT_EQ(log.Count("Adapter: alpha not ready."), 0);
}

struct NoAdsCase {
    const char* name;
    bool giveNoAdSdk;  // else no SDK at all
};

class WithoutAds : public ManagerAdsTest, public testing::WithParamInterface<NoAdsCase> {};

TEST_P(WithoutAds, EveryShowAnswersAtOnceAndNothingLoads) {
    ads::NoAdSdk none;
    ManagerAds* manager = Start([&](ManagerAds& m) {
        m.sdk = GetParam().giveNoAdSdk ? &none : nullptr;
        m.isStartBanner = true;
    });
    // Two seconds of frames, enough for a reported load failure to show up as a retry in the count
    // checked at the end.
    Frames(120);
    bool closed = false;
    manager->ShowInterstitial([&] { closed = true; });
    manager->ShowRewardedVideo(RewardAnswers());
    EXPECT_TRUE(closed);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(manager->IsInterstitialAvailable());
    EXPECT_FALSE(manager->IsRewardVideoAvailable());
    // The pointer is followed in both cases, so the manager has to hold a banner object even when
    // it was given no SDK.
    EXPECT_FALSE(manager->bannerView->IsLoaded());
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_EQ(manager->currentRetryRewardedVideo, 0);  // a load that never ends is not retried
}

INSTANTIATE_TEST_SUITE_P(Ads, WithoutAds,
                         testing::Values(NoAdsCase{"NoAdSdk", true}, NoAdsCase{"NoSdk", false}),
                         ads_testing::ByName());

TEST_F(ManagerAdsTest, NoAdSdkStartsAtOnceWithNoAdapters) {
    ads::NoAdSdk none;
    bool completed = false;
    none.Initialize([&](const std::vector<ads::AdapterStatus>& adapters) {
        completed = true;
        EXPECT_TRUE(adapters.empty());
    });
    // Read straight after the call with no frame in between: the completion has to run inside
    // Initialize, not later.
    EXPECT_TRUE(completed);
}

// --- rewarded video ---

TEST_F(ManagerAdsTest, RewardedVideoNotLoadedAnswersFalseBeforeReturning) {
    ManagerAds* manager = Start();
    manager->ShowRewardedVideo(RewardAnswers());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    // The flag is true once the caller may be answered. It is still false in
    // RewardIsHeardOnlyAfterTheVideoCloses while the rewarded video remains up.
    EXPECT_TRUE(manager->triggerCompleteMethod);
    EXPECT_EQ(sdk.LastRewarded().showCount, 0);
    EXPECT_FALSE(Rt().Suspended());
}

enum class Sdk { Reward, Close };

struct RewardedCase {
    const char* name;
    std::vector<Sdk> events;  // fired on the shown video, in order
    bool answer;
    // Videos requested after the show. The reward and the close each ask for one, so
    // RewardThenClose makes 2 and ClosedEarly makes 1.
    int newRequests;
};

class RewardedEnding : public ManagerAdsTest, public testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedEnding, CallerHearsOnceOneFrameAfterTheEnd) {
    const RewardedCase& c = GetParam();
    ManagerAds* manager = Start();
    sdk.LastRewarded().FireLoaded();
    manager->ShowRewardedVideo(RewardAnswers());
    // Held by pointer because the first event makes the manager request another video, after which
    // LastRewarded would no longer be the one on show.
    const std::shared_ptr<ads::ScriptedRewarded> shown = sdk.Rewarded().back();
    EXPECT_EQ(shown->showCount, 1);
    EXPECT_TRUE(log.Contains("OpenReward"));
    const size_t before = sdk.Rewarded().size();

    for (Sdk event : c.events) {
        if (event == Sdk::Reward) shown->FireRewarded();
        if (event == Sdk::Close) shown->FireClosed();
    }
    // The game was suspended until the close, so this is the frame in which the video ended; the
    // answer is due in the one after it.
    const uint64_t endFrame = Rt().FrameIndex();
    EXPECT_TRUE(answers.empty()) << "answered inside the SDK's event";

    // Far more frames than the answer needs, so that a second, unwanted answer would have time to
    // arrive and break the count.
    Frames(30);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, c.answer);
    EXPECT_EQ(answers[0].second, endFrame + 1);
    EXPECT_EQ(static_cast<int>(sdk.Rewarded().size() - before), c.newRequests);
    // The stored callback is emptied once used, which keeps a later event from answering the same
    // caller again.
    EXPECT_FALSE(manager->OnCompleteMethod);
}

// In CloseBeforeReward the close settles the answer as false and the late reward does not change
// it, though it still asks for a further video.
INSTANTIATE_TEST_SUITE_P(
    Ads, RewardedEnding,
    testing::Values(RewardedCase{"RewardThenClose", {Sdk::Reward, Sdk::Close}, true, 2},
                    RewardedCase{"ClosedEarly", {Sdk::Close}, false, 1},
                    RewardedCase{"CloseBeforeReward", {Sdk::Close, Sdk::Reward}, false, 2}),
    ads_testing::ByName());

TEST_F(ManagerAdsTest, RewardIsHeardOnlyAfterTheVideoCloses) {
    ManagerAds* manager = Start();
    sdk.LastRewarded().FireLoaded();
    manager->ShowRewardedVideo(RewardAnswers());
    const std::shared_ptr<ads::ScriptedRewarded> shown = sdk.Rewarded().back();
    shown->FireRewarded();
    // The reward is remembered but not passed on: the flag stays false until the close.
    EXPECT_FALSE(manager->triggerCompleteMethod);
    Frames(60);  // the player is still watching: the game is frozen
    EXPECT_TRUE(answers.empty());
    shown->FireClosed();
    Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
}

TEST_F(ManagerAdsTest, RewardedLoadFailuresAreRetriedTenTimesInARow) {
    ManagerAds* manager = Start();
    // The first ten failures each make a new video and load it at once, with no wait. The eleventh
    // makes none, and the counter stays at 10.
    for (int failure = 1; failure <= 11; ++failure) {
        const size_t made = sdk.Rewarded().size();
        sdk.LastRewarded().FireFailedToLoad("no fill");
        const bool retried = failure <= 10;
        EXPECT_EQ(sdk.Rewarded().size(), made + (retried ? 1 : 0)) << "failure " << failure;
        if (retried) {
            EXPECT_EQ(sdk.LastRewarded().loadCount, 1) << "failure " << failure;
        }
    }
    EXPECT_EQ(manager->currentRetryRewardedVideo, 10);
}

TEST_F(ManagerAdsTest, ASuccessfulLoadGivesBackAllTheRetries) {
    ManagerAds* manager = Start();
    for (int i = 0; i < 7; ++i) sdk.LastRewarded().FireFailedToLoad("no fill");
    sdk.LastRewarded().FireLoaded();
    EXPECT_EQ(manager->currentRetryRewardedVideo, 0);
    const size_t made = sdk.Rewarded().size();
    // Seven retries were used before the load. Without the reset only three of these ten failures
    // would be retried, giving made + 3.
    for (int i = 0; i < 10; ++i) sdk.LastRewarded().FireFailedToLoad("no fill");
    EXPECT_EQ(sdk.Rewarded().size(), made + 10);
}

// --- interstitial ---

TEST_F(ManagerAdsTest, InterstitialNotLoadedCallsBackBeforeReturning) {
    ManagerAds* manager = Start();
    int calls = 0;
    manager->ShowInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sdk.LastInterstitial().showCount, 0);
    EXPECT_FALSE(Rt().Suspended());
    manager->ShowInterstitial();  // no callback: nothing to call
}

TEST_F(ManagerAdsTest, InterstitialCallsBackOnCloseAfterTheNextIsRequested) {
    ManagerAds* manager = Start();
    sdk.LastInterstitial().FireLoaded();
    int calls = 0;
    size_t madeAtCallback = 0;
    manager->ShowInterstitial([&] {
        ++calls;
        // Counted inside the callback to fix the order: the ad just closed and its replacement
        // make 2, so the next request goes out before the caller is told.
        madeAtCallback = sdk.Interstitials().size();
    });
    const std::shared_ptr<ads::ScriptedInterstitial> shown = sdk.Interstitials().back();
    EXPECT_TRUE(log.Contains("OpenVideo"));
    EXPECT_EQ(calls, 0);

    shown->FireClosed();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(madeAtCallback, 2u);
    EXPECT_TRUE(shown->IsDestroyed());
    // Emptied after the call, so the second close below finds nothing to run.
    EXPECT_FALSE(manager->OnInterstitialClosed);
    shown->FireClosed();  // a stray second close
    EXPECT_EQ(calls, 1);
}

// A failed load is tried again after a wait that doubles with each failure in a row, up to 64
// seconds, and counts real time: the home screen and a pause, where game time stands still,
// are where interstitials are asked for.
TEST_F(ManagerAdsTest, FailedInterstitialLoadsAreRetriedAfterAGrowingWait) {
    ManagerAds* manager = Start();
    // With game time stopped, a wait that counted it would never end and no replacement would be
    // made.
    Rt().GetClock().SetTimeScale(0);
    // Each value is the wait expected after one more failure in a row. The last three repeat 64 to
    // show that the doubling has stopped at its limit.
    for (const int seconds : {2, 4, 8, 16, 32, 64, 64, 64}) {
        SCOPED_TRACE(seconds);
        const size_t made = sdk.Interstitials().size();
        sdk.LastInterstitial().FireFailedToLoad("no fill");
        EXPECT_TRUE(log.Contains("Interstitial failed to load: no fill"));
        // Stops one frame short of the wait, and the two frames further down go one past it. For 2
        // seconds that is 119 frames with no new ad, then 121 with one.
        Frames(seconds * 60 - 1);
        EXPECT_EQ(sdk.Interstitials().size(), made);
        Frames(2);
        ASSERT_EQ(sdk.Interstitials().size(), made + 1);
        // The ad that failed was the last one when made was counted, so its index is made - 1. The
        // manager must let it go when it makes the next.
        EXPECT_TRUE(sdk.Interstitials()[made - 1]->IsDestroyed());
        EXPECT_EQ(sdk.LastInterstitial().loadCount, 1);
        EXPECT_EQ(manager->interstitial, sdk.Interstitials().back());
    }

    // Once one loads it shows, and the next failure waits the shortest time again.
    sdk.LastInterstitial().FireLoaded();
    int calls = 0;
    manager->ShowInterstitial([&] { ++calls; });
    EXPECT_EQ(sdk.LastInterstitial().showCount, 1);
    // The close requests a new interstitial, and that is the one LastInterstitial means from here
    // on.
    sdk.LastInterstitial().FireClosed();
    EXPECT_EQ(calls, 1);
    const size_t made = sdk.Interstitials().size();
    sdk.LastInterstitial().FireFailedToLoad("no fill");
    // 121 frames cover a 2 second wait only. Had the loaded ad not reset the row of failures, the
    // wait would still be 64 seconds and nothing would have been made yet.
    Frames(2 * 60 + 1);
    EXPECT_EQ(sdk.Interstitials().size(), made + 1);
}

TEST_F(ManagerAdsTest, AFailureReportedForAnInterstitialThatLoadedReplacesNothing) {
    ManagerAds* manager = Start();
    const std::shared_ptr<ads::ScriptedInterstitial> first = sdk.Interstitials().back();
    first->FireFailedToLoad("no fill");
    Frames(2 * 60 + 1);
    ASSERT_EQ(sdk.Interstitials().size(), 2u);
    sdk.LastInterstitial().FireLoaded();
    first->FireFailedToLoad("late");  // the destroyed one, heard from again
    // A minute of frames is far longer than the 2 or 4 seconds a retry would wait at this point,
    // so an unchanged count means that none was scheduled.
    Frames(60 * 60);
    EXPECT_EQ(sdk.Interstitials().size(), 2u);
    EXPECT_TRUE(manager->IsInterstitialAvailable());
}

struct GapCase {
    const char* name;
    float timeScale;
    int frames;  // after the close, at 60 frames a second
    // Whether the second ad appears. If not, its caller must be called back at once, as when
    // nothing is loaded.
    bool shows;
};

class InterstitialGap : public ManagerAdsTest, public testing::WithParamInterface<GapCase> {};

TEST_P(InterstitialGap, SecondShowWaitsThirtySecondsOfGameTime) {
    const GapCase& c = GetParam();
    ManagerAds* manager = Start();
    sdk.LastInterstitial().FireLoaded();
    manager->ShowInterstitial();
    sdk.LastInterstitial().FireClosed();
    // With an ad loaded, the gap is the one thing left that can refuse the second show.
    sdk.LastInterstitial().FireLoaded();  // the next one is ready at once

    Rt().GetClock().SetTimeScale(c.timeScale);
    Frames(c.frames);
    int calls = 0;
    manager->ShowInterstitial([&] { ++calls; });
    EXPECT_EQ(sdk.LastInterstitial().showCount, c.shows ? 1 : 0);
    // A refused show calls back before returning, which gives 1. A show that goes ahead keeps the
    // callback until the close, so it is still 0 here.
    EXPECT_EQ(calls, c.shows ? 0 : 1);
    EXPECT_EQ(Rt().Suspended(), c.shows);
}

// 1799 frames are just under 30 seconds and 1801 just over. The paused case lets a whole real
// minute go by, yet no game time passes, so the gap is still closed; the retry wait and the banner
// cooldown count real time instead.
INSTANTIATE_TEST_SUITE_P(Ads, InterstitialGap,
                         testing::Values(GapCase{"InsideTheGap", 1, 30 * 60 - 1, false},
                                         GapCase{"AfterTheGap", 1, 30 * 60 + 1, true},
                                         GapCase{"GapStandsStillWhilePaused", 0, 60 * 60, false}),
                         ads_testing::ByName());

// --- the game under a full-screen ad ---

enum class Kind { Interstitial, Rewarded };

class FullScreenCover : public ManagerAdsTest, public testing::WithParamInterface<Kind> {};

TEST_P(FullScreenCover, GameIsFrozenWhileTheAdIsUp) {
    ManagerAds* manager = Start();
    if (GetParam() == Kind::Interstitial) {
        sdk.LastInterstitial().FireLoaded();
        manager->ShowInterstitial();
    } else {
        sdk.LastRewarded().FireLoaded();
        manager->ShowRewardedVideo();
    }
    EXPECT_TRUE(Rt().Suspended());
    // Both values are taken after the ad is up, and the 30 frames asked for next must move neither
    // of them.
    const double gameTime = Rt().GetClock().GameTime();
    const uint64_t frame = Rt().FrameIndex();
    Frames(30);
    EXPECT_EQ(Rt().GetClock().GameTime(), gameTime);
    EXPECT_EQ(Rt().FrameIndex(), frame);

    if (GetParam() == Kind::Interstitial) {
        // Start made a single ad of this kind, so the front of the list is the one on show.
        sdk.Interstitials().front()->FireClosed();
    } else {
        sdk.Rewarded().front()->FireClosed();
    }
    EXPECT_FALSE(Rt().Suspended());
    // The next frame adds exactly one to the index: the frames asked for during the ad are
    // dropped, not caught up on.
    Frames(1);
    EXPECT_EQ(Rt().FrameIndex(), frame + 1);
}

// Kind is a bare enum with no name field, so the test names are made here instead of by ByName.
INSTANTIATE_TEST_SUITE_P(Ads, FullScreenCover, testing::Values(Kind::Interstitial, Kind::Rewarded),
                         [](const testing::TestParamInfo<Kind>& each) {
                             return each.param == Kind::Interstitial ? "Interstitial" : "Rewarded";
                         });

TEST_F(ManagerAdsTest, AdLetGoOfWhileUpStillUnfreezesTheGameOnClose) {
    ManagerAds* manager = Start();
    sdk.LastRewarded().FireLoaded();
    manager->ShowRewardedVideo();
    const std::shared_ptr<ads::ScriptedRewarded> shown = sdk.Rewarded().back();
    shown->FireRewarded();  // the manager asks for the next video and lets this one go
    EXPECT_TRUE(shown->IsDestroyed());
    // Still frozen although the manager has let the video go: the freeze ends with the close
    // event, not with the life of the object.
    EXPECT_TRUE(Rt().Suspended());
    shown->FireClosed();
    EXPECT_FALSE(Rt().Suspended());
}

// --- single instance, analytics ---

TEST_F(ManagerAdsTest, SecondManagerInALaterSceneDestroysItselfAndTheFirstKeepsItsAds) {
    ManagerAds* first = Start();
    sdk.LastRewarded().FireLoaded();
    sdk.LastInterstitial().FireLoaded();
    ManagerAds* second = nullptr;
    // Made while the next scene loads, when the first manager already holds Ins. The frames that
    // follow let the load finish and the second manager remove itself.
    Rt().LoadScene("next", [&](engine::Runtime&) { second = Make(); });
    Frames(3);

    // The pointer is compared with null and nothing more, because the object behind it has
    // destroyed itself by now and must not be used.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ManagerAds::Ins, first);
    EXPECT_EQ(Rt().Find("ManagerAds"), &first->Object());
    // The second manager must bow out before it reaches the SDK: still one initialisation, and no
    // second rewarded video requested.
    EXPECT_EQ(sdk.initializeCount, 1);
    EXPECT_EQ(sdk.Rewarded().size(), 1u);
    EXPECT_TRUE(first->IsRewardVideoAvailable());
    EXPECT_TRUE(first->IsInterstitialAvailable());
}

TEST_F(ManagerAdsTest, LogEventSendsOneEventWithItsOneParameter) {
    ManagerAds* manager = Start();
    // The type is spelled out because the value is a variant: std::get<int64_t> below throws if it
    // holds anything other than int64_t.
    manager->LogEvent("level_won", {"level", int64_t{7}});
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "level_won");
    ASSERT_EQ(analytics.events[0].parameters.size(), 1u);
    EXPECT_EQ(analytics.events[0].parameters[0].name, "level");
    EXPECT_EQ(std::get<int64_t>(analytics.events[0].parameters[0].value), 7);
}

}  // namespace
