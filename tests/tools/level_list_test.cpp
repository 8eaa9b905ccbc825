// The game as built offers the levels the tool imported: no more, no fewer.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/widgets.h"
#include "game/control_game.h"
#include "support/session_fixture.h"

namespace {

int ShippedLevelCount() {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(STACKFALL_SOURCE_DIR "/assets/levels")) {
        if (entry.path().extension() == ".txt") ++count;
    }
    return count;
}

class LevelListTest : public testing_support::SessionTest {};

TEST_F(LevelListTest, OffersExactlyTheShippedLevels) {
    Launch();  // the level data of the build, as the game loads it
    Act("mode level");
    engine::ScrollList* list = nullptr;
    for (engine::SceneObject* root : Rt().Roots()) {
        if (!list) list = root->GetComponentInChildren<engine::ScrollList>();
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->totalCount, ShippedLevelCount());
    ASSERT_NE(ControlGame::instance, nullptr);
    EXPECT_EQ(static_cast<int>(ControlGame::instance->levels.size()), ShippedLevelCount());
}

}  // namespace
