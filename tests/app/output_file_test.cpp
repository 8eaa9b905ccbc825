// What a run writes at its end (a picture, a snapshot, a replay) is written whole or the run
// fails and says why: a full disk is never reported as success.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";
const std::vector<std::string> kEnv = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() { std::ofstream(dir.File("play.txt")) << "0.2 mode classic\n"; }

    std::vector<std::string> Args(const std::string& option, const std::string& path) {
        return {"--headless",
                "--ads",
                "none",
                "--data-dir",
                dir.File("data"),
                "--script",
                dir.File("play.txt"),
                "--seconds",
                "0.5",
                option,
                path};
    }

    testing_support::TempDir dir;
    testing_support::TempDir out;
};

TEST_F(OutputFileTest, FullDeviceFailsTheRunWithTheReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--screenshot", "cannot write the picture /dev/full: No space left on device"},
        {"--state-out", "cannot write the state to /dev/full: No space left on device"},
        {"--record", "cannot write the replay to /dev/full: No space left on device"},
    };
    for (const auto& [option, says] : cases) {
        const ProgramRun run =
            testing_support::RunProgram(kGame, Args(option, "/dev/full"), out.Path(), kEnv);
        EXPECT_EQ(run.exitCode, 1) << option << ": " << run.err;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file size limit is a full disk that the kernel enforces on root too. 32 KB: the run's
// output and log fit, its picture (some 70 KB) does not.
TEST_F(OutputFileTest, FullDiskKeepsTheOldPictureAndLeavesNoPartialFile) {
    fs::create_directory(dir.Path() / "shots");
    const fs::path shot = dir.Path() / "shots/last.png";
    std::ofstream(shot) << "the picture of the run before";
    std::vector<std::string> args = {"-c", "ulimit -f 64; trap '' XFSZ; exec \"$0\" \"$@\"", kGame};
    for (const std::string& a : Args("--screenshot", shot.string())) args.push_back(a);
    const ProgramRun run = testing_support::RunProgram("/bin/sh", args, out.Path(), kEnv);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write the picture " + shot.string() + ": File too large"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(shot), "the picture of the run before");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "shots")) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"last.png"});
}

}  // namespace
