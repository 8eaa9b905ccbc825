/*
 * Pins the JSON text written for a registered record and the inputs the reader refuses. Mission is
 * the record most tests push through ToJson and back through FromJson, comparing the exact text,
 * the value that returns, or both. The last two tests call ParseJson directly, because the depth
 * and length caps concern the raw text and not a record's fields. Refused input is expected to
 * surface as engine::JsonError in each case.
 */
#include "engine/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_testing {
namespace {

// Fields deliberately out of alphabetical order: the text must follow the declaration.
struct Mission {
    std::string type;
    int32_t number = 0;
    bool done = false;
    std::vector<int32_t> cells;
    std::string note;
    // Compares all five fields, so one EXPECT_EQ on a whole Mission covers the round trip.
    friend bool operator==(const Mission&, const Mission&) = default;
};
ENGINE_JSON_RECORD(Mission, type, number, done, cells, note)

TEST(JsonTest, RecordRoundTripsWithMembersInFieldOrder) {
    const Mission mission{"line", -3, true, {1, 20, 300}, "ok"};

    const std::string text = engine::ToJson(mission);

    EXPECT_EQ(text, R"({"type":"line","number":-3,"done":true,"cells":[1,20,300],"note":"ok"})");
    EXPECT_EQ(engine::FromJson<Mission>(text), mission);
    // Text written with the second argument set is only read back, so its layout is not pinned
    // here.
    EXPECT_EQ(engine::FromJson<Mission>(engine::ToJson(mission, true)), mission);
}

TEST(JsonTest, TextsAreWrittenWithTheStandardEscapesAndReadBack) {
    struct Case {
        std::string note;
        std::string written;
    };
    // The explicit length 9 keeps the embedded NUL: three letters, the NUL, four letters and \x07.
    // A plain literal would end at "nul". The slash and the UTF-8 bytes are expected unescaped.
    const std::vector<Case> cases = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"two\nlines\r\n", R"("two\nlines\r\n")"},
        {"tab\there", R"("tab\there")"},
        {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
        {"a/b", R"("a/b")"},
        {"caf\xc3\xa9 \xe2\x96\xa0", "\"caf\xc3\xa9 \xe2\x96\xa0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Mission mission;
        mission.note = c.note;

        const std::string text = engine::ToJson(mission);

        // note is the last declared field, so the closing brace follows its value directly;
        // including it in the search proves nothing extra was written after the text.
        EXPECT_NE(text.find(R"("note":)" + c.written + "}"), std::string::npos) << text;
        EXPECT_EQ(engine::FromJson<Mission>(text).note, c.note);
    }
}

TEST(JsonTest, InvalidUtf8IsReplacedRatherThanFailingTheWrite) {
    Mission mission;
    // The literal is split so that "b" is not read as another hex digit of \xff. The byte 0xff
    // cannot occur in UTF-8 and comes back as U+FFFD, the bytes ef bf bd.
    mission.note =
        "a\xff"
        "b";

    const std::string text = engine::ToJson(mission);

    EXPECT_EQ(engine::FromJson<Mission>(text).note,
              "a\xef\xbf\xbd"
              "b");
}

TEST(JsonTest, TextThatIsNotTheRecordIsAJsonError) {
    // In order: no text, a cut-off object, text after a complete object, a number for a string, a
    // string for a number, a missing field and an array. The missing number shows that the
    // member's default of 0 does not stand in for it.
    const std::vector<std::string> texts = {
        "",
        "{",
        R"({"type":"line","number":1,"done":true,"cells":[],"note":""} trailing)",
        R"({"type":7,"number":1,"done":true,"cells":[],"note":""})",
        R"({"type":"line","number":"1","done":true,"cells":[],"note":""})",
        R"({"type":"line","done":true,"cells":[],"note":""})",
        R"(["line",1,true,[],""])",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_THROW(engine::FromJson<Mission>(text), engine::JsonError);
    }
}

// Nested(2, "[", "1", "]") gives "[[1]]"; depth counts the wrappers, not what inner adds.
std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonTest, NestingDeeperThanTheCapIsRejectedWhateverTheShape) {
    struct Shape {
        const char* open;
        const char* inner;
        const char* close;
    };
    for (const Shape& s : {Shape{"[", "", "]"}, Shape{"[", "1", "]"}, Shape{R"({"k":)", "1", "}"},
                           Shape{R"({"k":)", "{}", "}"}}) {
        SCOPED_TRACE(Nested(2, s.open, s.inner, s.close));
        // An empty object or array is one level itself.
        const int atCap = engine::kJsonMaxDepth - (std::string(s.inner) == "{}" ? 1 : 0);

        EXPECT_NO_THROW(engine::ParseJson(Nested(atCap, s.open, s.inner, s.close)));
        EXPECT_THROW(engine::ParseJson(Nested(atCap + 1, s.open, s.inner, s.close)),
                     engine::JsonError);
    }
    EXPECT_THROW(engine::ParseJson(Nested(100000, "[", "", "]")), engine::JsonError);
}

TEST(JsonTest, TextLongerThanTheCapIsRejectedBeforeParsing) {
    std::string atCap = "[1]";
    // Trailing spaces are legal JSON whitespace, so the padded text still means [1], and one more
    // space can fail for its length alone.
    atCap.resize(engine::kJsonMaxBytes, ' ');

    EXPECT_EQ(engine::ParseJson(atCap), engine::JsonValue::parse("[1]"));
    EXPECT_THROW(engine::ParseJson(atCap + " "), engine::JsonError);
}

}  // namespace
}  // namespace engine_testing
