// Left and right held at once, as a quick change of direction makes them: by keys, by a
// controller's d-pad and by two thumbs, through the window's event queue.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/control_game.h"
#include "screen_fixture.h"
#include "support/piece_wait.h"

namespace platform_tests {
namespace {

enum class Hand { Keys, Pad, Thumbs };

class SidewaysInputTest : public ScreenTest, public ::testing::WithParamInterface<Hand> {
protected:
    void SetUp() override {
        SessionOptions o;
        o.ads = "none";  // the pause menu at once, with no interstitial before it
        LaunchOnScreen(o);
        Fast();
        SessionTest::Click("mode-classic");
        Watch();
        WaitForPiece();
    }
    void WaitForPiece() {
        ASSERT_TRUE(testing_support::RunUntilAPieceFalls([&] { Step(); }));
    }
    static int Leftmost() {
        int x = kBoardWidth;
        for (const ControlBox* c : ControlGame::instance->currentBox)
            x = std::min(x, c->location.x);
        return x;
    }
    // One press or release of the left or right control, and the frame that reads it.
    void Act(bool left, bool down) {
        switch (GetParam()) {
            case Hand::Keys:
                Key(down ? SDL_KEYDOWN : SDL_KEYUP, left ? SDLK_LEFT : SDLK_RIGHT);
                break;
            case Hand::Pad:
                Pad(down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP,
                    left ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
                break;
            case Hand::Thumbs: {
                const engine::Vec2 at = ControlCentre(left ? "left" : "right");
                Finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, left ? 1 : 2, at.x / 540, at.y / 960);
                break;
            }
        }
        Step();
    }
    // How far the piece goes sideways in the next 18 frames: two steps of a held control, 0.12 s
    // apart.
    int Drift() {
        const int before = Leftmost();
        Step(18);
        return Leftmost() - before;
    }
};

TEST_P(SidewaysInputTest, OverlappingPressesLeaveNoMotionBehind) {
    // Older let go first, then newer let go first: once both are up nothing moves.
    Act(true, true);
    Act(false, true);
    Act(true, false);
    Act(false, false);
    EXPECT_EQ(Drift(), 0);
    // Towards the wider side of the board, so the wall does not stop it.
    Act(false, true);
    Act(true, true);
    Act(true, false);
    EXPECT_EQ(Drift(), 2) << "letting go of the newer goes back to the older";
    Act(false, false);
    EXPECT_EQ(Drift(), 0);

    // A restart with a direction still held: the new game's pieces stay put.
    Act(false, true);
    Fast();
    SessionTest::Click("pause");
    SessionTest::Click("restart");
    Watch();
    WaitForPiece();
    EXPECT_EQ(Drift(), 0);
    Act(false, false);
    EXPECT_EQ(Drift(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hands, SidewaysInputTest,
                         ::testing::Values(Hand::Keys, Hand::Pad, Hand::Thumbs),
                         [](const auto& each) {
                             switch (each.param) {
                                 case Hand::Keys:
                                     return "keys";
                                 case Hand::Pad:
                                     return "pad";
                                 case Hand::Thumbs:
                                     return "thumbs";
                             }
                             return "";
                         });

}  // namespace
}  // namespace platform_tests
