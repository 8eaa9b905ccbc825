// The script parser refuses a bad line with a message naming it, and returns nothing.

#include "app/runs/script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BadScript {
    const char* name;
    // A std::string rather than a C string, because one case holds a NUL byte in the middle.
    std::string text;
    std::string message;
};

TEST(ScriptTest, ABadLineIsAnErrorNamingItsLineAndWhy) {
    // Messages are compared whole, so any change of wording in the parser shows up here. Line
    // numbers count from 1 and include comments and blank lines: in "# comment\n\n3" the bad line
    // is number 3. The case with the NUL passes its length, 12 bytes, since a string built from
    // the bare literal would end at the NUL.
    const BadScript cases[] = {
        {"time is a word", "1 rotate\nsoon hold\n",
         "script line 2: the time is not a number of seconds: \"soon hold\""},
        {"time with trailing letters", "1.5s hold",
         "script line 1: the time is not a number of seconds: \"1.5s hold\""},
        {"negative time", "-1 hold",
         "script line 1: the time is not a number of seconds: \"-1 hold\""},
        {"infinite time", "inf hold",
         "script line 1: the time is not a number of seconds: \"inf hold\""},
        {"time goes backwards", "2 hold\n1 rotate",
         "script line 2: the time goes backwards: \"1 rotate\""},
        {"no action", "# comment\n\n3", "script line 3: no action: \"3\""},
        {"unknown action", "0 jump", "script line 1: unknown action 'jump': \"0 jump\""},
        {"press without a control", "0 press",
         "script line 1: press and release take left, right or down: \"0 press\""},
        {"release of a plain control", "0 release rotate",
         "script line 1: press and release take left, right or down: \"0 release rotate\""},
        {"unknown mode", "0 mode easy",
         "script line 1: mode takes classic, hard, level or daily: \"0 mode easy\""},
        {"level zero", "0 level 0",
         "script line 1: level takes a level number counting from 1: \"0 level 0\""},
        {"level with letters", "0 level 2b",
         "script line 1: level takes a level number counting from 1: \"0 level 2b\""},
        {"level without a number", "0 level",
         "script line 1: level takes a level number: \"0 level\""},
        {"plain action with an argument", "0 hold twice",
         "script line 1: hold takes no argument: \"0 hold twice\""},
        {"CR LF line ends are not part of the message", "0 rotate\r\n1 jump\r\n",
         "script line 2: unknown action 'jump': \"1 jump\""},
        // A NUL ended the message there, and a lone CR rewound the terminal's line.
        {"control bytes are written out", std::string("0 rota\0te\r1\n", 12),
         "script line 1: unknown action 'rota\\x00te\\x0d1': \"0 rota\\x00te\\x0d1\""},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseScript(c.text);
            // Reached only when the parser accepted the text. It does not stop the loop, so one
            // run reports each case that fails, under the name given to the trace.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ScriptTest, CommentsBlankLinesAndTabsAreSkipped) {
    const auto actions = ParseScript("# seed 1\n\n0.5\tpress  left\n  \n1 level 12\n1 quit");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].action, "press");
    EXPECT_EQ(actions[0].arg, "left");
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[1].arg, "12");
    EXPECT_EQ(actions[2].seconds, 1);
    // A byte order mark, as some editors write one, is no part of the first line's time.
    const auto marked = ParseScript(
        "\xEF\xBB\xBF"
        "0.5 rotate\n");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].seconds, 0.5);
}

}  // namespace
