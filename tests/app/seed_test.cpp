// Runs with no --seed deal differently, and say the seed that replays them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

using testing_support::ProgramRun;
using testing_support::RunProgram;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";

class SeedTest : public ::testing::Test {
protected:
    // The fast fall is pressed at 2.5 s and not released, so pieces keep landing until the quit at
    // 6 s and different deals have time to show. The temporary stream closes at the end of the
    // statement, so the file is complete before a child process reads it.
    SeedTest() {
        std::ofstream(dir.File("play.txt")) << "0.5 mode hard\n1.8 hold\n2.5 press down\n6 quit\n";
    }

    struct Run {
        ProgramRun program;
        engine::JsonValue state;
    };
    // A fresh data dir each time, so no saved game carries over.
    Run Play(std::vector<std::string> extra) {
        const std::string name = "run" + std::to_string(runs++);
        std::vector<std::string> args = {
            "--headless",         "--ads",        "none",
            "--data-dir",         dir.File(name), "--script",
            dir.File("play.txt"), "--state-out",  dir.File(name + ".json")};
        args.insert(args.end(), extra.begin(), extra.end());
        Run r{RunProgram(kGame, args, out.Path()), {}};
        std::ifstream in(dir.File(name + ".json"));
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // A run that failed may have written no state. Leaving the value empty then lets the
        // caller's check of the exit code report the program's own error text instead of a parse
        // error.
        if (!text.empty()) r.state = engine::ParseJson(text);
        return r;
    }

    testing_support::TempDir dir;
    testing_support::TempDir out;
    int runs = 0;
};

TEST_F(SeedTest, UnseededRunsDealApartAndTheirSeedReplaysThem) {
    const Run first = Play({});
    const Run second = Play({});
    ASSERT_EQ(first.program.exitCode, 0) << first.program.err;
    ASSERT_EQ(second.program.exitCode, 0) << second.program.err;
    // Read as 64 bits unsigned, since a drawn seed may not fit an int.
    const uint64_t seed = first.state["seed"].get<uint64_t>();
    EXPECT_NE(seed, second.state["seed"].get<uint64_t>());

    // One info line names it, and how to replay.
    const std::string line = "[info] random seed " + std::to_string(seed) + " (drawn; --seed " +
                             std::to_string(seed) + " replays this run)\n";
    EXPECT_NE(first.program.err.find(line), std::string::npos) << first.program.err;
    size_t lines = 0;
    // The search moves on by one after each hit; without that step it would find the same place
    // for ever.
    for (size_t at = 0; (at = first.program.err.find("random seed", at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << first.program.err;

    const Run replay = Play({"--seed", std::to_string(seed)});
    ASSERT_EQ(replay.program.exitCode, 0) << replay.program.err;
    // The whole state has to match, the seed included, so the printed number is enough to repeat
    // the run.
    EXPECT_EQ(replay.state, first.state);
    // The line break right after the number matters: it shows that a seed given by hand is not
    // followed by the note about a drawn one.
    EXPECT_NE(replay.program.err.find("[info] random seed " + std::to_string(seed) + "\n"),
              std::string::npos)
        << replay.program.err;
}

// A replay deals from the seed it recorded: its run draws none, offers no --seed to replay it
// by, and its state names the recorded seed.
TEST_F(SeedTest, AReplayRunSaysTheReplaysOwnSeedAndDrawsNone) {
    const Run recorded = Play({"--seed", "42", "--record", dir.File("game.replay")});
    ASSERT_EQ(recorded.program.exitCode, 0) << recorded.program.err;
    // Started directly rather than through Play(), which would add the script and a data folder.
    // The replay gets no seed on its command line, so the 42 it reports can come only from the
    // recording.
    const ProgramRun replay = RunProgram(
        kGame,
        {"--headless", "--replay", dir.File("game.replay"), "--state-out", dir.File("r.json")},
        out.Path());
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err.find("drawn"), std::string::npos) << replay.err;
    EXPECT_NE(replay.err.find("[info] random seed 42 (the replay's own)\n"), std::string::npos)
        << replay.err;
    std::ifstream in(dir.File("r.json"));
    const engine::JsonValue state =
        engine::ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}));
    EXPECT_EQ(state["seed"].get<uint64_t>(), 42u);
    // An equal board shows that the recorded inputs were played as well, not just the seed taken
    // over.
    EXPECT_EQ(state["board"], recorded.state["board"]);
}

}  // namespace
