// The game with the simulated ad network, played headless through its controls and the ad
// panel's `ad-close` and `ad-reward`.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/manager_ads.h"
#include "ads/simulated_ad_sdk.h"
#include "ads/test_id.h"
#include "app/scene/session.h"
#include "support/session_fixture.h"

namespace {

using ads::SimulatedScreen;
using testing_support::MakeLevel;

// Drives whole games through named controls while a simulated network supplies the ads, then
// checks what the player sees and what is stored. LaunchGame writes an edited copy of the shipped
// scene to a temporary asset directory and starts a session on it; Network and the state helpers
// need that session, so a launch comes first. Cases then click, advance time by frames or seconds,
// and compare the ad screen, the JSON state and the stored keys. Derived fixtures vary the ad
// rates or record opened and copied links.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimulatedAdsGame : public testing_support::SessionTest {
protected:
    // The shipped scene, with the network's rates changed where a case asks.
    void LaunchGame(double fill = 1, double failure = 0) {
        // Only the two rates are overwritten, so every other setting is the shipped one.
        engine::JsonValue scene = engine::ParseJson(ReadFile(FindAsset("scene.json")));
        scene["simulatedAdFillRate"] = fill;
        scene["simulatedAdFailureRate"] = failure;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Launch runs.
        std::ofstream(assets.File("scene.json"), std::ios::binary) << engine::DumpJson(scene);
        SessionOptions o;
        o.assetDir = assets.Path();
        o.levels = std::vector<LevelInfo>{MakeLevel("first", {}, {MissonType::Score, 8}),
                                          MakeLevel("second", {}, {MissonType::Score, 8})};
        o.seed = 7;
        Launch(o);
    }

    // The cast is unchecked: it holds only while the session runs on the simulated network, and
    // session must already exist.
    ads::SimulatedAdSdk& Network() { return static_cast<ads::SimulatedAdSdk&>(session->AdSdk()); }
    bool Visible(const char* what) { return State()["visible"][what].get<bool>(); }
    // Scans the stored pairs for the key. The "<absent>" result keeps a missing key apart from one
    // stored with an empty value.
    std::string Stored(const std::string& key) {
        for (const auto& [k, v] : StoredKeys())
            if (k == key) return v;
        return "<absent>";
    }

    // Holds "down" and steps one frame at a time, so it stops on the first frame that shows the
    // lost menu. The limit of 120 * 60 = 7200 frames, two minutes at 60 a second, keeps a game
    // that is never lost from hanging the run. It returns void because ASSERT_TRUE requires that.
    void PlayUntilLost() {
        Press("down");
        for (int i = 0; i < 120 * 60 && !Visible("lostMenu"); ++i) Frames(1);
        Release("down");
        ASSERT_TRUE(Visible("lostMenu"));
    }

    // A member, not a local of LaunchGame, so the directory behind assetDir is still there while
    // the session runs.
    testing_support::TempDir assets;
};

TEST_F(SimulatedAdsGame, PauseShowsAnInterstitialAndTheGameStaysFrozenUntilItCloses) {
    LaunchGame();
    Click("mode-classic");
    Seconds(2);  // the ads have loaded
    Click("pause");
    ASSERT_EQ(Network().Screen(), SimulatedScreen::Interstitial);
    const auto covered = State();
    const double realTime = Rt().GetClock().RealTime();
    // Three seconds under the ad must move neither the clock nor any field of the state, hence the
    // exact comparisons with the values taken before.
    Seconds(3);
    EXPECT_TRUE(Rt().Suspended());
    EXPECT_EQ(Rt().GetClock().RealTime(), realTime);
    EXPECT_EQ(State(), covered);

    Act("ad-close");
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_EQ(Network().Screen(), SimulatedScreen::None);
    Frames(1);
    EXPECT_TRUE(Visible("pauseMenu"));
    // The ad's suspension has ended, but the pause has its own stop: a time scale of 0.
    EXPECT_EQ(State()["timeScale"], 0.0);
}

TEST_F(SimulatedAdsGame, RevivalWithTheRewardClearsTheTopRows) {
    LaunchGame();
    Click("mode-classic");
    PlayUntilLost();
    Click("revival");
    ASSERT_EQ(Network().Screen(), SimulatedScreen::RewardedVideo);
    // The reward needs no "ad-close" after it: two frames later the game runs at full speed.
    Act("ad-reward");
    Frames(2);
    const auto state = State();
    EXPECT_EQ(state["timeScale"], 1.0);
    // Index 0 is the top row, so index i is row 18 - i, and index 9 is row 9.
    for (int row = 0; row < 10; ++row) {  // rows 18 down to 9
        EXPECT_EQ(state["board"][static_cast<size_t>(row)], "...........") << row;
    }
    EXPECT_FALSE(Visible("lostMenu"));
    EXPECT_FALSE(Visible("gameOverMenu"));
}

