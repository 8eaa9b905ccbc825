/*
 * Runs the log, warning and assertion helpers of Common through tables of cases. Each case holds a
 * call and what it should leave behind, either lines in the fixture's captured log or an
 * AssertionFailure with its message. The last test covers a format whose placeholders the
 * arguments cannot fill.
 */
#include "events/common.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/runtime_fixture.h"

namespace Observer {
namespace {

using engine::LogLevel;
using engine::LogLine;
using Lines = std::vector<LogLine>;

class CommonTest : public testing_support::RuntimeTest {};

TEST_F(CommonTest, LogAndWarningWriteExactlyTheirTextOnlyWhenDue) {
    engine::SceneObject* board = Create("board");
    struct Case {
        const char* what;
        std::function<void()> call;
        Lines expected;
    };
    // Placeholders count from zero and may repeat: "{1} after {0}, {0}" with "a" and 2 gives "2
    // after a, a". A text passed without arguments is not treated as a format. The context object
    // leaves no trace in the expected line.
    const Case cases[] = {
        {"log of a value", [] { Common::Log(42); }, {{LogLevel::Info, "42"}}},
        {"log of a text keeps its braces",
         [] { Common::Log("{0} stays"); },
         {{LogLevel::Info, "{0} stays"}}},
        {"log with numbered placeholders",
         [] { Common::Log("{1} after {0}, {0}", "a", 2); },
         {{LogLevel::Info, "2 after a, a"}}},
        {"warning tied to an object",
         [&] { Common::LogWarning("cell lost", board); },
         {{LogLevel::Warning, "cell lost"}}},
        {"formatted warning tied to a component's object",
         [&] { Common::LogWarning(board->AddComponent<engine::Image>(), "{0} rows", 3); },
         {{LogLevel::Warning, "3 rows"}}},
        {"held warning", [] { Common::Warning(true, "no"); }, {}},
        {"failed warning",
         [] { Common::Warning(false, "no sprite"); },
         {{LogLevel::Warning, "no sprite"}}},
        {"held warning with context", [&] { Common::Warning(true, "no", board); }, {}},
        {"failed warning with context",
         [&] { Common::Warning(false, "no sprite", board); },
         {{LogLevel::Warning, "no sprite"}}},
        // A format that cannot be filled proves it is never formatted when the check holds.
        {"held formatted warning", [&] { Common::Warning(true, board, "{5}", 1); }, {}},
        {"failed formatted warning",
         [&] { Common::Warning(false, board, "{0}/{1}", 1, 2); },
         {{LogLevel::Warning, "1/2"}}},
    };
    for (const Case& c : cases) {
        // The log is shared by the cases, so it is emptied first; a held check must then leave it
        // empty.
        log.Clear();
        c.call();
        EXPECT_EQ(log.lines, c.expected) << c.what;
    }
}

TEST_F(CommonTest, AssertRaisesOnlyWhenTheConditionFailsWithItsOwnMessage) {
    struct Case {
        const char* what;
        std::function<void()> call;
        bool raises;
        std::string message;
    };
    // The held case with "{3}" has a single argument, so formatting it would throw. Passing shows
    // that the message is built after the condition has failed.
    const Case cases[] = {
        {"held", [] { Common::Assert(true); }, false, ""},
        {"failed, no message", [] { Common::Assert(false); }, true, ""},
        {"held with message", [] { Common::Assert(true, "x"); }, false, ""},
        {"failed with message", [] { Common::Assert(false, "no board"); }, true, "no board"},
        {"held with unfillable format", [] { Common::Assert(true, "{3}", 0); }, false, ""},
        {"failed with format", [] { Common::Assert(false, "row {0} of {1}", 4, 19); }, true,
         "row 4 of 19"},
    };
    for (const Case& c : cases) {
        // Both ways out are checked: a plain return must belong to a case that does not raise, a
        // catch to one that does. Another exception type, such as a format error, is not caught
        // and fails the test.
        try {
            c.call();
            EXPECT_FALSE(c.raises) << c.what;
        } catch (const AssertionFailure& failure) {
            EXPECT_TRUE(c.raises) << c.what;
            EXPECT_EQ(failure.what(), c.message) << c.what;
        }
    }
    // Failed assertions are reported by the exception alone; none of the cases wrote a log line.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CommonTest, UnfillableFormatReachesTheCaller) {
    // "{2}" asks for a third argument where there is one. The error leaves Log before a line is
    // written.
    EXPECT_THROW(Common::Log("{2}", 1), fmt::format_error);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace Observer
