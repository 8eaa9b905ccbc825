// The level tool as the build and the authors use it: the built binary, real files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/types/enums.h"
#include "levels/level_assets.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// The directory macros are string literals that the compiler joins to the rest of the path, so the
// tool has to be built in that tree before these tests run.
const std::string kTool = STACKFALL_BINARY_DIR "/tools/stackfall-levels";
const fs::path kLevelFolder = STACKFALL_SOURCE_DIR "/assets/levels";

// The sample board of three columns and two rows.
const std::string kSample =
    "{\r\n  \"misson1\":\"1_500\", \"misson2\":\"13_20\",\r\n[0, 0, 0],\r\n[0, 7, 3],\r\n";

// Binary mode keeps each CR LF as it is, which the exact comparisons rely on. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Directory order is unspecified, so the paths are sorted. That makes the first two entries fixed
// samples for the import tests and lets the built data be compared entry by entry.
std::vector<std::string> ShippedLevels() {
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(kLevelFolder)) {
        if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// What one run of the tool left behind: its exit code and the full text of its two output streams,
// kept apart because the tests check which stream a message went to.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test gets its own directory. Write puts input files there and Tool runs the binary with its
// output sent to files named `out` and `err` in the same place, so a test must not use those two
// names for its own input.
class LevelToolTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned and the tool can open it.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return dir.File(name);
    }

    // `shell` runs first in the same shell (a limit for the tool, say).
    ToolRun Tool(const std::vector<std::string>& args, const std::string& shell = "") {
        // Single quotes carry spaces and control bytes through the shell unchanged, so an argument
        // must not contain a single quote itself.
        std::string command = shell + "'" + kTool + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " >'" + dir.File("out") + "' 2>'" + dir.File("err") + "'";
        const int status = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status, not an exit code. A shell that did not exit normally
        // gives -1, which matches no code the tests expect.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(dir.File("out"));
        run.err = ReadFile(dir.File("err"));
        return run;
    }

    testing_support::TempDir dir;
};