TEST_F(SimulatedAdsGame, ClosingTheRewardedVideoEarlyEndsTheGameBehindAnInterstitial) {
    LaunchGame();
    Click("mode-classic");
    PlayUntilLost();
    // Read before the revival is tried, as this is the score that "Best" must hold at the end.
    const int score = State()["score"].get<int>();
    Click("revival");
    Act("ad-close");
    Frames(2);
    EXPECT_TRUE(Visible("gameOverMenu"));
    ASSERT_EQ(Network().Screen(), SimulatedScreen::Interstitial);  // the game over's
    // Wherever these cases close an interstitial, at least 2.1 seconds pass first; the rewarded
    // video and the banner's page are closed without a wait.
    Seconds(2.1);
    Act("ad-close");
    Frames(1);
    EXPECT_EQ(Network().Screen(), SimulatedScreen::None);
    const auto keys = StoredKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(),
                        std::make_pair(std::string("Best"), std::to_string(score))),
              keys.end());
}

TEST_F(SimulatedAdsGame, WhatAGameEndsWithIsStoredWhileTheAdInFrontOfItShows) {
    // Read from the file while the ad is still up: what a tab or an app closed on that ad
    // leaves behind, since closing it runs no quit rule.
    LaunchGame();
    Seconds(2);  // the ads have loaded
    Click("mode-level");
    Act("level 1");
    Press("down");
    for (int i = 0; i < 10 * 60 && !Visible("winMenu"); ++i) Frames(1);
    Release("down");
    ASSERT_TRUE(Visible("winMenu"));
    Frames(2);
    ASSERT_EQ(Network().Screen(), SimulatedScreen::Interstitial);
    // Compared as raw text, so a change in key order or spacing fails here too.
    EXPECT_EQ(Stored("Levels"), R"({"Items":[{"id":0,"state":1},{"id":1,"state":1}]})");
    Seconds(2.1);
    Act("ad-close");
    Frames(1);

    // A Classic game over, past the gap between two full-screen ads so that it gets one.
    Click("home");
    Click("mode-classic");
    Seconds(31);
    PlayUntilLost();
    const int score = State()["score"].get<int>();
    // Without a score above 0, the check of "Best" below would prove little.
    ASSERT_GT(score, 0);
    Click("give-up");
    Frames(2);
    ASSERT_EQ(Network().Screen(), SimulatedScreen::Interstitial);
    EXPECT_EQ(Stored("Best"), std::to_string(score));
    EXPECT_EQ(Stored("NextPiece"), "-1") << "the lost game would come back as one in play";
}

TEST_F(SimulatedAdsGame, ABannerOpenedOnTheHomeScreenAfterAGameComesBack) {
    LaunchGame();
    Click("mode-classic");
    Seconds(2);  // the ads have loaded
    Click("pause");
    Seconds(2.1);
    Act("ad-close");
    Frames(1);
    Click("home");
    // The time scale is still 0 from the pause, so the banner's return below cannot depend on
    // scaled game time.
    ASSERT_EQ(State()["timeScale"], 0.0);
    ASSERT_TRUE(Network().BannerOnScreen());

    Act("ad-banner");
    ASSERT_EQ(Network().Screen(), SimulatedScreen::BannerPage);
    Act("ad-close");
    EXPECT_FALSE(Network().BannerOnScreen());
    // 19.9 s without a banner, then 0.2 s more, brackets a return about 20 s after the page
    // closes.
    Seconds(19.9);
    EXPECT_FALSE(Network().BannerOnScreen());
    Seconds(0.2);
    EXPECT_TRUE(Network().BannerOnScreen());
}

TEST_F(SimulatedAdsGame, AnalyticsEventsAreLinesOfTheDataDirsAnalyticsFile) {
    LaunchGame();
    ManagerAds::Ins->LogEvent("level_won", {"level", int64_t{3}});
    ManagerAds::Ins->LogEvent("share", {"from", std::string("home")});
    // The whole file is compared, so launching must log no event of its own. The integer is
    // written bare and the string quoted, following the type passed in.
    EXPECT_EQ(ReadFile(dataDir.Path() / "analytics.jsonl"),
              "{\"event\":\"level_won\",\"params\":{\"level\":3}}\n"
              "{\"event\":\"share\",\"params\":{\"from\":\"home\"}}\n");
}

// One pair of rates for LaunchGame. The name becomes the end of the test's name, where googletest
// accepts no spaces or dashes.
struct EmptyNetworkCase {
    const char* name;
    double fill;
    double failure;
};

class EmptyNetwork : public SimulatedAdsGame,
                     public testing::WithParamInterface<EmptyNetworkCase> {};

