// Every control a finger can reach is big enough for one: 44 CSS px both ways, on the smallest
// phone the page is laid out for (360 x 640, where the canvas is drawn at 2/3 of its size), on a
// tall phone and on a tablet either way; and the playing screen's controls on a phone turned on
// its side, where the whole canvas is 390 px high.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ads/ad_control_names.h"
#include "art/canvas_size.h"
#include "engine/scene_view.h"
#include "support/session_fixture.h"
#include "ui/control_names.h"

namespace {

using testing_support::MakeLevel;

// A screen of the page, in CSS px.
struct Shape {
    const char* name;
    int width;
    int height;
};
constexpr Shape kSmall{"360 x 640", 360, 640};
constexpr std::array<Shape, 4> kPortraitAndTablets{{
    kSmall,
    {"tall 390 x 844", 390, 844},
    {"tablet 768 x 1024", 768, 1024},
    {"tablet turned 1024 x 768", 1024, 768},
}};

class TouchTargetTest : public testing_support::SessionTest {
protected:
    bool Visible(const char* what) { return State()["visible"][what].get<bool>(); }

    // The reachable controls smaller than a finger on `shape`, as "name WxH" in CSS px.
    std::vector<std::string> Small(const Shape& shape) {
        engine::Screen& screen = Rt().GetApp().screen;
        screen.FitView(shape.width, shape.height);
        const float css = static_cast<float>(shape.width) / static_cast<float>(screen.ViewWidth());
        const float finger = 44.0f / css;
        engine::SceneView view;
        view.Build(Rt(), false);
        std::vector<std::string> small;
        const auto& items = view.Items();
        for (size_t i = static_cast<size_t>(std::max(view.WorldCount(), view.TopModal() + 1));
             i < items.size(); ++i) {
            const engine::ViewItem& item = items[i];
            if (item.kind != engine::ViewItem::Kind::Hit || !item.button->interactable) continue;
            const std::string& name = item.button->Object().Name();
            // The ad network sizes its own banner; the game only leaves room for it.
            if (name == controls::kAdBanner) continue;
            const bool onScreen = item.rect.x >= 0 && item.rect.y >= 0 &&
                                  item.rect.x + item.rect.w <= view.Width() + 0.5f &&
                                  item.rect.y + item.rect.h <= view.Height() + 0.5f;
            if (item.rect.w < finger - 0.5f || item.rect.h < finger - 0.5f || !onScreen) {
                small.push_back(name + " " + std::to_string(static_cast<int>(item.rect.w * css)) +
                                "x" + std::to_string(static_cast<int>(item.rect.h * css)) +
                                (onScreen ? "" : " off the screen"));
            }
        }
        screen.FitView(screen.width, screen.height);
        return small;
    }

    void ExpectFingerSized(const char* screenName) {
        SCOPED_TRACE(screenName);
        for (const Shape& shape : kPortraitAndTablets) {
            SCOPED_TRACE(shape.name);
            EXPECT_EQ(Small(shape), std::vector<std::string>{});
        }
    }

    void PlayUntil(const char* menu) {
        Press("down");
        for (int i = 0; i < 120 * 60 && !Visible(menu); ++i) Frames(1);
        Release("down");
        ASSERT_TRUE(Visible(menu));
    }
};

TEST_F(TouchTargetTest, EveryScreenAndPanelOfTheDesktopAndThePage) {
    for (const char* platform : {"web", "desktop"}) {
        SCOPED_TRACE(platform);
        SessionOptions o;
        o.platform = platform;
        o.ads = "none";
        o.canWatch = true;
        o.seed = 7;
        o.levels = std::vector<LevelInfo>{MakeLevel("first", {}, {MissonType::Score, 8}),
                                          MakeLevel("second", {}, {MissonType::Score, 8})};
        Launch(o);
        Seconds(1);  // the mode panel rises into place
        ExpectFingerSized("home");
        Click(controls::kOptions);
        ExpectFingerSized("options");
        Click(controls::kOptionsDone);
        Click(controls::kModeDaily);
        ExpectFingerSized("daily");
        Click(controls::kDailyBack);

        Click(controls::kModeClassic);
        Seconds(1);
        ExpectFingerSized("classic");
        Click(controls::kPause);
        ExpectFingerSized("pause");
        Click(controls::kContinue);
        PlayUntil("lostMenu");
        ExpectFingerSized("lost");
        Click(controls::kGiveUp);
        Seconds(1);
        ASSERT_TRUE(Visible("gameOverMenu"));
        ExpectFingerSized("game over, its replay kept");
        Click(controls::kRestart);
        Seconds(1);
        Press("down");
        Seconds(2);
        Release("down");
        Click(controls::kPause);
        Click(controls::kRestart);
        ExpectFingerSized("the question before a restart");
        Click(controls::kKeepPlaying);
        Click(controls::kPause);
        Click(controls::kHome);
        Seconds(1);
        Click(controls::kReplays);
        ExpectFingerSized("replays, with a game kept");
        Click(controls::kReplaysBack);

        Click(controls::kModeLevel);
        Seconds(1);
        ExpectFingerSized("level list");
        Act("level 1");
        PlayUntil("winMenu");
        Seconds(1);
        ExpectFingerSized("won");
        Click(controls::kNextLevel);
        PlayUntil("winMenu");
        Click(controls::kNextLevel);
        ASSERT_TRUE(Visible("levelsDoneMenu"));
        ExpectFingerSized("every level done");
        Quit();
    }
}

TEST_F(TouchTargetTest, ThePlayingScreenOnAPhoneTurnedOnItsSide) {
    SessionOptions o;
    o.platform = "web";
    o.ads = "none";
    Launch(o);
    Seconds(1);
    Click(controls::kModeClassic);
    Seconds(1);
    for (const Shape& shape : {Shape{"844 x 390", 844, 390}, Shape{"640 x 360", 640, 360}}) {
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(Small(shape), std::vector<std::string>{});
    }
    Quit();
}

}  // namespace
