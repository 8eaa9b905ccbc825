// The ad test screen, reached from the main scene as `--scene ad-test` reaches it.

#include "app/scene/ad_test_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ads/manager_ads.h"
#include "ads/simulated_ad_sdk.h"
#include "support/session_fixture.h"

namespace {

using ads::SimulatedScreen;

class AdTestScene : public testing_support::SessionTest {
protected:
    // The ads name chooses the network: "none" never has an ad to show, while "simulated" loads
    // ads and puts them on screen. The one level merely gives the main scene something to hold.
    void LaunchTestScene(const std::string& ads) {
        SessionOptions o;
        o.scene = ad_test::kScene;
        o.ads = ads;
        o.levels =
            std::vector<LevelInfo>{testing_support::MakeLevel("first", {}, {MissonType::Score, 8})};
        Launch(o);
        Frames(1);  // the test scene's own manager has gone
    }

    // A name that is not found counts as not shown, so a false answer does not prove that the
    // object exists.
    bool Shown(const char* name) {
        const engine::SceneObject* o = Rt().Find(name);
        return o && o->ActiveInHierarchy();
    }

    // Looks at root objects only, adding one for each whose name matches.
    int Count(const char* name) {
        int n = 0;
        for (const engine::SceneObject* root : Rt().Roots()) n += root->Name() == name;
        return n;
    }

    // The cast is unchecked, so call this only in a session launched with "simulated" ads.
    ads::SimulatedAdSdk& Network() { return static_cast<ads::SimulatedAdSdk&>(session->AdSdk()); }
};

TEST_F(AdTestScene, WithNothingLoadedTheMarkersAppearAtOnce) {
    LaunchTestScene("none");
    ASSERT_EQ(Rt().SceneName(), ad_test::kScene);
    EXPECT_EQ(State(), (engine::JsonValue{{"scene", ad_test::kScene}}));
    // The main scene's manager lives on into this scene and the one made here removes itself,
    // which leaves one.
    EXPECT_EQ(Count("ManagerAds"), 1);
    ASSERT_NE(ManagerAds::Ins, nullptr);
    EXPECT_TRUE(ManagerAds::Ins->requestConfiguration.has_value());  // the main scene's, started
    EXPECT_FALSE(Shown(ad_test::kCompleteFull));

    Click(ad_test::kShowFull);
    EXPECT_TRUE(Shown(ad_test::kCompleteFull));
    Click(ad_test::kShowVideo);
    EXPECT_TRUE(Shown(ad_test::kCompleteVideoNoReward));
    EXPECT_FALSE(Shown(ad_test::kCompleteVideoReward));
}

TEST_F(AdTestScene, DrivesEveryKindOfAdOfTheSimulatedNetwork) {
    LaunchTestScene("simulated");
    Seconds(2);
    ASSERT_TRUE(Network().BannerOnScreen());  // the start banner, now on this scene's canvas
    EXPECT_NE(Backend().FindOnScreen("ad-banner"), nullptr);
    Click(ad_test::kHideBanner);
    EXPECT_FALSE(Network().BannerOnScreen());
    Click(ad_test::kShowBanner);
    EXPECT_TRUE(Network().BannerOnScreen());

    Click(ad_test::kShowFull);
    ASSERT_EQ(Network().Screen(), SimulatedScreen::Interstitial);
    Seconds(2.1);
    Act("ad-close");
    EXPECT_TRUE(Shown(ad_test::kCompleteFull));

    Click(ad_test::kShowVideo);
    ASSERT_EQ(Network().Screen(), SimulatedScreen::RewardedVideo);
    Act("ad-reward");
    // The answer comes a frame after the video ends, so the marker is not there straight after the
    // reward.
    Frames(2);
    EXPECT_TRUE(Shown(ad_test::kCompleteVideoReward));
    EXPECT_FALSE(Shown(ad_test::kCompleteVideoNoReward));

    // The show-video button sets markers and logs nothing. The single "reward" line counted at the
    // end therefore comes from the test-reward button.
    EXPECT_FALSE(log.Contains("reward"));
    Seconds(2);  // the next video has loaded
    Click(ad_test::kTestReward);
    Act("ad-reward");
    Frames(2);
    EXPECT_EQ(log.Count("reward"), 1);
}

TEST_F(AdTestScene, BackReturnsToAMainSceneThatResumesAndPlaysTheKeptGame) {
    SessionOptions o;
    o.ads = "none";
    o.seed = 5;
    o.levels =
        std::vector<LevelInfo>{testing_support::MakeLevel("first", {}, {MissonType::Score, 8})};
    Launch(o);
    Click("mode-classic");
    Press("down");
    Seconds(4);
    Release("down");
    const engine::JsonValue played = State();
    // Without a score the comparisons after the return would hold for a fresh game too.
    ASSERT_GT(played["score"].get<int>(), 0);
    Quit();

    // The same options are used again, so the second session differs from the first only in the
    // scene it opens.
    o.scene = ad_test::kScene;
    Launch(o);
    Frames(1);
    ASSERT_EQ(Rt().SceneName(), ad_test::kScene);
    Click("back");
    Frames(2);
    ASSERT_EQ(Rt().SceneName(), "main");
    EXPECT_TRUE(State()["visible"]["modePanel"].get<bool>());

    Click("mode-classic");
    const engine::JsonValue resumed = State();
    // Equal score and board show that the first session's game was picked up again after the quit,
    // the relaunch and the change of scene.
    EXPECT_EQ(resumed["score"], played["score"]);
    EXPECT_EQ(resumed["board"], played["board"]);
    EXPECT_TRUE(resumed["visible"]["playField"].get<bool>());
    // The kept controller plays on in the new scene: its pieces land, and its loss reaches the
    // new scene's event bus and display.
    Press("down");
    // Runs until the lost menu appears, for at most 7200 frames, two minutes at 60 a second, so a
    // game that fails to end stops the loop and fails the checks below.
    for (int i = 0; i < 120 * 60 && !State()["visible"]["lostMenu"].get<bool>(); ++i) Frames(1);
    Release("down");
    EXPECT_GT(State()["score"].get<int>(), played["score"].get<int>());
    EXPECT_TRUE(State()["visible"]["lostMenu"].get<bool>());
    EXPECT_EQ(Rt().GetClock().TimeScale(), 0);
}

TEST_F(AdTestScene, UnknownSceneIsRefusedBeforeAnythingIsOpened) {
    SessionOptions o;
    o.scene = "nowhere";
    EXPECT_THROW(Launch(o), SessionError);
    // The store has not been created, so the scene name is checked before the session opens its
    // data.
    EXPECT_FALSE(std::filesystem::exists(dataDir.Path() / "settings.db"));
}

}  // namespace
