// What the home screen offers depends on the host the game runs in, known before it is built.

#include <gtest/gtest.h>

#include <string>

#include "support/session_fixture.h"

namespace {

class HostControlsTest : public testing_support::SessionTest {};

TEST_F(HostControlsTest, OnlyADesktopWindowOffersAWayOut) {
    // A browser tab and a phone are left by their own means; a Quit there would end the game
    // and leave a dead page or screen behind.
    struct Case {
        std::string platform;
        bool quit;
    };
    for (const Case& c : {Case{"desktop", true}, Case{"web", false}, Case{"android", false}}) {
        SCOPED_TRACE(c.platform);
        SessionOptions o;
        o.ads = "none";
        o.platform = c.platform;
        Launch(o);
        EXPECT_EQ(Rt().GetApp().platform, c.platform);
        EXPECT_EQ(Rt().Find("quit") != nullptr, c.quit);
        EXPECT_NE(Rt().Find("replays"), nullptr);
    }
}

}  // namespace
