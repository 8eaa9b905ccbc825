// Two copies of the game started together on one data folder, again and again: one holds the
// folder and plays, the other says the game is open and exits 2 (or, started a moment later,
// plays after it), and across every pair no best score or unlocked count ever goes down.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "stress/stress_support.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";

// Classic with the piece held down: pieces pile up fast, rows clear now and then, and the game
// ends and starts over, so the best rises from run to run.
constexpr const char* kScript =
    "0.5 mode classic\n"
    "0.6 press down\n"
    "40 release down\n"
    "40.5 quit\n";

struct Kept {
    int classicBest = 0;
    int unlocked = 0;
};

Kept ReadKept(const fs::path& db) {
    const stress::StoreFile file = stress::ReadStoreFile(db);
    return {stress::IntOr(file.keys, "Best", 0), stress::IntOr(file.keys, "LevelsUnlocked", 0)};
}

TEST(InstanceRace, PairsStartedTogetherNeverLowerAValue) {
    testing_support::TempDir dir;
    const fs::path data = dir.Path() / "data";
    const fs::path script = dir.Path() / "race.txt";
    std::ofstream(script) << kScript;

    const int pairs = stress::Runs(6, 200);
    int refused = 0;
    int later = 0;
    int rises = 0;
    Kept last;
    for (int pair = 0; pair < pairs; ++pair) {
        SCOPED_TRACE(fmt::format("pair {}", pair + 1));
        std::vector<std::unique_ptr<testing_support::ChildProcess>> runs;
        for (int copy = 0; copy < 2; ++copy) {
            const fs::path out = dir.Path() / fmt::format("out-{}-{}", pair, copy);
            fs::create_directories(out);
            runs.push_back(std::make_unique<testing_support::ChildProcess>(
                kGame,
                std::vector<std::string>{"--headless", "--data-dir", data.string(), "--seed",
                                         std::to_string(pair * 2 + copy + 1), "--ads", "none",
                                         "--script", script.string()},
                out, std::vector<std::string>{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
        }
        int played = 0;
        for (auto& run : runs) {
            const testing_support::ProgramRun ended = run->Wait(120);
            if (ended.exitCode == 0) {
                ++played;
            } else {
                ASSERT_EQ(ended.exitCode, 2) << ended.err;
                EXPECT_NE(ended.err.find("already open"), std::string::npos) << ended.err;
                ++refused;
            }
        }
        EXPECT_GE(played, 1);
        later += played - 1;
        const Kept now = ReadKept(data / "settings.db");
        ASSERT_GE(now.classicBest, last.classicBest);
        ASSERT_GE(now.unlocked, last.unlocked);
        ASSERT_GE(now.unlocked, 1);
        rises += now.classicBest > last.classicBest ? 1 : 0;
        last = now;
        for (const auto& entry : fs::directory_iterator(data)) {
            ASSERT_FALSE(entry.path().filename().string().starts_with("settings.db.corrupt-"))
                << "a healthy store was set aside";
        }
    }
    std::cout << fmt::format(
        "instance race: {} pairs; {} second copies refused with exit 2, {} played after the "
        "first; the best rose {} times to {}, never went down\n",
        pairs, refused, later, rises, last.classicBest);
    EXPECT_GT(last.classicBest, 0) << "the runs scored nothing, so nothing was at stake";
}

}  // namespace