// The mission pairs come out as one flat list of kind and count: 1_500 and 13_20 give 1, 500, 13,
// 20. The map keeps the order of the lines in the file.
TEST_F(LevelToolTest, ReadPrintsMissionsAndMapOnOneLine) {
    const ToolRun run = Tool({"read", Write("sample.txt", kSample)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, R"({"missions":[1,500,13,20],"map":[[0,0,0],[0,7,3]]})"
                       "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(LevelToolTest, ReadLogsBadFieldsAndFailsOnAWholeReadFailure) {
    std::string text = kSample;
    // Only the 7 is replaced, so the second row holds the field " x" with its leading space. The
    // reader drops that cell and the row shrinks from three cells to two, yet the run still
    // succeeds.
    text.replace(text.find("7,"), 1, "x");
    ToolRun run = Tool({"read", Write("field.txt", text)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, R"({"missions":[1,500,13,20],"map":[[0,0,0],[0,3]]})"
                       "\n");
    EXPECT_NE(run.err.find("board field \" x\" gives no cell"), std::string::npos) << run.err;

    const std::string bad =
        Write("bad.txt", "{\r\n  \"misson1\":\"1_5x\", \"misson2\":\"0_0\",\r\n");
    run = Tool({"read", bad});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, bad + ":2: mission 1 number \"5x\" is not a decimal integer\n");
}

// Exit code 2 means the tool could not start on the work, through wrong arguments or an unreadable
// file. Code 1, in the other tests, means that it read the content and refused it.
TEST_F(LevelToolTest, BadUsageAndUnreadableFilesExitTwo) {
    EXPECT_EQ(Tool({}).exitCode, 2);
    EXPECT_EQ(Tool({"read"}).exitCode, 2);
    EXPECT_EQ(Tool({"import", dir.File("x.txt")}).exitCode, 2);  // no --out
    const ToolRun run = Tool({"read", dir.File("missing.txt")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot read " + dir.File("missing.txt")), std::string::npos);
}

TEST_F(LevelToolTest, CheckSaysWhatABareLineFeedFileDoes) {
    std::string bareFeeds = kSample;
    // Each pass finds the next CR and erases that one character, until find returns npos. The line
    // feeds stay, so the file keeps its four lines.
    for (std::size_t at; (at = bareFeeds.find('\r')) != std::string::npos;) bareFeeds.erase(at, 1);
    const std::string path = Write("01-bare.txt", bareFeeds);
    const ToolRun run = Tool({"check", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.out.find(path + ":1: the line ends in a bare LF, not CR LF: the reader drops the last "
                            "two characters of every line, so it reads this line wrongly"),
        std::string::npos)
        << run.out;
}

TEST_F(LevelToolTest, EveryMessageWritesOutTheControlBytesItQuotes) {
    // An ESC from a damaged file reached the terminal as the start of a command.
    std::string text = kSample;
    // The nine characters of the second board row are replaced by a row whose middle field is ESC
    // followed by [2J. The hex escape in the literal ends at the bracket, which is not a hex
    // digit.
    text.replace(text.find("[0, 7, 3]"), 9, "[0, \x1b[2J, 3]");
    const std::string path = Write("01-escape.txt", text);
    for (const char* command : {"check", "show", "read"}) {
        const ToolRun run = Tool({command, path});
        const std::string said = run.out + run.err;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << command;
        // read logs the field as the reader does, without the file and line that check adds.
        EXPECT_NE(said.find("board field \" \\x1b[2J\" gives no cell"), std::string::npos) << said;
    }
    // The damaged row is the fourth line of the sample, after the brace, the missions and the
    // first row, and check has to say so.
    EXPECT_NE(Tool({"check", path}).out.find(path + ":4: board field \" \\x1b[2J\""),
              std::string::npos);
}

// A file's name is outside text as much as its lines: play, and every error message, once
// printed it as it stood.
TEST_F(LevelToolTest, EveryCommandWritesOutTheControlBytesOfAFileName) {
    // The content is a shipped level, so the file's name is the only unusual thing about it and
    // the only source of an ESC in the output.
    const std::string path = Write("01-\x1b[2J.txt", ReadFile(ShippedLevels().front()));
    const std::string missing = dir.File("02-\x1b[2J.txt");
    // `namesIt` marks the commands whose output must mention the file, with the ESC written as the
    // four characters \x1b. For play it is enough that no raw ESC appears.
    const struct {
        std::vector<std::string> args;
        bool namesIt;
    } cases[] = {
        {{"check", path}, true},
        {{"show", path}, true},
        {{"read", missing}, true},
        {{"check", missing}, true},
        {{"play", "--headless", "--seconds", "0.1", path}, false},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.args);
        const std::string said = run.out + run.err;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << c.args[0] << ": " << said;
        if (c.namesIt) {
            EXPECT_NE(said.find("\\x1b[2J"), std::string::npos) << said;
        }
    }
}

TEST_F(LevelToolTest, CheckReportsAShortBoardPerLine) {
    const std::string path = Write("01-small.txt", kSample);
    const ToolRun run = Tool({"check", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, path + ":3: the board line gives 3 cells, a row has 11\n" + path +
                           ":4: the board line gives 3 cells, a row has 11\n" + path +
                           ":5: the board has 2 line(s), a level needs 19\n");
    EXPECT_EQ(run.err, "");  // the reader's log lines come back as problems, not twice
}

// The level name comes from the words of the file name: 03-open-sky.txt becomes "Open Sky",
// without its number. The numbers 03 and 10 also show that a gap between levels is accepted.
TEST_F(LevelToolTest, ImportWritesTheLevelsNamedByTheirFiles) {
    const std::vector<std::string> shipped = ShippedLevels();
    ASSERT_GE(shipped.size(), 2u);
    const std::string first = Write("03-open-sky.txt", ReadFile(shipped[0]));
    const std::string second = Write("10-the-end.txt", ReadFile(shipped[1]));
    const ToolRun run = Tool({"import", "--out", dir.File("levels.json"), first, second});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<LevelInfo> levels = LoadLevelAssets(dir.File("levels.json"));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].levelName, "Open Sky");
    EXPECT_EQ(levels[1].levelName, "The End");
    // Comparing the JSON forms checks the rest of the level as well as its name: what went through
    // the tool and the loader must equal what the reader makes of the text directly.
    EXPECT_TRUE(engine::ToJson(levels[1]) ==
                engine::ToJson(LevelFromText("The End", ReadFile(shipped[1]))));
}

// --out is where the build or an author wants the data: a link there is kept and the file it
// names is written; what is not a regular file is refused; a failed write leaves nothing new.
TEST_F(LevelToolTest, ImportOutWritesThroughALinkAndRefusesWhatIsNotAFile) {
    const std::string level = Write("01-good.txt", ReadFile(ShippedLevels()[0]));
    fs::create_directory(dir.Path() / "data");
    const fs::path real = dir.Path() / "data/levels.json";
    // The target does not exist yet, so the link dangles at first, and the import has to create
    // the file behind it rather than replace the link.
    fs::create_symlink(real, dir.Path() / "link");
    ASSERT_EQ(Tool({"import", "--out", dir.File("link"), level}).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link"));
    ASSERT_EQ(LoadLevelAssets(real).size(), 1u);
    // These bytes are kept to prove later that a failed write left the old data untouched.
    const std::string written = ReadFile(real);

    // Opening a fifo for writing normally waits for a reader, and there is none here, so the tool
    // has to find out what the target is before it opens it.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // A link to a device separates the two rules: the link itself would be followed, but what it
    // names is not a regular file, so the import is refused.
    fs::create_symlink("/dev/null", dir.Path() / "device");
    fs::create_directory(dir.Path() / "folder");
    for (const char* target : {"fifo", "device", "folder"}) {
        const ToolRun run = Tool({"import", "--out", dir.File(target), level});
        EXPECT_EQ(run.exitCode, 2) << target;
        EXPECT_NE(run.err.find("cannot write level data " + dir.File(target)), std::string::npos)
            << run.err;
    }
    // Each refused target must still be what it was: not replaced by a regular file, and the
    // folder without a new file in it.
    EXPECT_TRUE(fs::is_fifo(dir.Path() / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "device"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));

    // A file size limit fails the write as a full disk does: the old data stays, no temporary.
    const std::string other = Write("02-other.txt", ReadFile(ShippedLevels()[1]));
    // The limit applies to every file the tool writes, and the level data does not fit in it.
    // Ignoring XFSZ is inherited by the tool, so the write returns the error "File too large"
    // instead of the signal ending the process.
    const ToolRun full =
        Tool({"import", "--out", dir.File("link"), other}, "ulimit -f 1; trap '' XFSZ; ");
    EXPECT_EQ(full.exitCode, 2) << full.err;
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
    EXPECT_EQ(ReadFile(real), written);
    // The listing is taken beside the link's real target, where a temporary file left by the
    // failed write would show up as a second name.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "data")) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"levels.json"});
}

// Check refuses whatever import refuses, so a set of levels that passes check builds.
TEST_F(LevelToolTest, ImportRefusesAndWritesNothingAndCheckRefusesTheSame) {
    const std::string level = ReadFile(ShippedLevels()[0]);
    const std::string good = Write("01-good.txt", level);
    const std::string small = Write("02-small.txt", kSample);
    const std::string unnamed = Write("good.txt", level);
    // This has the same number as 01-good.txt but another name, and it sorts before it, so import
    // and check both meet 01-good.txt second and blame the same file.
    const std::string twice = Write("01-again.txt", level);
    // The number and the dash are there but no words follow, so no level name can be made from it.
    const std::string noWords = Write("03-.txt", level);
    const std::string out = dir.File("levels.json");
    struct Case {
        std::vector<std::string> levels;
        std::string says;
        bool checkToo;  // check takes files in name order, so an order given wrongly is import's
    };
    // Each case holds the files in the order given to import and the text its error must contain.
    // In the last one 02 comes before 01, which import reports; check sorts the names first and
    // never sees that order.
    const std::vector<Case> cases = {
        {{good, small}, small + ":3: the board line gives 3 cells", true},
        {{good, unnamed}, unnamed + ": a level file is named NN-words.txt", true},
        {{good, noWords}, noWords + ": a level file is named NN-words.txt", true},
        {{twice, good}, good + ": level number 01 after 01", true},
        {{small, good}, good + ": level number 01 after 02", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", "--out", out};
        args.insert(args.end(), c.levels.begin(), c.levels.end());
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // All cases share one output path, so a file written by a refused import would be noticed
        // here at once.
        EXPECT_FALSE(fs::exists(out)) << c.says;
        if (!c.checkToo) continue;
        args = {"check"};
        args.insert(args.end(), c.levels.begin(), c.levels.end());
        const ToolRun checked = Tool(args);
        EXPECT_EQ(checked.exitCode, 1) << c.says;
        EXPECT_NE(checked.out.find(c.says), std::string::npos) << checked.out;
    }
}

TEST_F(LevelToolTest, ShippedLevelsPassCheckAndUseEveryMissionKind) {
    const std::vector<std::string> shipped = ShippedLevels();
    // An empty or nearly empty folder would make the check below pass without proving much, so a
    // minimum number of levels is required first.
    EXPECT_GE(shipped.size(), 40u);
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), shipped.begin(), shipped.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");

    std::set<int> kinds;
    for (const std::string& path : shipped) {
        // The first argument is only the name the level gets, and nothing here looks at it, so the
        // path serves.
        const LevelInfo level = LevelFromText(path, ReadFile(path));
        kinds.insert(static_cast<int>(level.misson1.type));
        kinds.insert(static_cast<int>(level.misson2.type));
    }
    // Numbers in the range that are no mission kind are skipped. Each remaining kind must occur as
    // the first or second mission of at least one shipped level.
    for (int kind = 1; kind <= 19; ++kind) {
        if (!IsMissonType(kind)) continue;
        EXPECT_TRUE(kinds.count(kind)) << "no level has mission kind " << kind;
    }
}

// A clean level: a few cells on the floor, one Grey; Grey 1 and Line 3.
std::string CleanLevel(const std::string& missions = R"(  "misson1":"19_1", "misson2":"2_3",)") {
    // The rows are written top first: 17 empty ones, then two with cells, which makes the 19 rows
    // of 11 cells that check asks for. The last row written is the floor, row 0.
    std::string text = "{\r\n" + missions + "\r\n";
    for (int j = 0; j < 17; ++j) text += "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],\r\n";
    text += "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4],\r\n";
    text += "[9, 1, 2, 3, 0, 0, 5, 6, 7, 0, 4],\r\n";
    return text;
}

TEST_F(LevelToolTest, ShowPrintsTheBoardTopRowFirstWithItsMissions) {
    const ToolRun run = Tool({"show", Write("04-grey-floor.txt", CleanLevel())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 24u) << run.out;
    EXPECT_EQ(lines[0], "Grey Floor");
    EXPECT_EQ(lines[1], "missions: Grey 1 + Line 3");
    EXPECT_EQ(lines[3], "18 |...........|");
    EXPECT_EQ(lines[20], " 1 |..........4|");
    EXPECT_EQ(lines[21], " 0 |9123..567.4|");
}

// The game's goal labels say purple; the tool says it as they do.
TEST_F(LevelToolTest, ToolNamesPurpleAsTheGameDoes) {
    const ToolRun run = Tool(
        {"show", Write("05-purple.txt", CleanLevel(R"(  "misson1":"15_2", "misson2":"0_0",)"))});
    // The colour has to be named in two places, as a mission and beside cell number 5, and the
    // other spelling must appear in neither.
    EXPECT_NE(run.out.find("missions: Purple 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("5 Purple"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Pupple"), std::string::npos) << run.out;
}

TEST_F(LevelToolTest, ShowStillShowsWhatCheckRefusesAndSolveDoesNotPlayIt) {
    const std::string small = Write("01-small.txt", kSample);
    ToolRun run = Tool({"show", small});
    EXPECT_EQ(run.exitCode, 1);
    // Finding the text at position 0 with rfind(…, 0) is a test for how the output starts.
    EXPECT_EQ(run.out.rfind("Small\nmissions: Score 500 + Green 20\n", 0), 0u) << run.out;
    // Rows are numbered from 18 downwards even when the board is short, so the two rows of the
    // sample appear as 18 and 17, and an empty cell prints as a dot.
    EXPECT_NE(run.out.find("18 |...|\n17 |.73|\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(small + ":3: the board line gives 3 cells"), std::string::npos)
        << run.err;

    run = Tool({"solve", small});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.find("01-small"), std::string::npos) << "a refused level was played";
    EXPECT_NE(run.err.find(small + ":3: the board line gives 3 cells"), std::string::npos)
        << run.err;

    EXPECT_EQ(
        Tool({"show", Write("02-bad.txt", "{\r\n  \"misson1\":\"1_5x\", \"misson2\":\"0_0\",\r\n")})
            .exitCode,
        1);
    // The refused level alone would give exit code 1. The 2 shows that a game count of zero is
    // treated as wrong usage ahead of that.
    EXPECT_EQ(Tool({"solve", small, "--games", "0"}).exitCode, 2);
}

TEST_F(LevelToolTest, SolvePrintsALineOfResultsPerLevelAndNoProgressBarOffATerminal) {
    const std::string first = Write("01-grey-floor.txt", CleanLevel());
    const std::string second =
        Write("02-one-row.txt", CleanLevel(R"(  "misson1":"2_1", "misson2":"0_0",)"));
    // With two games the win rate can only be 0, 50 or 100 percent, so the 100% expected below
    // means that the bot won both from this seed.
    const ToolRun run = Tool({"solve", first, second, "--games", "2", "--seed", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // One heading line and one line per level, in the order the files were given.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_NE(lines[0].find("win rate"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("01-grey-floor.txt", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("Grey 1 + Line 3"), std::string::npos);
    EXPECT_NE(lines[1].find("100%"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("02-one-row.txt", 0), 0u) << lines[2];
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "a progress bar was drawn into a file";
}

TEST_F(LevelToolTest, SolveMarkdownIsTheReadmeTable) {
    const ToolRun run = Tool(
        {"solve", Write("02-one-row.txt", CleanLevel(R"(  "misson1":"2_1", "misson2":"0_0",)")),
         "--games", "1", "--markdown"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The 2 in the first column comes from the file name, since this is the only level given. The
    // text stops before the median, whose value the test leaves open apart from the end of its
    // cell.
    const std::string header =
        "| # | level | missions | bot win rate | median pieces |\n|---|---|---|---|---|\n"
        "| 2 | One Row | Line 1 | 100% | ";
    EXPECT_EQ(run.out.substr(0, header.size()), header);
    EXPECT_TRUE(run.out.ends_with(" |\n")) << run.out;
}

// This reads the data the build made, not a fresh import, so a level file added without rebuilding
// shows up as a difference in size.
TEST_F(LevelToolTest, BuiltLevelDataHoldsTheShippedLevelsInOrder) {
    const std::vector<LevelInfo> levels =
        LoadLevelAssets(STACKFALL_BINARY_DIR "/assets/levels.json");
    const std::vector<std::string> shipped = ShippedLevels();
    ASSERT_EQ(levels.size(), shipped.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].levelName, ParseLevelFileName(shipped[i])->levelName);
    }
    EXPECT_EQ(levels.front().levelName, "First Steps");
}

// Someone with only the installed game can check levels: the tool is installed beside it.
TEST_F(LevelToolTest, InstallPutsTheToolBesideTheGame) {
    const fs::path prefix = dir.Path() / "prefix";
    // The install step copies from the build tree into a prefix inside the test's directory, so
    // nothing reaches the system's own folders. Its output goes to a log that is printed only if
    // the step fails.
    const std::string install = "'" STACKFALL_CMAKE_COMMAND "' --install '" STACKFALL_BINARY_DIR
                                "' --prefix '" +
                                prefix.string() + "' >'" + dir.File("install.log") + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir.File("install.log"));
    EXPECT_TRUE(fs::exists(prefix / "bin/stackfall"));
    ASSERT_TRUE(fs::exists(prefix / "bin/stackfall-levels"));
    EXPECT_TRUE(fs::exists(prefix / "share/stackfall/levels.json"));
    const std::string level = Write("01-installed.txt", ReadFile(ShippedLevels()[0]));
    // The installed binary is run here instead of kTool, which proves that it still starts and
    // works from its new place.
    const std::string command = "'" + (prefix / "bin/stackfall-levels").string() + "' check '" +
                                level + "' >'" + dir.File("out") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.File("out"));
}

}  // namespace
