/*
 * Checks how a level text turns into mission numbers and board cells, with strings built in
 * memory. CreateMap::LoadFile cuts a text into lines and GetTypeDataInLine turns one board line
 * into cells, while GetMission, GetMap and GetData take the whole text. Two kinds of trouble are
 * kept apart: a board field that gives no cell is logged and skipped, whereas a broken structure
 * or mission text throws LevelFormatError with its line number. The fixture captures the log, so a
 * test can also require silence.
 */
#include "levels/create_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

// A level text with CR LF line ends, from the mission texts and the board lines as written.
std::string LevelText(const std::string& mission1, const std::string& mission2,
                      const std::vector<std::string>& board) {
    // The two leading blanks are part of the format: the reader skips 13 characters to reach the
    // first mission text, which is just past its opening quote here. With one blank fewer, 12_1
    // would be read as 2_1.
    std::string text =
        "{\r\n  \"misson1\":\"" + mission1 + "\", \"misson2\":\"" + mission2 + "\",\r\n";
    // A board line has to bring its own trailing comma, because the reader drops the two
    // characters before the line feed. "[0, 7, 3]," with its CR becomes "[0, 7, 3]".
    for (const std::string& line : board) text += line + "\r\n";
    return text;
}

const std::string kSample = LevelText("1_500", "13_20", {"[0, 0, 0],", "[0, 7, 3],"});

// The stderr switch is static and outlasts a test, so the destructor turns it on again for the
// tests that run afterwards.
class CreateMapTest : public ::testing::Test {
protected:
    CreateMapTest() { engine::Log::SetStderr(false); }
    ~CreateMapTest() override { engine::Log::SetStderr(true); }

    engine::CapturingLog log;
};

TEST_F(CreateMapTest, ReadsTheSampleLevel) {
    EXPECT_EQ(CreateMap::GetMission(kSample), (std::vector<int>{1, 500, 13, 20}));
    EXPECT_EQ(CreateMap::GetMap(kSample), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 7, 3}}));
    // GetData leaves out the opening brace and strips key and quotes from the mission texts, but
    // keeps the board lines as text.
    EXPECT_EQ(CreateMap::GetData(kSample),
              (std::vector<std::string>{"1_500", "13_20", "[0, 0, 0]", "[0, 7, 3]"}));
    EXPECT_TRUE(log.lines.empty());
}

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// The cut goes by position, not by content: "ab," and CR leave "ab", but "abc" with a bare line
// feed leaves "a". Text after the last line feed never becomes a line.
TEST_F(CreateMapTest, LinesLoseTheirLastTwoCharactersAndTheUnendedTail) {
    const std::vector<LinesCase> cases = {
        {"crlf", "{\r\nab,\r\n", {"", "ab"}},
        {"last line without line feed is lost", "ab,\r\ncd,\r", {"ab"}},
        {"no line feed at all", "ab,\r", {}},
        {"bare line feed eats a real character", "abc\n", {"a"}},
        {"exactly two characters", "}\r\n", {""}},
    };
    for (const LinesCase& c : cases) {
        EXPECT_EQ(CreateMap::LoadFile(c.text), c.lines) << c.name;
    }
}

struct FieldCase {
    std::string line;
    std::vector<int> cells;
    // One warning for each field that gave no cell. An empty line still holds one empty field, so
    // it counts 1.
    int logLines;
};

// A line is split at its commas and the character at index 1 of a field decides: "[0", " 7" and "
// 3]" give 0, 7 and 3, and " 12" gives 1. A skipped field leaves no gap, so in "[5, x, 3]" the 3
// moves into the second column.
TEST_F(CreateMapTest, BoardFieldsGiveTheirSecondCharacterOrALogLine) {
    const std::vector<FieldCase> cases = {
        {"[0, 7, 3]", {0, 7, 3}, 0},
        {" 12", {1}, 0},
        {"[5", {5}, 0},
        {"5", {}, 1},
        {"[5, x, 3]", {5, 3}, 1},
        {"[0,, 1", {0, 1}, 1},
        {"", {}, 1},            // a two-character line:
                                // an empty row
        {"[8, 9]", {8, 9}, 0},  // digits are not compared with the colours
        {"[a, b, c", {}, 3},
    };
    for (const FieldCase& c : cases) {
        // The cases share one captured log, so it is emptied to count this case's lines alone.
        log.Clear();
        EXPECT_EQ(CreateMap::GetTypeDataInLine(c.line), c.cells) << '"' << c.line << '"';
        EXPECT_EQ(static_cast<int>(log.lines.size()), c.logLines) << '"' << c.line << '"';
    }
}

