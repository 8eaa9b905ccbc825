// After the last level, Next level shows that every level is done and offers the level list
// and home.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/control_game.h"
#include "support/session_fixture.h"

namespace {

using testing_support::MakeLevel;

class LevelsDoneTest : public testing_support::SessionTest {
protected:
    // Levels that the first landed piece wins.
    void LaunchLevels(int count) {
        SessionOptions o;
        o.ads = "none";
        std::vector<LevelInfo> levels;
        for (int i = 0; i < count; ++i)
            levels.push_back(MakeLevel(fmt::format("l{}", i), {}, {MissonType::Score, 8}));
        o.levels = levels;
        Launch(o);
    }
    bool Visible(const char* what) { return State()["visible"][what].get<bool>(); }
    void WinThisLevel() {
        Press("down");
        for (int i = 0; i < 60 * 60 && !Visible("winMenu"); ++i) Frames(1);
        Release("down");
        ASSERT_TRUE(Visible("winMenu"));
    }
};

TEST_F(LevelsDoneTest, NextLevelGoesOnUntilTheLastLevelThenSaysEveryLevelIsDone) {
    LaunchLevels(2);
    Act("mode level");
    Act("level 1");
    WinThisLevel();
    Click("next-level");
    EXPECT_EQ(ControlGame::instance->levelIndex, 1);
    EXPECT_FALSE(Visible("levelsDoneMenu"));
    WinThisLevel();
    const size_t logged = log.lines.size();
    Click("next-level");
    EXPECT_TRUE(Visible("levelsDoneMenu"));
    EXPECT_FALSE(Visible("winMenu"));
    EXPECT_EQ(log.lines.size(), logged);
    Click("levels");
    EXPECT_TRUE(Visible("levelList"));
    EXPECT_FALSE(Visible("levelsDoneMenu"));
    EXPECT_FALSE(Visible("ingameMenu"));
}

TEST_F(LevelsDoneTest, HomeFromTheClosingPanelShowsTheModes) {
    LaunchLevels(1);
    Act("mode level");
    Act("level 1");
    WinThisLevel();
    Click("next-level");
    ASSERT_TRUE(Visible("levelsDoneMenu"));
    Click("home");
    EXPECT_TRUE(Visible("modePanel"));
    EXPECT_FALSE(Visible("levelList"));
    EXPECT_FALSE(Visible("levelsDoneMenu"));
    // A new game later starts with the panel out of the way.
    Act("mode classic");
    EXPECT_FALSE(Visible("levelsDoneMenu"));
}

}  // namespace
