// One copy of the game per data folder: a second one, started while the first runs, touches
// nothing of the first's folder and says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/scene/session.h"
#include "engine/log.h"
#include "engine/store/instance_lock.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";

TEST(InstanceLock, SecondSessionOnTheFolderIsRefusedUntilTheFirstEnds) {
    engine::Log::SetStderr(false);
    testing_support::TempDir dir;
    SessionOptions options;
    options.dataDir = dir.Path();
    options.ads = "none";
    {
        Session first(options);
        EXPECT_THROW(Session second(options), AlreadyOpenError);
        first.Runtime().GetSettings().SetInt("kept", 5);
    }
    Session again(options);  // the lock went with the first
    EXPECT_EQ(again.Runtime().GetSettings().GetInt("kept"), 5);
    engine::Log::SetStderr(true);
}

struct SecondRun {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
};

void PrintTo(const SecondRun& run, std::ostream* out) {
    *out << run.name;
}

class SecondCopy : public testing::TestWithParam<SecondRun> {};

TEST_P(SecondCopy, SaysTheGameIsOpenAndLeavesTheFolderAlone) {
    testing_support::TempDir dir;
    testing_support::TempDir out;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    const auto held = engine::InstanceLock::TryAcquire(data);  // the first copy
    ASSERT_NE(held, nullptr);

    std::vector<std::string> args = {"--data-dir", data.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const testing_support::ProgramRun run = testing_support::RunProgram(
        kGame, args, out.Path(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find("already open"), std::string::npos) << run.err;
    // No log, no store: nothing of the first copy's folder was opened.
    EXPECT_FALSE(fs::exists(data / "log.txt"));
    EXPECT_FALSE(fs::exists(data / "settings.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SecondCopy,
    testing::Values(SecondRun{"Headless", {"--headless", "--seconds", "0.1"}, 2},
                    SecondRun{"HeadlessScreenshot",
                              {"--headless", "--seconds", "0.1", "--screenshot", "x.png"},
                              2}),
    [](const testing::TestParamInfo<SecondRun>& each) { return std::string(each.param.name); });

}  // namespace