TEST_P(EmptyNetwork, AnswersEveryShowAtOnce) {
    LaunchGame(GetParam().fill, GetParam().failure);
    Seconds(20);  // every load and retry has been answered
    EXPECT_FALSE(Network().BannerOnScreen());
    Click("mode-classic");
    Click("pause");
    // With no ad to show, the pause must not suspend the game, and a revival must go straight to
    // game over.
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_TRUE(Visible("pauseMenu"));
    Click("continue");
    PlayUntilLost();
    Click("revival");
    EXPECT_FALSE(Rt().Suspended());
    EXPECT_TRUE(Visible("gameOverMenu"));
    EXPECT_EQ(Network().Screen(), SimulatedScreen::None);
}

// The second case keeps the fill rate at 1, so only the failure rate can be what leaves it without
// ads.
INSTANTIATE_TEST_SUITE_P(App, EmptyNetwork,
                         testing::Values(EmptyNetworkCase{"NoFill", 0, 0},
                                         EmptyNetworkCase{"EveryLoadFails", 1, 1}),
                         [](const auto& each) { return std::string(each.param.name); });

// --- the home screen's store, sharing and remove-ads controls ---

class HomeControls : public SimulatedAdsGame {
protected:
    // Replaces the app's hooks after launch, so links are recorded instead of opened or copied;
    // returning true reports success to the game.
    void LaunchHome() {
        LaunchGame();
        Rt().GetApp().openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        Rt().GetApp().setClipboard = [this](const std::string& text) {
            copied.push_back(text);
            return true;
        };
    }
    std::vector<std::string> opened;
    std::vector<std::string> copied;
};

const char* const kAppPage =
    "https://store.stackfall.example/store/apps/details?id=com.stackfall.game";

TEST_F(HomeControls, StoreButtonsOpenTheLinksBuiltFromTheSceneSettings) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"rate", kAppPage},
        {"more-games", "https://store.stackfall.example/store/apps/developer?id=stackfall-studio"}};
    LaunchHome();
    for (const auto& [control, url] : cases) {
        // Emptied for each control, so the comparison sees only the link from its own click.
        opened.clear();
        Click(control);
        EXPECT_EQ(opened, std::vector<std::string>{url}) << control;
    }
    EXPECT_TRUE(copied.empty());
}

TEST_F(HomeControls, ShareOnTheDesktopCopiesTheLinkAndShowsANoticeWithoutAProcess) {
    LaunchHome();
    Click("share");
    EXPECT_EQ(copied, std::vector<std::string>{kAppPage});
    EXPECT_TRUE(opened.empty());
    errno = 0;
    // With any child running or not yet waited for, waitpid would return 0 or its id; -1 with
    // ECHILD means there is none.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child was ever started
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(ManagerAds::Ins->ShareNoticeText(), "Link copied to the clipboard");
    Frames(118);  // 2 s of overlay time from the click's frame
    EXPECT_FALSE(ManagerAds::Ins->ShareNoticeText().empty());
    // 118 + 2 = 120 frames, 2 s at 60 a second, so the two checks bracket the moment the notice
    // goes.
    Frames(2);
    EXPECT_TRUE(ManagerAds::Ins->ShareNoticeText().empty());
}

TEST_F(HomeControls, ShareWithoutAClipboardSaysSo) {
    LaunchHome();
    // Must follow LaunchHome, which installs a working clipboard hook.
    Rt().GetApp().setClipboard = nullptr;
    Click("share");
    EXPECT_EQ(ManagerAds::Ins->ShareNoticeText(), "The link could not be copied");
    EXPECT_TRUE(log.Contains(std::string("the link to share could not be copied: ") + kAppPage));
}

TEST_F(HomeControls, RemoveAdsTakesTheBannerAwayForGood) {
    LaunchHome();
    Seconds(2);
    ASSERT_TRUE(Network().BannerOnScreen());
    Click("remove-ads");
    EXPECT_FALSE(Network().BannerOnScreen());
    EXPECT_EQ(Backend().FindOnScreen("remove-ads"), nullptr);

    Relaunch();
    // Longer than the 2 s in which the banner appeared above, so its absence is not just a slow
    // load.
    Seconds(5);
    EXPECT_FALSE(Network().BannerOnScreen());
    EXPECT_EQ(Backend().FindOnScreen("remove-ads"), nullptr);
    // Shows that the home screen is really up, so the missing button was not missed for lack of a
    // screen.
    EXPECT_NE(Backend().FindOnScreen("share"), nullptr);
}

// Needs no session: it ties the scene's test units to the constants in code, so changing one side
// alone fails.
TEST(ShippedScene, TestUnitsAreTheNetworksTestIds) {
    const engine::JsonValue scene = engine::ParseJson(ReadFile(FindAsset("scene.json")));
    EXPECT_EQ(scene["testBannerId"].get<std::string>(), TestId::bannerId);
    EXPECT_EQ(scene["testFullId"].get<std::string>(), TestId::fullId);
    EXPECT_EQ(scene["testRewardId"].get<std::string>(), TestId::rewardId);
}

}  // namespace
