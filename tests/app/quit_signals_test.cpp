// A run ended by SIGTERM, SIGINT or SIGHUP, as a desktop session or a terminal ends it: the game
// quits as a closed window does, and nothing of the run is lost.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine/json.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"
#include "support/stored_values.h"

namespace {

namespace fs = std::filesystem;
using testing_support::StoredValues;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";

std::string Name(int sig) {
    return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
}

bool WaitFor(const testing_support::ChildProcess& child, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (child.Err().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class QuitSignalTest : public ::testing::TestWithParam<int> {
protected:
    testing_support::TempDir dir;
};

// A Classic game topped out on the board, its revival video open: the loss is reached but the
// game is not over yet. A signal then must do the game-over bookkeeping a window close does.
TEST_P(QuitSignalTest, HeadlessRunQuitsAsAClosedWindowDoes) {
    const int sig = GetParam();
    std::ofstream(dir.File("lose.txt")) << "0.5 mode classic\n1 press down\n8 revival\n";
    testing_support::ChildProcess game(
        kGame,
        {"--headless", "--data-dir", dir.File("data"), "--seed", "1", "--script",
         dir.File("lose.txt"), "--seconds", "1000000000", "--state-out", dir.File("state.json")},
        dir.Path());
    ASSERT_TRUE(WaitFor(game, "OpenReward")) << game.Err();
    game.Signal(sig);
    const testing_support::ProgramRun run = game.Wait();

    EXPECT_EQ(run.signal, 0) << "killed by the signal";
    EXPECT_EQ(run.exitCode, 128 + sig) << run.err;
    EXPECT_NE(run.err.find("quitting on " + Name(sig)), std::string::npos) << run.err;
    const engine::JsonValue state = engine::ParseJson([&] {
        std::ifstream in(dir.File("state.json"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    EXPECT_EQ(state["mode"], "Classic");
    EXPECT_EQ(state["score"], 88);

    std::map<std::string, std::string> stored = StoredValues(dir.File("data/settings.db"));
    EXPECT_EQ(stored["Best"], "88") << "the lost game's score never became the best";
    EXPECT_EQ(stored["NextPiece"], "-1") << "the lost game would resume";
    const fs::path wal = dir.File("data/settings.db-wal");
    EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "the WAL was not folded in";
}

// A replay plays on a scratch folder of its own; ended by a signal, it still removes it.
TEST_P(QuitSignalTest, HeadlessReplayLeavesNoScratchFolder) {
    const int sig = GetParam();
    std::ofstream(dir.File("long.replay"))
        << "stackfall-replay 1\nrules 1\nmode Classic\nscore 0\nin-play\nsegment 1 0\n"
           "start {\"matrix\":[],\"current\":[],\"pivot\":[0,0],\"score\":0,\"best\":0,"
           "\"hold\":[-1,0],\"next\":[-1,0],\"countLine\":0}\n0 pause\nend 5000000\n";
    const fs::path temp = dir.Path() / "tmp";
    fs::create_directories(temp);
    testing_support::ChildProcess game(kGame, {"--headless", "--replay", dir.File("long.replay")},
                                       dir.Path(), {"TMPDIR=" + temp.string()});
    ASSERT_TRUE(WaitFor(game, "random seed")) << game.Err();
    EXPECT_FALSE(fs::is_empty(temp)) << "no scratch folder";
    game.Signal(sig);
    const testing_support::ProgramRun run = game.Wait();
    EXPECT_EQ(run.signal, 0) << "killed by the signal";
    EXPECT_EQ(run.exitCode, 128 + sig) << run.err;
    EXPECT_TRUE(fs::is_empty(temp)) << "the scratch folder was left behind";
}

std::string SignalName(const testing::TestParamInfo<int>& info) {
    return Name(info.param);
}

INSTANTIATE_TEST_SUITE_P(EachSignal, QuitSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         SignalName);

}  // namespace
