// The sound switch silences the game at once, whatever is sounding when it is pressed.

#include <gtest/gtest.h>

#include "engine/widgets.h"
#include "game/control_game.h"
#include "support/session_fixture.h"

namespace {

class SoundSwitchTest : public testing_support::SessionTest {
protected:
    int Sounding() {
        int n = 0;
        engine::SceneObject* pool = Rt().Find("SoundPool");
        for (engine::Transform* child : pool->GetTransform().Children()) {
            const auto* source = child->Object().GetComponent<engine::AudioSource>();
            n += source && source->IsPlaying() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SoundSwitchTest, SwitchingSoundOffCutsTheSoundsAlreadyPlaying) {
    SessionOptions o;
    o.ads = "none";
    Launch(o);
    Click("mode-classic");
    Frames(30);
    Click("rotate");
    Click("rotate");
    ASSERT_EQ(Sounding(), 2);
    Click("pause");
    Click("sound");
    EXPECT_EQ(Sounding(), 0);
    // Back on, the next sound plays again.
    Click("sound");
    Click("continue");
    Click("rotate");
    EXPECT_EQ(Sounding(), 1);
}

}  // namespace
