// A level opened straight from the command line: `stackfall --level N` and the level tool's
// `play FILE`, each on a scratch data folder that leaves the player's store alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";
const std::string kTool = STACKFALL_BINARY_DIR "/tools/stackfall-levels";
const fs::path kLevels = STACKFALL_SOURCE_DIR "/assets/levels";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh scratch folder, and every program started through Run sees its home, data
// and temp folders inside it. The outputs a test asks for go directly into the scratch folder,
// beside home and temp, so they do not count as leftovers.
class LevelPlayTest : public ::testing::Test {
protected:
    // The player's folders and the temp folder point into the test's own, to see what is left.
    ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
        // The temp folder has to exist before the child starts, since TMPDIR must name a usable
        // directory. Home is left uncreated on purpose: if it exists afterwards, the run made it.
        // A repeated call is harmless, so one test can run several programs.
        fs::create_directories(temp);
        return testing_support::RunProgram(
            program, args, dir.Path(),
            {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "share").string(),
             "TMPDIR=" + temp.string()});
    }
    // Only meaningful after a run given --state-out with this same path.
    engine::JsonValue State() { return engine::ParseJson(ReadFile(dir.File("state.json"))); }
    // Call it after Run: fs::is_empty throws while temp does not exist.
    bool NothingLeft() { return !fs::exists(home) && fs::is_empty(temp); }

    // Declared before home and temp because their initialisers use it, and members are initialised
    // in declaration order.
    testing_support::TempDir dir;
    fs::path home = dir.Path() / "home";
    fs::path temp = dir.Path() / "tmp";
};

TEST_F(LevelPlayTest, GameOpensAShippedLevelAtOnceOnAScratchFolder) {
    const ProgramRun run = Run(kGame, {"--headless", "--level", "7", "--seconds", "2",
                                       "--state-out", dir.File("state.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const engine::JsonValue state = State();
    EXPECT_EQ(state["mode"], "Level");
    // The option counts from 1 and the snapshot's index from 0, so level 7 is index 6, while the
    // label still reads 7.
    EXPECT_EQ(state["levelIndex"], 6);
    EXPECT_TRUE(state["visible"]["playField"].get<bool>());
    EXPECT_FALSE(state["visible"]["levelList"].get<bool>());
    EXPECT_EQ(state["texts"]["level"], "7");
    EXPECT_TRUE(NothingLeft()) << "the run left a store behind";
}

TEST_F(LevelPlayTest, GameRefusesALevelItHasNotOrAFolderOfThePlayers) {
    // Two numbers outside the level range, then a valid level refused because it comes with a data
    // folder.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--level", "0"}, {"--level", "99"}, {"--level", "2", "--data-dir", dir.File("d")}}) {
        std::vector<std::string> all = {"--headless"};
        all.insert(all.end(), args.begin(), args.end());
        const ProgramRun run = Run(kGame, all);
        EXPECT_EQ(run.exitCode, 2) << args[1];
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(NothingLeft()) << args[1];
    }
    EXPECT_NE(Run(kGame, {"--headless", "--level", "99"})
                  .err.find("there is no level 99: the game has levels 1 to"),
              std::string::npos);
}

TEST_F(LevelPlayTest, ToolPlaysALevelFileAsTheGameWould) {
    // The board of a shipped level, under a name and number of the author's own.
    const std::string text = ReadFile(kLevels / "12-grey-wall.txt");
    const std::string file = dir.File("90-my-new-level.txt");
    std::ofstream(file, std::ios::binary) << text;
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete before the tool reads them.
    std::ofstream(dir.File("script.txt")) << "0.5 press down\n1.5 release down\n";
    const ProgramRun run =
        Run(kTool, {"play", file, "--headless", "--seed", "4", "--script", dir.File("script.txt"),
                    "--state-out", dir.File("state.json"), "--screenshot", dir.File("end.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const engine::JsonValue state = State();
    EXPECT_EQ(state["mode"], "Level");
    // The file is played as the only entry that matters here: index 0, whatever the 90 in its name
    // says.
    EXPECT_EQ(state["levelIndex"], 0);
    EXPECT_EQ(state["missions"][0][0], 19) << "not the file's missions";
    // The file's floor row, as the snapshot writes it.
    const std::string floor = state["board"][18].get<std::string>();
    // Reads the digits after the last '[' and turns each 0 into a dot, so [0,2,2] gives ".22".
    // This relies on the floor being the last array in the file and on one-digit cells.
    const std::string fileFloor = [&] {
        const std::size_t last = text.rfind('[');
        std::string row;
        for (char c : text.substr(last)) {
            if (c >= '0' && c <= '9') row += c == '0' ? '.' : c;
        }
        return row;
    }();
    EXPECT_EQ(floor, fileFloor);
    EXPECT_GT(fs::file_size(dir.File("end.png")), 0u);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(LevelPlayTest, ToolDoesNotPlayALevelThatCheckRefuses) {
    const std::string file = dir.File("01-short.txt");
    // The text breaks off inside the object, before any closing brace.
    std::ofstream(file, std::ios::binary) << "{\r\n  \"misson1\":\"2_1\", \"misson2\":\"0_0\",\r\n";
    const ProgramRun run = Run(kTool, {"play", file, "--headless"});
    EXPECT_EQ(run.exitCode, 1);
    // The message must name the offending file, followed by a colon.
    EXPECT_NE(run.err.find(file + ":"), std::string::npos) << run.err;
    EXPECT_TRUE(NothingLeft());
}

}  // namespace
