// The bot at the real game's controls: it wins what can be won, the same seed plays the same
// game, and what cannot be won still ends.

#include "bot/level_bot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bot/solve.h"
#include "engine/log.h"
#include "support/session_fixture.h"

namespace {

using testing_support::MakeLevel;

// Three rows with a two-wide gap and a one-wide well: a few pieces clear two rows.
LevelInfo OpenRows(Mission first, Mission second = {}) {
    std::vector<std::string> rows(16, "");
    rows.push_back("33.......11");
    rows.push_back("444.5555666");
    rows.push_back("777.1122233");
    return MakeLevel("open rows", rows, first, second);
}

// This process's own: other test programs run bots beside it.
int ScratchDirs() {
    const std::string mine = "stackfall-bot-" + std::to_string(::getpid()) + "-";
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        if (entry.path().filename().string().starts_with(mine)) ++count;
    }
    return count;
}

class LevelBotTest : public ::testing::Test {
protected:
    LevelBotTest() { engine::Log::SetStderr(false); }
    ~LevelBotTest() override { engine::Log::SetStderr(true); }
};

TEST_F(LevelBotTest, WinsThroughTheControlsWithoutEverLosingTrackOfThePiece) {
    const int scratchBefore = ScratchDirs();
    const bot::GameResult game = bot::PlayLevel(OpenRows({MissonType::Line, 6}), {.seed = 4});
    EXPECT_TRUE(game.won) << game.ending;
    EXPECT_EQ(game.ending, "won");
    EXPECT_GE(game.score, 600 + 8 * game.pieces);
    EXPECT_GT(game.seconds, 0.8 * game.pieces);  // a piece spends at least one fall step on board
    EXPECT_EQ(game.replans, 0) << "at 60 frames a second nothing should catch the bot out";
    EXPECT_EQ(ScratchDirs(), scratchBefore) << "the game's data dir is left behind";
}

TEST_F(LevelBotTest, SameSeedPlaysTheSameGame) {
    const LevelInfo level = OpenRows({MissonType::Red, 6}, {MissonType::Line, 4});
    const bot::GameResult first = bot::PlayLevel(level, {.seed = 9});
    const bot::GameResult again = bot::PlayLevel(level, {.seed = 9});
    EXPECT_TRUE(first.won);
    EXPECT_EQ(first.pieces, again.pieces);
    EXPECT_EQ(first.score, again.score);
    EXPECT_DOUBLE_EQ(first.seconds, again.seconds);
}

TEST_F(LevelBotTest, CoarseFramesStillWinByFindingTheWayAgain) {
    const bot::GameResult game =
        bot::PlayLevel(OpenRows({MissonType::Line, 8}), {.seed = 2, .frameDt = 0.1});
    EXPECT_TRUE(game.won) << game.ending;
}

struct EndingCase {
    const char* name;
    LevelInfo level;
    std::string ending;
};

TEST_F(LevelBotTest, AGameThatCannotBeWonStillEnds) {
    LevelInfo noRows = OpenRows({MissonType::Line, 1});
    noRows.rows.resize(5);
    const std::vector<EndingCase> cases = {
        // No Grey cell anywhere: the goal can never move.
        {"impossible goal", OpenRows({MissonType::Grey, 1}), "gave up after 25 pieces"},
        // The first piece is placed onto cells and cannot fall: it lands in row 18.
        {"topped out", MakeLevel("full", {"", ".9.999999.9", ".9.999999.9"}, {MissonType::Line, 3}),
         "lost"},
        {"unplayable board", noRows, "the level did not start"},
    };
    for (const EndingCase& c : cases) {
        const bot::GameResult game = bot::PlayLevel(c.level, {.seed = 1, .pieceLimit = 25});
        EXPECT_FALSE(game.won) << c.name;
        EXPECT_EQ(game.ending, c.ending) << c.name;
    }
}

bot::GameResult Game(bool won, int pieces, double seconds) {
    bot::GameResult g;
    g.won = won;
    g.pieces = pieces;
    g.seconds = seconds;
    return g;
}

TEST_F(LevelBotTest, AReportCountsWinsAndTakesMediansOverWinsOnly) {
    bot::LevelReport report;
    report.games = {Game(true, 10, 20), Game(false, 99, 99), Game(true, 30, 40), Game(true, 12, 25),
                    Game(true, 20, 30)};
    EXPECT_EQ(report.Wins(), 4);
    EXPECT_DOUBLE_EQ(report.WinRate(), 0.8);
    EXPECT_DOUBLE_EQ(*report.MedianPieces(), 16);
    EXPECT_DOUBLE_EQ(*report.MedianSeconds(), 27.5);
    report.games = {Game(false, 5, 9)};
    EXPECT_FALSE(report.MedianPieces());
    EXPECT_DOUBLE_EQ(report.WinRate(), 0);
}

TEST_F(LevelBotTest, SolvePlaysOneSeedAfterAnother) {
    const LevelInfo level = OpenRows({MissonType::Line, 3});
    int calls = 0;
    const bot::LevelReport report =
        bot::SolveLevel(level, 3, 40, {}, [&](int done) { EXPECT_EQ(done, ++calls); });
    ASSERT_EQ(report.games.size(), 3u);
    EXPECT_EQ(calls, 3);
    const bot::GameResult second = bot::PlayLevel(level, {.seed = 41});
    EXPECT_EQ(report.games[1].pieces, second.pieces);
    EXPECT_DOUBLE_EQ(report.games[1].seconds, second.seconds);
}

}  // namespace
