/*
 * Writes events through the JSON Lines sink to a file in a temporary directory and reads the lines
 * back. One test covers appending and escaping, the other a file that can't be opened.
 */
#include "ads/json_lines_analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "support/runtime_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(JsonLinesAnalytics, AppendsOneLinePerEventEvenWithLineBreaksInTexts) {
    testing_support::TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    {
        // The temporary stream closes at the end of the statement, so this line is written before
        // the sink is made.
        std::ofstream(path) << R"({"event":"earlier","params":{}})"
                            << "\n";
    }
    ads::JsonLinesAnalytics analytics(path);
    analytics.LogEvent("level_won",
                       {{"level", int64_t{7}}, {"note", std::string("two\nlines \"q\"")}});
    analytics.LogEvent("share", {{"ratio", 0.5}});
    analytics.LogEvent("open", {});

    const std::vector<std::string> lines = Lines(path);
    // One earlier line plus three events. A raw line break in the note would make it five.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], R"({"event":"level_won","params":{"level":7,"note":"two\nlines \"q\""}})");
    EXPECT_EQ(engine::ParseJson(lines[1])["params"]["note"], "two\nlines \"q\"");
    EXPECT_EQ(lines[2], R"({"event":"share","params":{"ratio":0.5}})");
    EXPECT_EQ(lines[3], R"({"event":"open","params":{}})");
}

TEST(JsonLinesAnalytics, UnwritableFileIsLoggedOnceAndTheGameGoesOn) {
    engine::Log::SetStderr(false);
    engine::CapturingLog log;
    testing_support::TempDir dir;
    // The directory `missing` is never created, so the file can't be opened; two events must still
    // give one warning.
    ads::JsonLinesAnalytics analytics(dir.Path() / "missing" / "analytics.jsonl");
    analytics.LogEvent("a", {});
    analytics.LogEvent("b", {});
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines.at(0).level, engine::LogLevel::Warning);
}

}  // namespace
