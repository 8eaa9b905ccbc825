// Every shipped level can be won: the bot plays each one a few times, with fixed seeds, and
// must win at least one of its games. One test per level, so CTest runs them side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot/solve.h"
#include "engine/log.h"
#include "levels/level_assets.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGames = 3;
constexpr uint64_t kFirstSeed = 1;

const fs::path kLevelFolder = STACKFALL_SOURCE_DIR "/assets/levels";

// File names only: they are what CTest shows beside each test. The build writes the list.
const std::vector<std::string> kShippedLevelFiles = {
#include "shipped_level_files.inc"
};

class ShippedLevelTest : public ::testing::TestWithParam<std::string> {
protected:
    ShippedLevelTest() { engine::Log::SetStderr(false); }
    ~ShippedLevelTest() override { engine::Log::SetStderr(true); }
};

TEST_P(ShippedLevelTest, BotWinsAtLeastOneOfItsGames) {
    std::ifstream in(kLevelFolder / GetParam(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const LevelInfo level = LevelFromText(ParseLevelFileName(GetParam())->levelName, text.str());
    const bot::LevelReport report = bot::SolveLevel(level, kGames, kFirstSeed);
    std::string games;
    for (const bot::GameResult& g : report.games) {
        games += fmt::format("\n  {} after {} pieces, score {}", g.ending, g.pieces, g.score);
    }
    EXPECT_GE(report.Wins(), 1) << level.levelName << ":" << games;
}

// "07-triple-gap.txt" -> "L07_triple_gap"
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
    std::string name = "L" + fs::path(info.param).stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevelTest, testing::ValuesIn(kShippedLevelFiles),
                         CaseName);

}  // namespace