TEST_F(CreateMapTest, BadFieldIsLoggedOnceWithTheField) {
    const std::string text = LevelText("1_5", "0_0", {"[0, 5],", "5,"});
    EXPECT_EQ(CreateMap::GetMap(text), (std::vector<std::vector<int>>{{0, 5}, {}}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines[0].text, "board field \"5\" gives no cell: it has no second character");
}

// "}" and its CR are exactly the two characters that get dropped. What remains is an empty line,
// which adds a row without cells and one warning.
TEST_F(CreateMapTest, ClosingBraceBecomesAnEmptyBoardRow) {
    const std::string text = LevelText("1_5", "0_0", {"[0, 5],", "}"});
    EXPECT_EQ(CreateMap::GetMap(text), (std::vector<std::vector<int>>{{0, 5}, {}}));
    EXPECT_EQ(log.lines.size(), 1u);
}

struct MissionCase {
    std::string mission1;
    std::string mission2;
    std::vector<int> values;
};

TEST_F(CreateMapTest, MissionTextsAreKindUnderscoreNumber) {
    const std::vector<MissionCase> cases = {
        {"17_3", "0_0", {17, 3, 0, 0}},
        {"1_500", "13_20", {1, 500, 13, 20}},
        {"2_-4", "19_0", {2, -4, 19, 0}},  // a negative number reads; the tool refuses it
        {"18_1", "8_2", {18, 1, 8, 2}},    // kinds are not compared with the mission kinds
    };
    // The board is empty here: GetMission needs no board lines.
    for (const MissionCase& c : cases) {
        EXPECT_EQ(CreateMap::GetMission(LevelText(c.mission1, c.mission2, {})), c.values)
            << c.mission1 << ' ' << c.mission2;
    }
}

struct FailureCase {
    const char* name;
    std::string text;
    int line;
    bool boardStillReads;  // only the mission texts are bad
};

TEST_F(CreateMapTest, WholeReadFailsWithTheLineAndLogsNothing) {
    const std::vector<FailureCase> cases = {
        {"empty text", "", 1, false},
        {"one line", "{\r\n", 2, false},
        {"mission line unended", "{\r\n  \"misson1\":\"1_5\", \"misson2\":\"0_0\",", 2, false},
        {"short line", "{\r\n  \"misson1\":\"1_5\", \"misson2\":\"0_0\",\r\n\r\n", 3, false},
        {"empty line", "{\r\n\n", 2, false},
        {"no second mission field", "{\r\n  \"misson1\":\"1_5\"--\r\n", 2, false},
        {"first mission field too short", "{\r\n\"1_5\", \"misson2\":\"0_0\",\r\n", 2, false},
        {"second mission field too short", "{\r\n  \"misson1\":\"1_5\", 0_0,\r\n", 2, false},
        {"no underscore", LevelText("15", "0_0", {}), 2, true},
        {"number with a tail", LevelText("1_5x", "0_0", {}), 2, true},
        {"empty kind", LevelText("_5", "0_0", {}), 2, true},
        {"empty number", LevelText("1_", "0_0", {}), 2, true},
        {"two underscores", LevelText("1_2_3", "0_0", {}), 2, true},
        {"blank before the number", LevelText("1_ 5", "0_0", {}), 2, true},
        {"plus sign", LevelText("1_+5", "0_0", {}), 2, true},
        {"number too large", LevelText("1_99999999999", "0_0", {}), 2, true},
        {"bad second mission", LevelText("1_5", "x_0", {}), 2, true},
    };
    for (const FailureCase& c : cases) {
        // Caught by hand, not with EXPECT_THROW, because the line and the problem text inside the
        // exception are checked too.
        bool failed = false;
        try {
            CreateMap::GetMission(c.text);
        } catch (const LevelFormatError& e) {
            failed = true;
            EXPECT_EQ(e.Line(), c.line) << c.name;
            EXPECT_FALSE(e.Problem().empty()) << c.name;
        }
        EXPECT_TRUE(failed) << c.name;
        // GetMap does not parse the mission numbers, so a text such as 1_5x stops GetMission but
        // not the board.
        if (c.boardStillReads) {
            EXPECT_NO_THROW(CreateMap::GetMap(c.text)) << c.name;
        } else {
            EXPECT_THROW(CreateMap::GetMap(c.text), LevelFormatError) << c.name;
            EXPECT_THROW(CreateMap::GetData(c.text), LevelFormatError) << c.name;
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

// The message quotes just the half that failed, 5x out of 1_5x, and counts missions from 1.
TEST_F(CreateMapTest, ErrorMessageNamesTheLine) {
    try {
        CreateMap::GetMission(LevelText("1_5x", "0_0", {}));
        FAIL() << "read a bad mission";
    } catch (const LevelFormatError& e) {
        EXPECT_STREQ(e.what(),
                     "level text line 2: mission 1 number \"5x\" is not a decimal integer");
    }
}

}  // namespace
