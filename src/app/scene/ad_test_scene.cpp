#include "app/scene/ad_test_scene.h"

#include <functional>
#include <string>

#include "ads/ads_test.h"
#include "ads/manager_ads.h"
#include "art/canvas_size.h"
#include "art/palette.h"
#include "engine/widget_kit.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;

class AdTestBuilder : public widget_kit::WidgetKit {
public:
    explicit AdTestBuilder(engine::Runtime& runtime) : WidgetKit(runtime, kInk) {}

    engine::Button* Button(const std::string& name, SceneObject* parent, Vec2 at,
                           const std::string& caption, std::function<void()> onClick = nullptr) {
        return MakeButton(name, parent, at, {230, 70}, "button", caption, std::move(onClick));
    }

    // A marker starts hidden; TestAds shows it when its show has ended.
    SceneObject* Marker(const std::string& name, SceneObject* parent, Vec2 at,
                        const std::string& text) {
        engine::Text* t = Label(name, parent, text, at, {240, 34}, 22, kAccent, true);
        t->Object().SetActive(false);
        return &t->Object();
    }
};

}  // namespace

void BuildAdTestScene(engine::Runtime& runtime, const SceneSettings& settings,
                      const SceneServices& services) {
    runtime.SetSceneName(ad_test::kScene);
    AdTestBuilder b(runtime);

    b.Object("Main Camera", nullptr)->AddComponent<engine::Camera>()->orthographicSize =
        settings.cameraOrthographicSize;
    auto* backdrop = b.Object("Background", nullptr)->AddComponent<engine::SpriteRenderer>();
    backdrop->sprite = {"backdrop", settings.backgroundSize};
    backdrop->coverView = true;
    backdrop->order = -10;
    // The manager already running stays in charge; this one goes at once.
    AddManagerAds(runtime, settings, services);

    SceneObject* canvas = b.Object("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>()->referenceSize = {art::kCanvasWidth, art::kCanvasHeight};
    b.Label("ad-test-title", canvas, "Ad test", {0, 410}, {480, 70}, 52, kAccent, true);

    // TestAds: each button with the marker of how its show ended beside it.
    b.Label("test-ads-title", canvas, "Shows with results", {0, 330}, {480, 40}, 26, kMuted, true);
    auto* results = canvas->AddComponent<TestAds>();
    results->btnShowBanner = b.Button(ad_test::kShowBanner, canvas, {-130, 260}, "Show banner");
    results->btnHideBanner = b.Button(ad_test::kHideBanner, canvas, {-130, 175}, "Hide banner");
    results->btnShowFull = b.Button(ad_test::kShowFull, canvas, {-130, 90}, "Interstitial");
    results->completeFull = b.Marker(ad_test::kCompleteFull, canvas, {135, 90}, "Ad ended");
    results->btnShowVideo = b.Button(ad_test::kShowVideo, canvas, {-130, 5}, "Rewarded video");
    results->completeVideo = {
        b.Marker(ad_test::kCompleteVideoReward, canvas, {135, 22}, "Reward earned"),
        b.Marker(ad_test::kCompleteVideoNoReward, canvas, {135, -12}, "No reward")};

    // AdsTest: the same shows without results on screen ("reward" goes to the log).
    b.Label("ads-test-title", canvas, "Shows only", {0, -90}, {480, 40}, 26, kMuted, true);
    auto* shows = canvas->AddComponent<AdsTest>();
    b.Button(ad_test::kTestFull, canvas, {-125, -160}, "Interstitial",
             [shows] { shows->ShowFull(); });
    b.Button(ad_test::kTestReward, canvas, {125, -160}, "Rewarded",
             [shows] { shows->ShowReward(); });
    b.Button(ad_test::kTestBanner, canvas, {-125, -245}, "Banner",
             [shows] { shows->ShowBanner(); });
    b.Button(ad_test::kTestHideBanner, canvas, {125, -245}, "Hide banner",
             [shows] { shows->HideBanner(); });

    // Back to a new main scene, where the kept controller and stores take up the game where it
    // was. The bottom 50 pixels stay free for the banner.
    b.Button(controls::kBack, canvas, {0, -330}, "Back", [back = services.backToMain] {
        if (back) back();
    });
}
