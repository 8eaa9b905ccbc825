// Whole games of each mode, played to their end by random presses of the controls, with no ad
// ever loaded.

#include <random>

#include "rules_fixture.h"
#include "save/classic_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"

namespace rules_testing {
namespace {

struct WholeGameCase {
    std::string name;
    GameMode mode;
    Mission goal;  // of level 0, which every mode loads
    EventID end;
    friend void PrintTo(const WholeGameCase& c, std::ostream* out) { *out << c.name; }
};

const WholeGameCase kGames[] = {
    {"ClassicEndsInGameOver", GameMode::Classic, {MissonType::Score, 40}, EventID::GameOver},
    {"HardModeEndsInGameOver", GameMode::HardMode, {MissonType::Score, 40}, EventID::GameOver},
    {"LevelEndsInAWin", GameMode::Level, {MissonType::Score, 40}, EventID::Win},
    {"LevelEndsInGameOver", GameMode::Level, {MissonType::Line, 60}, EventID::GameOver},
};

class WholeGame : public RulesTest, public testing::WithParamInterface<WholeGameCase> {};

TEST_P(WholeGame, PlayedToTheEndLeavesTheOutcomeAndTheRecords) {
    const WholeGameCase& c = GetParam();
    Build({.levels = {MakeLevel(Rows({}), c.goal)}});
    Start(c.mode);
    std::mt19937 rng(7);
    // The controls stay on screen under the loss countdown, so presses go on through it.
    for (int frame = 0; frame < 100000 && Posted(c.end) == 0; ++frame) {
        if (frame % 5 == 0) PressRandomControl(rng);
        Frames(1);
    }
    ASSERT_EQ(Posted(c.end), 1) << "the game never ended";
    Frames(30);

    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(LoggedErrors(), 0);
    ExpectBoardConsistent();
    GameManager* saved = c.mode == GameMode::Classic
                             ? static_cast<GameManager*>(ClassicManager::instance)
                         : c.mode == GameMode::HardMode ? HardModeManager::instance
                                                        : nullptr;
    if (c.end == EventID::Win) {
        EXPECT_EQ(posted, std::vector<EventID>{EventID::Win});
        EXPECT_EQ(Played("win"), 1);
        EXPECT_EQ(LevelManager::instance->levels.size(), 2u) << "the next level opens";
    } else {
        EXPECT_EQ(posted, (std::vector<EventID>{EventID::Lost, EventID::GameOver}));
        EXPECT_TRUE(game->CheckLost());
        EXPECT_EQ(Played("lost"), 1);
        EXPECT_EQ(Played("gameOver"), 1);
        EXPECT_EQ(LevelManager::instance->levels.size(), 1u);
        EXPECT_GT(game->score, 0);
    }
    if (saved) {
        EXPECT_EQ(saved->GetNextPiece(), -1) << "the saved game is marked finished";
        EXPECT_EQ(saved->GetBest(), game->score);
        EXPECT_EQ(game->mission1Value, 40) << "goals count only in Level games";
    } else {
        // A Level game touches neither saved game.
        EXPECT_EQ(ClassicManager::instance->GetNextPiece(), -1);
        EXPECT_EQ(HardModeManager::instance->GetNextPiece(), -1);
        EXPECT_EQ(ClassicManager::instance->GetBest(), 0);
        EXPECT_EQ(HardModeManager::instance->GetBest(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeGame, testing::ValuesIn(kGames), ByName{});

using Outcome = RulesTest;

TEST_F(Outcome, GameRestartedDuringTheLossCountdownIsNotEndedByIt) {
    Build();
    Start(GameMode::Classic);
    game->SpawnBox({0, 18}, BoxColor::Grey);
    Place(PieceType::Square, {4, 0});
    Frames(50);
    ASSERT_EQ(Posted(EventID::Lost), 1);
    // The pause button stays on screen under the loss menu, and its menu offers a restart.
    game->Restart();
    Frames(6 * 60);
    EXPECT_EQ(Posted(EventID::GameOver), 0);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_NE(ClassicManager::instance->GetNextPiece(), -1) << "the new game was marked finished";
    EXPECT_EQ(game->countTime, 5) << "the next loss has its whole countdown";
}

}  // namespace
}  // namespace rules_testing
