// Scripts run through the headless runner as `--script` runs them, from the first frame on.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "engine/json.h"
#include "support/runtime_fixture.h"

namespace {

struct RunResult {
    int exitCode;
    engine::JsonValue state;
};

// Runs a script with a fixed seed in a folder of its own and reads back the state the runner
// wrote. The folder goes away when the function returns, so the state is parsed before that. A bad
// script line throws from ParseScript and no run starts.
RunResult Play(const std::string& script, const std::string& ads = "none") {
    testing_support::TempDir dir;
    HeadlessRunOptions run;
    run.session.dataDir = dir.Path();
    run.session.seed = 5;
    run.session.ads = ads;
    run.script = ParseScript(script);
    run.stateOut = dir.File("state.json");
    const int code = RunHeadless(run);
    std::ifstream in(run.stateOut);
    std::stringstream text;
    text << in.rdbuf();
    return {code, engine::ParseJson(text.str())};
}

struct EarlyCase {
    // Becomes the suffix of the test's name, where googletest takes letters, digits and
    // underscores but no spaces.
    const char* name;
    const char* script;
    const char* mode;
};

class ActionsBeforeTheFirstFrame : public testing::TestWithParam<EarlyCase> {};

// The cases place actions at 0 s and at 0.01 s, both earlier than the end of a first frame of 1/60
// s, about 0.017 s. The case with two actions at 0 also needs them run in file order, as level 1
// can be picked only once the level list is open.
TEST_P(ActionsBeforeTheFirstFrame, ActOnTheFirstFrameShown) {
    engine::Log::SetStderr(false);
    const RunResult r = Play(GetParam().script);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.state["mode"], GetParam().mode);
    EXPECT_TRUE(r.state["visible"]["ingameMenu"].get<bool>()) << r.state.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Script, ActionsBeforeTheFirstFrame,
    testing::Values(EarlyCase{"at_zero", "0 mode classic\n1 quit\n", "Classic"},
                    EarlyCase{"within_the_first_frame", "0.01 mode hard\n1 quit\n", "HardMode"},
                    EarlyCase{"two_at_zero", "0 mode level\n0 level 1\n1 quit\n", "Level"}),
    [](const testing::TestParamInfo<EarlyCase>& each) { return std::string(each.param.name); });

TEST(ShortRun, ARunShorterThanHalfAFrameStillRunsItsFirstFrame) {
    engine::Log::SetStderr(false);
    testing_support::TempDir dir;
    HeadlessRunOptions run;
    run.session.dataDir = dir.Path();
    run.session.ads = "none";
    // At 60 frames a second this is 0.06 of a frame, which plain rounding would turn into no
    // frames.
    run.seconds = 0.001;
    run.stateOut = dir.File("state.json");
    ASSERT_EQ(RunHeadless(run), 0);
    std::ifstream in(run.stateOut);
    std::stringstream text;
    text << in.rdbuf();
    // With no frame at all, every panel of the scene read as shown.
    const engine::JsonValue visible = engine::ParseJson(text.str())["visible"];
    EXPECT_TRUE(visible["homeMenu"].get<bool>());
    for (const char* panel : {"pauseMenu", "lostMenu", "winMenu", "levelList", "playField"}) {
        EXPECT_FALSE(visible[panel].get<bool>()) << panel;
    }
}

// The command-line guide's example, as a reader would copy it, with the simulated ads it
// starts with.
TEST(CommandLineGuideExample, ScriptRunsThroughItsAdAndPauseBackToPlay) {
    engine::Log::SetStderr(false);
    std::ifstream in(STACKFALL_SOURCE_DIR "/docs/command-line.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    // The example is found by its opening fence and first comment line, so rewording that line in
    // the guide stops the test at the ASSERT. A guide that cannot be opened reads as empty and
    // stops there too.
    const size_t start = guide.find("```\n# a Classic game");
    ASSERT_NE(start, std::string::npos);
    // The search starts behind the three opening backticks so that it does not find them again.
    // The script begins 4 characters after start, past the backticks and the line break: with
    // start 100 and end 150 it is the 46 characters from 104.
    const size_t end = guide.find("```", start + 3);
    const std::string script = guide.substr(start + 4, end - start - 4);

    const RunResult r = Play(script, "simulated");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.state["mode"], "Classic");
    EXPECT_FALSE(r.state["visible"]["pauseMenu"].get<bool>()) << "stuck behind the ad";
    EXPECT_EQ(r.state["timeScale"], 1.0) << "the game runs on";
    EXPECT_GT(r.state["score"].get<int>(), 0);
}

}  // namespace
