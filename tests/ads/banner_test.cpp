/*
 * Drives the manager's banner through a scripted SDK: a test starts a manager, fires load,
 * failure, opening or close events on the latest banner by hand, then reads the manager's flags,
 * the log and whether the banner is on screen. StartWithBannerUp is the usual opening and leaves a
 * loaded banner showing. From there the tests separate the two ways a banner returns, ShowBanner
 * on request and AutoShowBanner unasked, and check which of the remove-ads setting, the hide flag
 * and the cooldown stops each. The cooldown is measured by counting frames, so the order of event,
 * time scale and Frames matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads_fixture.h"

namespace {

using ads_testing::ManagerAdsTest;

// A started manager whose banner has been shown on request and has loaded.
class BannerTest : public ManagerAdsTest {
protected:
    ManagerAds* StartWithBannerUp(bool autoShow = false) {
        ManagerAds* manager = Start([&](ManagerAds& m) {
            m.isStartBanner = true;
            m.isAutoShowBannerAfterCloseAds = autoShow;
        });
        sdk.LastBanner().FireLoaded();
        return manager;
    }
};

TEST_F(BannerTest, StartBannerIsOnScreenOnceLoaded) {
    StartWithBannerUp();
    EXPECT_TRUE(sdk.LastBanner().OnScreen());
    EXPECT_EQ(sdk.LastBanner().Size(), ads::AdSize::ScreenWidth);
    EXPECT_EQ(sdk.LastBanner().Position(), ads::AdPosition::Bottom);
}

// --- remove ads ---

TEST_F(BannerTest, RemoveAdsTakesTheBannerAwayForGood) {
    ManagerAds* manager = StartWithBannerUp();
    manager->RemoveAds();
    EXPECT_EQ(Rt().GetSettings().GetInt("RemoveAds"), 1);
    EXPECT_TRUE(manager->hideBanner);
    EXPECT_FALSE(sdk.LastBanner().OnScreen());
    Frames(1);

    Restart();
    // Drops the calls of the first run, whose banner requests would otherwise be found by the
    // search below.
    sdk.ClearCalls();
    manager = Start([](ManagerAds& m) { m.isStartBanner = true; });
    EXPECT_FALSE(manager->CanShowAds());
    // A banner shows itself once loaded, so with ads removed none is even asked for.
    EXPECT_EQ(manager->bannerView, nullptr);
    for (const std::string& call : sdk.Calls()) EXPECT_EQ(call.find("banner"), std::string::npos);
}

TEST_F(BannerTest, RemovedAdsRefuseBannersButNotFullScreenAds) {
    ManagerAds* manager = StartWithBannerUp();
    // Set after the start, so the refusals below need the setting to be looked at when a banner is
    // asked for, not just at start-up.
    Rt().GetSettings().SetInt("RemoveAds", 1);
    manager->HideBanner();
    manager->hideBanner = false;  // only the flag stands in the way now
    // Both ways refuse, but ShowBanner does so without a log line while AutoShowBanner says why.
    // An empty log here lets the two be told apart.
    log.Clear();
    const int shows = sdk.LastBanner().showCount;

    manager->ShowBanner();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(sdk.LastBanner().showCount, shows);
    EXPECT_EQ(sdk.Banners().size(), 1u);
    manager->AutoShowBanner();
    EXPECT_TRUE(log.Contains("can't show because remove ads"));
    EXPECT_EQ(sdk.LastBanner().showCount, shows);
    EXPECT_FALSE(sdk.LastBanner().OnScreen());

    sdk.LastInterstitial().FireLoaded();
    manager->ShowInterstitial();
    EXPECT_EQ(sdk.LastInterstitial().showCount, 1);
    sdk.LastInterstitial().FireClosed();
    sdk.LastRewarded().FireLoaded();
    manager->ShowRewardedVideo();
    EXPECT_EQ(sdk.LastRewarded().showCount, 1);
}

TEST_F(BannerTest, AdsAreNotRemovedWhenTheFlagIsAbsentOrZero) {
    ManagerAds* manager = Start();
    EXPECT_TRUE(manager->CanShowAds());
    Rt().GetSettings().SetInt("RemoveAds", 0);
    EXPECT_TRUE(manager->CanShowAds());
}

// --- hide and show ---

TEST_F(BannerTest, HiddenBannerIsNotShownAgainByItselfOnlyOnRequest) {
    ManagerAds* manager = StartWithBannerUp();
    manager->HideBanner();
    EXPECT_TRUE(manager->hideBanner);
    EXPECT_FALSE(sdk.LastBanner().OnScreen());

    // The hide flag stops AutoShowBanner, whereas ShowBanner clears it and brings the same banner
    // back, which is why the SDK has still made just one.
    manager->AutoShowBanner();
    EXPECT_TRUE(log.Contains("can't show because banner is hide"));
    EXPECT_FALSE(sdk.LastBanner().OnScreen());

    manager->ShowBanner();
    EXPECT_FALSE(manager->hideBanner);
    EXPECT_TRUE(sdk.LastBanner().OnScreen());
    EXPECT_EQ(sdk.Banners().size(), 1u);
}

TEST_F(BannerTest, BannerHiddenBeforeItWasShownComesBackOnRequest) {
    // Started without a start banner: the banner was only requested, so hiding lets it go.
    ManagerAds* manager = Start();
    manager->HideBanner();
    EXPECT_TRUE(sdk.LastBanner().IsDestroyed());
    sdk.LastBanner().FireLoaded();  // a load that was under way completes
    EXPECT_FALSE(sdk.LastBanner().OnScreen());

    manager->ShowBanner();
    // The destroyed banner cannot return, so the request makes a second. Stopping here on a wrong
    // count keeps LastBanner below from meaning the old one.
    ASSERT_EQ(sdk.Banners().size(), 2u);
    sdk.LastBanner().FireLoaded();
    EXPECT_TRUE(sdk.LastBanner().OnScreen());
    EXPECT_EQ(manager->bannerView, sdk.Banners().back());
}

TEST_F(BannerTest, BannerEventsAreLogged) {
    // Contains compares whole lines, so the empty message has to leave a line that ends right
    // after the colon and space.
    const std::vector<std::pair<std::string, std::string>> failures{
        {"no fill", "HandleFailedToReceiveAd event received with message: no fill"},
        {"", "HandleFailedToReceiveAd event received with message: "}};
    Start();
    for (const auto& [details, line] : failures) {
        sdk.LastBanner().FireFailedToLoad(details);
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    EXPECT_EQ(sdk.Banners().size(), 1u) << "a failed banner is not asked for again";
    sdk.LastBanner().FireLoaded();
    sdk.LastBanner().FireClosed();
    EXPECT_TRUE(log.Contains("HandleAdClosed event received"));
}

// --- the banner's own ad opening ---

struct CooldownCase {
    const char* name;
    bool autoShow;
    // Speed of game time during the wait; 0 stops it while real time runs on.
    float timeScale;
    int frames;  // after the opening, at 60 frames a second
    bool canShow;
    bool backOnScreen;  // without being asked
};

class BannerCooldown : public BannerTest, public testing::WithParamInterface<CooldownCase> {};

// The cooldown counts real time: at home after a game, or paused, game time stands still.
TEST_P(BannerCooldown, OpenedBannerStaysAwayForTwentySeconds) {
    const CooldownCase& c = GetParam();
    ManagerAds* manager = StartWithBannerUp(c.autoShow);
    sdk.LastBanner().FireOpening();
    EXPECT_TRUE(log.Contains("HandleAdOpened event received"));
    EXPECT_FALSE(sdk.LastBanner().OnScreen());
    EXPECT_FALSE(manager->isCanShowBanner);

    // Changed after the opening, so the whole wait passes at this scale.
    Rt().GetClock().SetTimeScale(c.timeScale);
    Frames(c.frames);
    EXPECT_EQ(manager->isCanShowBanner, c.canShow);
    EXPECT_EQ(sdk.LastBanner().OnScreen(), c.backOnScreen);
    // The line "a" marks an automatic show. Contains must match whole lines for this to work,
    // since the opening's own message has that letter in it.
    EXPECT_EQ(log.Contains("a"), c.backOnScreen);

    manager->ShowBanner();
    EXPECT_EQ(log.Contains("can't show because cooldown show"), !c.canShow);
    EXPECT_EQ(sdk.LastBanner().OnScreen(), c.canShow);
}

// One frame either side of the limit: 1199 frames are about 19.98 seconds and 1201 about 20.02, so
// no case rests on the exact boundary frame.
INSTANTIATE_TEST_SUITE_P(
    Ads, BannerCooldown,
    testing::Values(CooldownCase{"InsideTheCooldown", false, 1, 20 * 60 - 1, false, false},
                    CooldownCase{"AfterTheCooldown", false, 1, 20 * 60 + 1, true, false},
                    CooldownCase{"AutoShownAfterTheCooldown", true, 1, 20 * 60 + 1, true, true},
                    CooldownCase{"InsideTheCooldownWithGameTimeStill", true, 0, 20 * 60 - 1, false,
                                 false},
                    CooldownCase{"AutoShownWithGameTimeStill", true, 0, 20 * 60 + 1, true, true}),
    ads_testing::ByName());

TEST_F(BannerTest, AutoShowAfterTheCooldownRespectsAHide) {
    ManagerAds* manager = StartWithBannerUp(true);
    sdk.LastBanner().FireOpening();
    manager->HideBanner();
    Frames(20 * 60 + 1);
    // The automatic show does run when the cooldown ends, and is then stopped by the hide flag.
    EXPECT_TRUE(log.Contains("a"));
    EXPECT_TRUE(log.Contains("can't show because banner is hide"));
    EXPECT_FALSE(sdk.LastBanner().OnScreen());
}

}  // namespace
