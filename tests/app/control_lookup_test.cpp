// A script's control is looked up through an index, not a laid-out screen: on every screen of
// the real game it must answer as the laid-out screen does.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene_view.h"
#include "game/control_game.h"
#include "support/session_fixture.h"

namespace {

class ControlLookupTest : public testing_support::SessionTest {
protected:
    // What the player can reach, read off the laid-out screen.
    engine::Button* FromView(std::string_view name) {
        engine::SceneView view;
        view.Build(Rt(), false);
        const auto& items = view.Items();
        for (size_t i = static_cast<size_t>(std::max(view.WorldCount(), view.TopModal() + 1));
             i < items.size(); ++i) {
            if (items[i].kind == engine::ViewItem::Kind::Hit &&
                items[i].button->Object().Name() == name) {
                return items[i].button;
            }
        }
        return nullptr;
    }
    // Every control of the scene, shown or not; returns how many were reachable.
    int ExpectAgreement(const char* screen) {
        int reachable = 0;
        for (const engine::Button* b : Rt().Buttons()) {
            const std::string& name = b->Object().Name();
            engine::Button* expected = FromView(name);
            EXPECT_EQ(Backend().FindOnScreen(name), expected) << name << " on " << screen;
            reachable += expected != nullptr;
        }
        return reachable;
    }
};

TEST_F(ControlLookupTest, IndexAnswersAsTheLaidOutScreenOnEveryScreen) {
    SessionOptions o;
    o.ads = "none";
    o.seed = 5;
    Launch(o);
    EXPECT_GT(ExpectAgreement("home"), 0);
    Click("mode-level");
    Frames(2);
    EXPECT_GT(ExpectAgreement("the level list"), 0);
    Click("home");
    Frames(2);
    Click("mode-classic");
    Frames(2);
    EXPECT_GT(ExpectAgreement("a Classic game"), 0);
    Click("pause");
    Frames(2);
    EXPECT_GT(ExpectAgreement("the pause menu"), 0);
    EXPECT_EQ(Backend().FindOnScreen("rotate"), nullptr) << "under the pause menu";
    Click("continue");
    Frames(2);
    Press("down");
    for (int i = 0; i < 120 * 60 && !Backend().FindOnScreen("restart"); ++i) Frames(1);
    Release("down");
    EXPECT_GT(ExpectAgreement("the lost menu"), 0);
}

}  // namespace
