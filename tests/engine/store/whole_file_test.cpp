// Outputs are written whole or not at all: whatever the target is, and whatever the disk does.

#include "engine/store/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::OtherTargets;

// A file that cannot be opened reads as "", the same as an empty one, so the tests compare against
// text that is not empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Nothing but the names the test made: no temporary left beside them.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of directory_iterator is unspecified; without the sort, comparing with a literal
    // list could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

// The write goes through two links, link-to-link to link to real/data.json. Both must still be
// links afterwards, with the new text at the end of the chain.
TEST(WholeFileTest, LinksAreWrittenThroughAndKept) {
    testing_support::TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const fs::path file = dir.Path() / "real/data.json";
    // The temporary stream closes at the end of the statement, so the old text is on file before
    // the write under test.
    std::ofstream(file) << "old";
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
    // that did not copy the mode would show.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real/data.json", dir.Path() / "link");
    fs::create_symlink("link", dir.Path() / "link-to-link");

    engine::WriteWholeFile(dir.Path() / "link-to-link", "new", OtherTargets::Refuse);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link-to-link"));
    // The replaced file keeps the mode it had.
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A link to a file not made yet makes that file.
    fs::create_symlink("real/later.json", dir.Path() / "dangling");
    engine::WriteWholeFile(dir.Path() / "dangling", "made");
    EXPECT_EQ(ReadFile(dir.Path() / "real/later.json"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling"));
    EXPECT_EQ(Names(dir.Path() / "real"), (std::vector<std::string>{"data.json", "later.json"}));
}

TEST(WholeFileTest, TargetsThatAreNotFilesAreRefusedOrWrittenInto) {
    testing_support::TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    // A plain open of a FIFO for writing blocks until a reader comes, and there is none here: a
    // refusal has to come before that, or the test hangs.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.Path() / "null");
    for (const char* name : {"folder", "fifo", "null"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(engine::WriteWholeFile(dir.Path() / name, "x", OtherTargets::Refuse),
                     engine::FileWriteError);
    }
    // A folder is an error without Refuse too, since it has no bytes to write into.
    EXPECT_THROW(engine::WriteWholeFile(dir.Path() / "folder", "x"), engine::FileWriteError);
    EXPECT_TRUE(fs::is_fifo(dir.Path() / "fifo"));
    // A device is written into, never replaced by a file.
    engine::WriteWholeFile(dir.Path() / "null", "x");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo", "folder", "null"}));
}

// A file size limit is a full disk the kernel enforces on root too: writes past it fail.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process;
    // ignored, the write fails with EFBIG instead. Lowering just the soft limit lets the
    // destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so the signal's old action is never in force while the low limit
    // still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    sighandler_t oldHandler;
};

TEST(WholeFileTest, FullDiskKeepsTheOldFileAndLeavesNoPartOfTheNewOne) {
    testing_support::TempDir dir;
    const fs::path file = dir.Path() / "shot.png";
    std::ofstream(file) << "the old picture";
    // 65536 bytes against a limit of 4096: the first 4096 can reach the disk before a write fails,
    // so there is a partial file to clean up.
    const std::string big(size_t{64} * 1024, 'x');
    {
        // The limit holds for the whole process, so the inner block ends it before the checks that
        // follow.
        const FileSizeLimit limit(4096);
        try {
            engine::WriteWholeFile(file, big);
            ADD_FAILURE() << "a write past the limit was taken for done";
        } catch (const engine::FileWriteError& e) {
            // This is the system's text for EFBIG, which shows that the message carries the cause
            // of the failure.
            EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadFile(file), "the old picture");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"shot.png"});

    // A device that is full says so too; there is nothing to remove.
    try {
        engine::WriteWholeFile("/dev/full", big);
        ADD_FAILURE() << "a write to /dev/full was taken for done";
    } catch (const engine::FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(WholeFileTest, ResolvedPathSeesThroughLinksAndDotsToAFileNotMadeYet) {
    testing_support::TempDir dir;
    fs::create_directory(dir.Path() / "data");
    fs::create_symlink("data", dir.Path() / "data-link");
    fs::create_symlink("data/settings.db", dir.Path() / "db-link");
    // canonical needs a path that exists, and settings.db is never created, so the folder is
    // resolved and the name added. This also covers a temporary directory that itself lies behind
    // a link.
    const fs::path want = fs::canonical(dir.Path() / "data") / "settings.db";
    for (const fs::path& spelling :
         {dir.Path() / "data/settings.db", dir.Path() / "data/./settings.db",
          dir.Path() / "data-link/settings.db", dir.Path() / "db-link",
          dir.Path() / "data/../data-link/settings.db"}) {
        EXPECT_EQ(engine::ResolvedPath(spelling), want) << spelling;
    }
}

}  // namespace
