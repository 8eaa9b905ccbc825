// log.txt stays small however long the game runs, a line that floods it is written once, and a
// log that cannot be written holds nothing up.

#include "engine/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;

// Binary mode keeps the bytes as they are on disk, so exact comparisons include the newlines. A
// file that cannot be opened reads as empty text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the very end adds no empty last element, so the back of the result is the last
// written line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogFileTest : public ::testing::Test {
protected:
    // Log is used through static calls, so its settings outlive a test: stderr is silenced here
    // and switched back on in the destructor.
    LogFileTest() { Log::SetStderr(false); }
    ~LogFileTest() override {
        // The destructor body runs before the members are destroyed, so the log lets go of its
        // file while the TempDir still exists.
        Log::CloseFile();
        Log::SetStderr(true);
    }

    // Must stay declared before path and older, whose initializers call it.
    testing_support::TempDir dir;
    const fs::path path = dir.Path() / "log.txt";
    const fs::path older = dir.Path() / "log.1.txt";
};

// What a file holds, or its name, reaches the terminal and the log written out: an ESC or a C1
// control would start a terminal command there.
TEST(PrintableTextTest, WritesOutEveryControlAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain words\tand a tab", "plain words\tand a tab"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\nfeed\r", "line\\x0afeed\\x0d"},
        {"\x7f", "\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // CSI as UTF-8
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},
        {"\xc2", "\xc2"},
        {"\\x1b[2J", "\\x1b[2J"},  // written out already
    };
    for (const auto& c : cases) EXPECT_EQ(engine::PrintableText(c.text), c.shown) << c.shown;
}

TEST_F(LogFileTest, ALineIsWrittenWithItsControlsWrittenOut) {
    Log::OpenFile(path.string(), 1 << 20);
    Log::Warning("cannot read /tmp/\x1b]0;owned\x07.replay");
    Log::CloseFile();
    EXPECT_EQ(ReadFile(path), "[warning] cannot read /tmp/\\x1b]0;owned\\x07.replay\n");
}

TEST_F(LogFileTest, CapHoldsOverALongRunAndTheNewestLinesAreKept) {
    constexpr std::size_t kCap = 4096;
    // A log grown without bound by an older build keeps its newest lines at its first new one.
    {
        std::ofstream old(path);
        // These lines take 18 to 20 bytes each, 19890 in all, nearly five times the cap. The first
        // new line therefore has to trim the old text as well as move it aside.
        for (int i = 0; i < 1000; ++i) old << "[info] old line " << i << '\n';
    }
    Log::OpenFile(path.string(), kCap);
    Log::Info("new");
    EXPECT_EQ(ReadFile(path), "[info] new\n");
    const std::vector<std::string> tail = Lines(ReadFile(older));
    EXPECT_LE(fs::file_size(older), kCap);
    EXPECT_GT(tail.size(), 100u);
    // A first line with its prefix intact shows that the old text was cut at a line boundary, not
    // in the middle of a line.
    EXPECT_EQ(tail.front().substr(0, 15), "[info] old line");
    EXPECT_EQ(tail.back(), "[info] old line 999");
    constexpr int kLines = 5000;
    for (int i = 0; i < kLines; ++i) {
        Log::Info(fmt::format("line {}", i));
        // The sizes are sampled during the run, since a file that outgrew the cap between two
        // rollovers could look fine at the end.
        if (i % 97 == 0) {
            ASSERT_LE(fs::file_size(path), kCap) << "after line " << i;
            if (fs::exists(older)) {
                ASSERT_LE(fs::file_size(older), kCap) << "after line " << i;
            }
        }
    }
    Log::CloseFile();
    EXPECT_LE(fs::file_size(path), kCap);
    EXPECT_LE(fs::file_size(older), kCap);
    // Counts the directory's entries: just the current file and one older part, so rollovers do
    // not pile up further files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    // The two parts together are the newest lines, none missing at the seam.
    std::vector<std::string> kept = Lines(ReadFile(older));
    for (const std::string& line : Lines(ReadFile(path))) kept.push_back(line);
    ASSERT_GT(kept.size(), 100u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i],
                  fmt::format("[info] line {}", static_cast<std::size_t>(kLines) - kept.size() + i))
            << i;
    }
}

TEST_F(LogFileTest, LinesRepeatedBackToBackAreWrittenOnceWithACount) {
    struct Case {
        const char* name;
        std::vector<std::pair<engine::LogLevel, std::string>> lines;
        std::string file;
    };
    using L = engine::LogLevel;
    const std::vector<Case> cases = {
        {"folded until another line comes",
         {{L::Info, "a"}, {L::Info, "a"}, {L::Info, "a"}, {L::Warning, "b"}},
         "[info] a\n[info] (the line above came 2 more times)\n[warning] b\n"},
        {"folded until the log closes",
         {{L::Info, "b"}, {L::Error, "a"}, {L::Error, "a"}},
         "[info] b\n[error] a\n[error] (the line above came 1 more time)\n"},
        {"not back to back",
         {{L::Info, "a"}, {L::Info, "b"}, {L::Info, "a"}},
         "[info] a\n[info] b\n[info] a\n"},
        {"another level is another line",
         {{L::Info, "a"}, {L::Warning, "a"}},
         "[info] a\n[warning] a\n"},
    };
    for (const Case& c : cases) {
        // Each case compares the whole file, so it must not begin with the lines of the case
        // before.
        fs::remove(path);
        const engine::CapturingLog capture;
        Log::OpenFile(path.string());
        for (const auto& [level, text] : c.lines) Log::Write(level, text);
        // Closing has to come before the read: a pending repeat count is written at the latest
        // here, as the second case expects.
        Log::CloseFile();
        EXPECT_EQ(ReadFile(path), c.file) << c.name;
        // The sinks the tests read still see every line.
        EXPECT_EQ(capture.lines.size(), c.lines.size()) << c.name;
    }
}

TEST_F(LogFileTest, ALogThatCannotBeWrittenLosesItsLinesAndNothingElse) {
    // On Linux /dev/full opens normally but fails writes as if the disk were full. The hundred
    // lines would take 1490 bytes, far over the cap of 64, so the rollover path is tempted too.
    Log::OpenFile("/dev/full", 64);
    for (int i = 0; i < 100; ++i) EXPECT_NO_THROW(Log::Info(fmt::format("line {}", i)));
    Log::CloseFile();
    // The device must not be renamed or replaced by a rollover, nor an older part appear beside
    // it.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_FALSE(fs::exists("/dev/full.1"));
}

// A FIFO in the log's place, with no reader: the start goes on at once, and the lines are lost.
TEST_F(LogFileTest, ALogThatIsAPipeWithNoReaderHoldsNothingUp) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto opened = std::async(std::launch::async, [&] {
        Log::OpenFile(path.string(), 64);
        Log::Info("nobody reads this");
        Log::CloseFile();
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the open go through, so the test ends to report it.
        const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        opened.wait();
        ::close(reader);
        FAIL() << "opening the log waited for a reader";
    }
    EXPECT_TRUE(fs::is_fifo(path));
}

}  // namespace
