#include "levels/level_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

// The lines of a clean level without their CR LF: line 0 "{", the mission line, 19 board
// lines; the two bottom rows hold a few cells, one of them Grey.
std::vector<std::string> CleanLines() {
    std::vector<std::string> lines = {"{", R"(  "misson1":"19_1", "misson2":"2_3",)"};
    for (int j = 0; j < 17; ++j) lines.push_back("[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],");
    lines.push_back("[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4],");
    // The zeros in columns 4, 5 and 9 keep this row from being full, which would be a problem in
    // itself. Its single 9 is the one Grey cell that mission 19_1 asks for.
    lines.push_back("[9, 1, 2, 3, 0, 0, 5, 6, 7, 0, 4],");
    return lines;
}

// The end goes after the last line too. Passing another end, such as a bare line feed, spoils the
// whole text at once.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The edit works on a new copy, so no case sees the changes of another.
std::string WithLines(const std::function<void(std::vector<std::string>&)>& edit) {
    std::vector<std::string> lines = CleanLines();
    edit(lines);
    return Join(lines);
}

std::string WithMissions(const std::string& mission1, const std::string& mission2) {
    return WithLines([&](std::vector<std::string>& l) {
        // The blanks must stay as they are: the reader finds the mission texts by position, as the
        // misaligned case shows.
        l[1] = "  \"misson1\":\"" + mission1 + "\", \"misson2\":\"" + mission2 + "\",";
    });
}

std::string WithBoardLine(int index, const std::string& line) {
    return WithLines(
        [&](std::vector<std::string>& l) { l[2 + static_cast<size_t>(index)] = line; });
}

// Silences the log on stderr during a test. The switch is static, so the destructor has to turn it
// on again for later tests.
class LevelCheckTest : public ::testing::Test {
protected:
    LevelCheckTest() { engine::Log::SetStderr(false); }
    ~LevelCheckTest() override { engine::Log::SetStderr(true); }
};

TEST_F(LevelCheckTest, CleanLevelHasNoProblems) {
    EXPECT_EQ(CheckLevelText(Join(CleanLines())), std::vector<LevelTextProblem>{});
}

struct ProblemCase {
    const char* name;
    std::string text;
    int line;
    std::string says;  // found within the message
};

TEST_F(LevelCheckTest, EachProblemIsReportedOnItsLine) {
    const std::string row = "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],";
    // The unspoiled text has 21 lines, so an added line is reported as 22, while a missing row is
    // reported as 21, where it would have stood. Grey goals are added up over both missions: 19_1
    // twice asks for 2 cells where the board holds 1.
    const std::vector<ProblemCase> cases = {
        {"bare LF", Join(CleanLines(), "\n"), 1,
         "bare LF, not CR LF: the reader drops the last two characters of every line"},
        {"last line without line end", Join(CleanLines()) + "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],",
         22, "no line end"},
        {"unended last board line", Join(CleanLines()).substr(0, Join(CleanLines()).size() - 2), 21,
         "no line end"},
        {"18 board lines", WithLines([](auto& l) { l.pop_back(); }), 21,
         "the board has 18 line(s), a level needs 19"},
        {"closing brace", Join(CleanLines()) + "}\r\n", 22, "not even a closing brace"},
        {"short row", WithBoardLine(5, "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0],"), 8,
         "gives 10 cells, a row has 11"},
        {"unreadable field", WithBoardLine(5, "[0, 0, 0, 0, 0, x, 0, 0, 0, 0, 0],"), 8,
         "board field \" x\" gives no cell"},
        {"two digits", WithBoardLine(5, "[0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0],"), 8,
         "read as its second character only, giving 1"},
        {"no comma before the line end", WithBoardLine(5, row.substr(0, row.size() - 1) + " "), 8,
         "drops the character before the CR"},
        {"colour 8", WithBoardLine(5, "[0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0],"), 8,
         "column 7 is 8, which names no colour"},
        {"cell in the top row", WithBoardLine(0, "[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],"), 3,
         "first landing would lose"},
        {"cell in the spawn area", WithBoardLine(2, "[1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0],"), 5,
         "column 6 is in the spawn area"},
        {"full row", WithBoardLine(18, "[9, 1, 2, 3, 4, 4, 5, 6, 7, 9, 4],"), 21, "already full"},
        {"mission 1 None", WithMissions("0_0", "2_3"), 2, "mission 1 is None"},
        {"mission number 0", WithMissions("2_0", "0_0"), 2, "mission 1 number 0 is not positive"},
        {"None mission 2 with a number", WithMissions("2_3", "0_4"), 2, "write 0_0"},
        {"no such kind", WithMissions("18_1", "0_0"), 2, "mission 1 kind 18 names no mission"},
        {"Grey goal above the Grey cells", WithMissions("19_1", "19_1"), 2,
         "asks for 2 cells but the board holds 1 Grey cells"},
        {"Grey goal counting a Grey cell the first piece replaces", WithLines([](auto& l) {
             l[1] = R"(  "misson1":"19_2", "misson2":"0_0",)";
             l[2 + 2] = "[0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0],";
         }),
         2, "only 1 of the board's 2 Grey cells can ever be cleared"},
        {"Score goal met by the first landing", WithMissions("1_8", "2_3"), 2,
         "mission 1 asks for a Score of 8: the first piece that lands scores 8"},
        {"mission field misaligned",  // reads as Line 1, not Blue2 1
         WithLines([](auto& l) { l[1] = R"( "misson1":"12_1", "misson2":"0_0",)"; }), 2,
         "the reader skips 13 characters"},
        {"whole read fails", WithMissions("2_x", "0_0"), 2, "number \"x\" is not a decimal"},
        // Said as what is wrong with it, not as "not a decimal integer".
        {"number beyond an int", WithMissions("2_99999999999", "0_0"), 2,
         "mission 1 number \"99999999999\" is beyond the reader's range of -2147483648 to "
         "2147483647"},
        {"kind beyond an int", WithMissions("2_3", "-99999999999_1"), 2,
         "mission 2 kind \"-99999999999\" is beyond the reader's range"},
        // Lines ending CR CR LF: the character before the CR was printed as nothing.
        {"line end written twice", Join(CleanLines(), "\r\r\n"), 2,
         "drops the character before the CR, here a CR"},
    };
    for (const ProblemCase& c : cases) {
        const std::vector<LevelTextProblem> problems = CheckLevelText(c.text);
        bool found = false;
        // Line and words have to match in the same problem; further problems are allowed.
        for (const LevelTextProblem& p : problems) {
            if (p.line == c.line && p.message.find(c.says) != std::string::npos) found = true;
        }
        // On failure this prints the number of problems but only the first message, and guards
        // against an empty list.
        EXPECT_TRUE(found) << c.name << ": no problem on line " << c.line << " saying \"" << c.says
                           << "\"; got " << problems.size()
                           << (problems.empty() ? "" : ": " + problems[0].message);
    }
}

// All 21 lines end in a bare line feed here, yet a single problem speaks for them all, so that it
// does not bury the others.
TEST_F(LevelCheckTest, BareLineFeedsAreOneProblemNotOnePerLine) {
    const std::vector<LevelTextProblem> problems = CheckLevelText(Join(CleanLines(), "\n"));
    int lineEndProblems = 0;
    for (const LevelTextProblem& p : problems) {
        if (p.message.find("bare LF") != std::string::npos) ++lineEndProblems;
    }
    EXPECT_EQ(lineEndProblems, 1);
}

}  // namespace
