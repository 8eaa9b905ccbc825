/*
 * Checks the list text that JsonHelper writes and reads, from both ends. Written lists are
 * compared byte for byte with spelled-out JSON, then read back and compared with the values they
 * came from. Text that does not fit must raise engine::JsonError, whether the text as a whole is
 * unreadable or one element has the wrong shape or range. The cases use plain values and strings,
 * with no runtime or settings file.
 */
#include "save/json_helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/types/enums.h"
#include "save/level_manager.h"

namespace {

struct WrittenCase {
    const char* what;
    std::string written;
    std::string expected;
};

// The literals pin the stored form: member order, no spaces, enums as their integers. A change
// that still reads back correctly fails here if it alters a single byte.
TEST(JsonHelperText, ListIsWrittenByteForByteAsItemsRecord) {
    const WrittenCase cases[] = {
        {"empty list", JsonHelper::ToJson(std::vector<int32_t>{}), R"({"Items":[]})"},
        {"piece columns", JsonHelper::ToJson(std::vector<int32_t>{4, 5, 4, 5}),
         R"({"Items":[4,5,4,5]})"},
        {"colours as integers",
         JsonHelper::ToJson(std::vector<BoxColor>{BoxColor::Space, BoxColor::Green,
                                                  BoxColor::Yellow, BoxColor::Grey}),
         R"({"Items":[0,3,7,9]})"},
        {"matrix as a list of column texts",
         JsonHelper::ToJson(
             std::vector<std::string>{R"({"Items":[0,0,0]})", R"({"Items":[0,3,7]})"}),
         R"({"Items":["{\"Items\":[0,0,0]}","{\"Items\":[0,3,7]}"]})"},
        {"levels", JsonHelper::ToJson(std::vector<Level>{{0, State::UnLock}, {1, State::UnLock}}),
         R"({"Items":[{"id":0,"state":1},{"id":1,"state":1}]})"},
        {"compact unless asked", JsonHelper::ToJson(std::vector<int32_t>{1}, false),
         R"({"Items":[1]})"},
    };
    for (const WrittenCase& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(JsonHelperText, WrittenListReadsBackUnchanged) {
    // Covers an empty text, characters JSON must escape (quote, backslash, tab, newline) and
    // multi-byte UTF-8.
    const std::vector<std::string> texts = {"", R"(a "quoted" \ text)", "tab\tnew\nline", "ß→✓"};
    EXPECT_EQ(JsonHelper::FromJson<std::string>(JsonHelper::ToJson(texts)), texts);

    // Both 32-bit limits must be accepted; the unreadable cases below start exactly one step
    // outside them.
    const std::vector<int32_t> numbers = {INT32_MIN, -1, 0, 17, INT32_MAX};
    EXPECT_EQ(JsonHelper::FromJson<int32_t>(JsonHelper::ToJson(numbers)), numbers);

    const std::vector<BoxColor> colors = {BoxColor::Space, BoxColor::Pupple, BoxColor::Grey};
    EXPECT_EQ(JsonHelper::FromJson<BoxColor>(JsonHelper::ToJson(colors)), colors);

    const auto levels = JsonHelper::FromJson<Level>(R"({"Items":[{"id":0,"state":1}]})");
    // ASSERT rather than EXPECT, because the next lines index the first element.
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].id, 0);
    EXPECT_EQ(levels[0].state, State::UnLock);
}

TEST(JsonHelperText, PrettyTextIsLaidOutAndReadsBack) {
    const std::vector<int32_t> numbers = {4, 5};
    const std::string pretty = JsonHelper::ToJson(numbers, true);
    // A line break is enough to tell the laid-out form from the compact one; the exact indentation
    // is left open.
    EXPECT_NE(pretty.find('\n'), std::string::npos) << pretty;
    EXPECT_EQ(JsonHelper::FromJson<int32_t>(pretty), numbers);
}

struct UnreadableCase {
    const char* what;
    std::string text;
};

TEST(JsonHelperText, UnreadableTextThrowsJsonError) {
    const UnreadableCase cases[] = {
        {"empty text", ""},
        {"blank text", "   "},
        {"not JSON", "Matrix"},
        {"cut short", R"({"Items":[4,5)"},
        {"trailing garbage", R"({"Items":[4]}x)"},
        {"null", "null"},
        {"bare array", "[4,5]"},
        {"no Items member", "{}"},
        {"member named otherwise", R"({"items":[4]})"},
        {"Items not a list", R"({"Items":4})"},
        {"texts where integers belong", R"({"Items":["4"]})"},
        {"a whole number written as a real", R"({"Items":[7.0]})"},
        {"beyond 32 bits, that would wrap to 4", R"({"Items":[4294967300]})"},
        {"one past the largest", R"({"Items":[2147483648]})"},
        {"one below the smallest", R"({"Items":[-2147483649]})"},
        {"nested too deep", R"({"Items":[)" + std::string(100, '[') + std::string(100, ']') + "]}"},
    };
    for (const UnreadableCase& c : cases) {
        // A plain try block instead of EXPECT_THROW, since the message is checked as well. An
        // exception of another type is not caught here and fails the test.
        try {
            JsonHelper::FromJson<int32_t>(c.text);
            ADD_FAILURE() << c.what << " was read";
        } catch (const engine::JsonError& e) {
            // rfind with position 0 can match only at the start, so this means "begins with".
            EXPECT_EQ(std::string(e.what()).rfind("not a list text", 0), 0u) << e.what();
        }
    }
}

TEST(JsonHelperText, ElementsOfAnotherShapeThrowJsonError) {
    EXPECT_THROW(JsonHelper::FromJson<std::string>(R"({"Items":[4]})"), engine::JsonError);
    EXPECT_THROW(JsonHelper::FromJson<Level>(R"({"Items":[{"id":0}]})"), engine::JsonError);
    EXPECT_THROW(JsonHelper::FromJson<Level>(R"({"Items":[1]})"), engine::JsonError);
    // Beyond 32 bits, and so no colour or level, whatever it would wrap to.
    EXPECT_THROW(JsonHelper::FromJson<BoxColor>(R"({"Items":[4294967303]})"), engine::JsonError);
    // 4294967296 is 2^32 and would wrap to 0, a perfectly good id, so the range has to be checked
    // before narrowing.
    EXPECT_THROW(JsonHelper::FromJson<Level>(R"({"Items":[{"id":4294967296,"state":1}]})"),
                 engine::JsonError);
}

}  // namespace
