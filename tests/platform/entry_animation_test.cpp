// The mode panel's entry animation: set off when the home screen first shows, drawn rising
// and fading in, and over in under half a second.

#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "ui/game_options.h"

namespace platform_tests {
namespace {

class EntryAnimationTest : public ScreenTest {
protected:
    engine::Animator& Animator() {
        return *Rt().Find("ModePanel")->GetComponent<engine::Animator>();
    }
    float PanelY() { return Rt().Find("ModePanel")->GetTransform().LocalPosition().y; }
};

TEST_F(EntryAnimationTest, ModePanelRisesAndFadesInThenStandsStill) {
    LaunchOnScreen();
    ASSERT_EQ(Animator().LastTrigger(), "IsPlay");
    EXPECT_TRUE(Animator().Playing());
    EXPECT_LT(Animator().Alpha(), 0.5f);
    EXPECT_LT(PanelY(), -40);
    Shot();
    // Where the Classic button will stand: still mostly backdrop.
    const engine::Vec2 classic = ControlCentre("mode-classic") + engine::Vec2{0, PanelY()};
    const engine::Color early = Pixel(classic.x - 150, classic.y);
    Step(12);
    EXPECT_GT(Animator().Alpha(), 0.5f);
    Step(30);
    EXPECT_FALSE(Animator().Playing());
    EXPECT_FLOAT_EQ(Animator().Alpha(), 1);
    EXPECT_FLOAT_EQ(PanelY(), 0);
    Shot();
    const engine::Color settled = Pixel(classic.x - 150, classic.y);
    EXPECT_FALSE(Near(early, settled, 12));
}

TEST_F(EntryAnimationTest, ReducedMotionShowsThePanelInPlaceAtOnce) {
    LaunchOnScreen();
    GameOptions::instance->SetReducedMotion(true);
    Relaunch();
    EXPECT_FALSE(Animator().Playing());
    EXPECT_FLOAT_EQ(Animator().Alpha(), 1);
    EXPECT_FLOAT_EQ(PanelY(), 0);
}

}  // namespace
}  // namespace platform_tests
