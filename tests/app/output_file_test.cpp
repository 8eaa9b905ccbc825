// What a run writes at its end (a picture, a snapshot, a replay) is written whole or the run
// fails and says why: a full disk is never reported as success.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

    // A short headless game on `folder` (the test's data folder unless named), then `extra`.
    std::vector<std::string> Args(const std::vector<std::string>& extra, fs::path folder = {}) {
        if (folder.empty()) folder = dir.Path() / "data";
        std::vector<std::string> args = {"--headless",         "--ads",         "none",
                                         "--data-dir",         folder.string(), "--script",
                                         dir.File("play.txt"), "--seconds",     "0.5"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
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
            testing_support::RunProgram(kGame, Args({option, "/dev/full"}), out.Path(), kEnv);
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
    for (const std::string& a : Args({"--screenshot", shot.string()})) args.push_back(a);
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

// Every spelling of a file the game holds in its folder, for each output: refused, exit 2,
// before the store, its lock or its log are opened, so every byte of them stays as it was.
TEST_F(OutputFileTest, OutputNamingAFileOfTheDataFolderIsRefusedBeforeAnythingIsWritten) {
    const fs::path data = dir.Path() / "data";
    const fs::path home = dir.Path() / "home";  // the player's own folder, with no --data-dir
    for (const fs::path& folder : {data, home / "stackfall"}) {
        ASSERT_EQ(testing_support::RunProgram(kGame, Args({}, folder), out.Path(), kEnv).exitCode,
                  0);
    }
    fs::create_symlink(data / "settings.db", dir.Path() / "db-link");
    fs::create_symlink(data, dir.Path() / "data-link");
    fs::create_hard_link(data / "log.txt", dir.Path() / "log-hard-link");
    auto snapshot = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const fs::path& folder : {data, home / "stackfall"}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                files.emplace_back(entry.path().string(), ReadFile(entry.path()));
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = snapshot();

    struct Case {
        std::string option;
        fs::path path;
        std::string file;  // what the refusal names
    };
    const std::vector<Case> cases = {
        {"--state-out", data / "settings.db", "settings.db"},
        {"--screenshot", data / "." / "settings.db-wal", "settings.db-wal"},
        {"--record", data / "settings.db-shm", "settings.db-shm"},  // not made yet
        {"--state-out", dir.Path() / "data/../data/settings.db-journal", "settings.db-journal"},
        {"--screenshot", data / "instance.lock", "instance.lock"},
        {"--record", dir.Path() / "db-link", "settings.db"},
        {"--state-out", dir.Path() / "data-link/log.txt", "log.txt"},
        {"--screenshot", dir.Path() / "log-hard-link", "log.txt"},
        {"--state-out", data / "analytics.jsonl", "analytics.jsonl"},
        // A damaged store set aside is the only copy of what it held.
        {"--record", data / "settings.db.corrupt-20261224T101010", "settings.db.corrupt-2026"},
        {"--screenshot", home / "stackfall/settings.db", "settings.db"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = testing_support::RunProgram(
            kGame, Args({c.option, c.path.string()}), out.Path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + home.string()});
        EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.path << ": " << run.err;
        EXPECT_NE(run.err.find(c.option + " " + c.path.string() + " is the game's own " + c.file),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(fs::exists(data / "settings.db-shm"));
}

}  // namespace
