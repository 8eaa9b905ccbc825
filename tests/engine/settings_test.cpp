/*
 * Drives the settings store against real SQLite files in a fresh temporary folder per test,
 * covering storage, commits, checkpoints and recovery. The usual course is to write through one
 * Settings, let it close, then open the same path again or look with a raw connection to see what
 * reached the disk. The recovery tests damage, replace or remove the file, its log or its folder,
 * then check which values come back and where the old file went. Scopes matter: a Settings writes
 * pending values when destroyed, so the inner blocks decide when that happens.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output truncates an existing file in place, so a connection that already has it open
// finds the same file changed under it.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
}

// A raw connection of the test's own, to look at the file or to lay one out by hand.
class RawDb {
public:
    // sqlite3_open hands back a handle even when it fails, which is why the message can be read
    // from it and the destructor still has to close it.
    explicit RawDb(const fs::path& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db);
    }
    ~RawDb() { sqlite3_close(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db);
    }
    // Each row's columns as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) { return RowsOn(db, sql); }

    static std::vector<std::vector<std::string>> RowsOn(sqlite3* conn, const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(conn);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // The length comes from sqlite3_column_bytes, so text with a zero byte inside
                // stays whole. SQL NULL arrives as a null pointer and becomes an empty string, so
                // the two look alike in the result.
                row.emplace_back(
                    text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)))
                         : "");
            }
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db = nullptr;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // mkdtemp replaces the trailing X characters in the buffer itself, so it needs a writable
        // string, and afterwards pattern holds the name of the folder it made.
        std::string pattern = (fs::temp_directory_path() / "stackfall-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "settings.db";
    }
    void TearDown() override {
        Log::SetStderr(true);
        fs::remove_all(dir);
    }

    int Lines(LogLevel level) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [&](const LogLine& l) { return l.level == level; }));
    }

    fs::path dir;
    fs::path path;
    CapturingLog log;
};

TEST_F(SettingsTest, ValuesSurviveCloseAndReopen) {
    const std::string board(700, '#');
    {
        Settings settings(path);
        settings.SetInt("score", 1234);
        settings.SetInt("low", INT32_MIN);
        settings.SetInt("high", INT32_MAX);
        settings.SetString("board", board);
        // An empty text is still a stored value: HasKey must find it and the fallback must not be
        // used.
        settings.SetString("empty", "");
        settings.SetString("name", "Zoë \xF0\x9F\x8E\xAE");
        // The s suffix makes a std::string of three bytes; a plain literal would stop at the zero
        // byte.
        settings.SetString("nul", "a\0b"s);
        settings.SetInt("changes kind", 7);
        settings.Commit();
        // The number 7 is already committed, so this checks both that a text replaces a stored
        // number and that an uncommitted change is written on destruction.
        settings.SetString("changes kind", "now text");
        // The rest is left to the destructor, as at quit.
    }
    Settings settings(path);
    EXPECT_EQ(settings.GetInt("score"), 1234);
    EXPECT_EQ(settings.GetInt("low"), INT32_MIN);
    EXPECT_EQ(settings.GetInt("high"), INT32_MAX);
    EXPECT_EQ(settings.GetString("board"), board);
    EXPECT_TRUE(settings.HasKey("empty"));
    EXPECT_EQ(settings.GetString("empty", "fallback"), "");
    EXPECT_EQ(settings.GetString("name"), "Zoë \xF0\x9F\x8E\xAE");
    EXPECT_EQ(settings.GetString("nul"), "a\0b"s);
    EXPECT_EQ(settings.GetString("changes kind"), "now text");
    EXPECT_FALSE(settings.HasKey("never written"));
    EXPECT_TRUE(settings.MovedAside().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsTest, WritesOfOneFrameLandTogetherOrNotAtAll) {
    constexpr int kKeys = 12;
    const auto key = [](int i) { return "key" + std::to_string(i); };
    {
        Settings settings(path);
        for (int i = 0; i < kKeys; ++i) settings.SetInt(key(i), i);
        settings.Commit();
        EXPECT_FALSE(settings.HasPending());

        for (int i = 0; i < kKeys; ++i) settings.SetInt(key(i), 100 + i);
        EXPECT_EQ(settings.GetInt(key(5)), 105);  // reads see the writes before the commit
        EXPECT_TRUE(settings.HasPending());
        // The discard leaves the destructor nothing to write, so the reopened store must show 0 to
        // 11 and none of 100 to 111.
        settings.DiscardPendingForTest();  // the game dies before the end of the frame
    }
    {
        Settings settings(path);
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(settings.GetInt(key(i)), i) << key(i);
        settings.SetInt(key(0), 0);  // the value it already holds
        EXPECT_FALSE(settings.HasPending());

        for (int i = 0; i < kKeys; ++i) settings.SetInt(key(i), 200 + i);
        settings.SetInt(key(3), 300);  // the last write of a frame wins
        settings.Commit();
        // Discarding after the commit keeps the destructor from helping: the values read next can
        // only have come from Commit.
        settings.DiscardPendingForTest();
    }
    Settings settings(path);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(settings.GetInt(key(i)), i == 3 ? 300 : 200 + i) << key(i);
    }
}

TEST_F(SettingsTest, KeyOfTheOtherKindReadsAsTheFallback) {
    struct Case {
        std::string key;
        std::optional<int32_t> number;  // what is written; a text otherwise
        std::string text;
    };
    const std::vector<Case> cases = {
        {"an int", 42, ""},
        {"a number written as text", std::nullopt, "42"},
        {"a text", std::nullopt, "hello"},
        {"zero", 0, ""},
    };
    // Runs on the store that wrote the values and again on a reopened one, since held values and
    // those read from the file must give the same answers. The fallback -1 tells a stored 0 from a
    // missing number.
    const auto check = [&](const Settings& settings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            if (c.number) {
                EXPECT_EQ(settings.GetInt(c.key, -1), *c.number);
                EXPECT_EQ(settings.GetString(c.key, "fallback"), "fallback");
            } else {
                EXPECT_EQ(settings.GetInt(c.key, -1), -1);
                EXPECT_EQ(settings.GetString(c.key, "fallback"), c.text);
            }
        }
        EXPECT_EQ(settings.GetInt("missing", -1), -1);
        EXPECT_EQ(settings.GetString("missing", "fallback"), "fallback");
    };
    {
        Settings settings(path);
        for (const Case& c : cases) {
            if (c.number)
                settings.SetInt(c.key, *c.number);
            else
                settings.SetString(c.key, c.text);
        }
        check(settings);
    }
    Settings settings(path);
    check(settings);
}

TEST_F(SettingsTest, FileHoldsIntegersAsIntegerAndTextsAsText) {
    // Quotes, comment marks and placeholders: pasted into SQL text they would end a string or
    // change the statement, so they must come back exactly as they went in.
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"'; DROP TABLE settings; --", "'); DELETE FROM settings; --"},
        {"\"quoted\"", "it's \"fine\""},
        {"x' OR '1'='1", "?1 ?2 :name @v $v"},
    };
    {
        Settings settings(path);
        settings.SetInt("score", 12);
        settings.SetString("digits", "12");
        for (const auto& [key, value] : hostile) settings.SetString(key, value);
    }
    RawDb raw(path);
    EXPECT_EQ(raw.Rows("SELECT typeof(value) FROM settings WHERE key = 'score'"),
              (std::vector<std::vector<std::string>>{{"integer"}}));
    EXPECT_EQ(raw.Rows("SELECT typeof(value) FROM settings WHERE key = 'digits'"),
              (std::vector<std::vector<std::string>>{{"text"}}));
    // Two plain rows and these three make 5. Another count would mean that a key was lost or that
    // SQL inside a text had run.
    EXPECT_EQ(raw.Rows("SELECT count(*) FROM settings"),
              (std::vector<std::vector<std::string>>{{std::to_string(2 + hostile.size())}}));
    EXPECT_EQ(raw.Rows("PRAGMA user_version"), (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));

    Settings settings(path);
    for (const auto& [key, value] : hostile) EXPECT_EQ(settings.GetString(key), value) << key;
}

TEST_F(SettingsTest, ConnectionRunsWalWithNormalSyncAndNoAutomaticCheckpoint) {
    Settings settings(path);
    // The sync level and the automatic checkpoint limit belong to a connection, so a second
    // connection would report its own. Level 1 is NORMAL, and a limit of 0 turns automatic
    // checkpoints off.
    sqlite3* conn = settings.ConnectionForTest();
    ASSERT_NE(conn, nullptr);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(RawDb::RowsOn(conn, "PRAGMA journal_mode"), (Rows{{"wal"}}));
    EXPECT_EQ(RawDb::RowsOn(conn, "PRAGMA synchronous"), (Rows{{"1"}}));
    EXPECT_EQ(RawDb::RowsOn(conn, "PRAGMA wal_autocheckpoint"), (Rows{{"0"}}));
}

TEST_F(SettingsTest, LargeLogMakesCheckpointDueUntilCheckpointed) {
    Settings settings(path);
    const std::string board(700, '.');
    int commits = 0;
    // Both values change on each pass, because an unchanged write would not be pending and the log
    // would stop growing. The bound of 10000 ends the loop if a checkpoint never falls due, and
    // the assertion after it then fails.
    for (; commits < 10000 && !settings.CheckpointDue(); ++commits) {
        settings.SetInt("step", commits);
        settings.SetString("board", board + std::to_string(commits));
        settings.Commit();
    }
    ASSERT_TRUE(settings.CheckpointDue());
    EXPECT_GT(commits, 100);                                            // not after a few frames
    EXPECT_GT(fs::file_size(fs::path(path) += "-wal"), 1000u * 1024u);  // 1 KiB pages

    settings.Checkpoint();
    EXPECT_FALSE(settings.CheckpointDue());
    settings.SetInt("step", -1);
    settings.Commit();
    EXPECT_FALSE(settings.CheckpointDue());
    EXPECT_EQ(settings.GetInt("step"), -1);
}

// One board written per frame of `seconds` until a checkpoint empties the log, or `limit` frames;
// what the log held at most, or -1 when no checkpoint came.
int LogPeakBeforeCheckpoint(Settings& settings, bool inPlay, double seconds, int limit) {
    int peak = 0;
    for (int frame = 0; frame < limit; ++frame) {
        settings.SetString("board", std::string(700, '.') + std::to_string(frame));
        settings.EndFrame(seconds, inPlay);
        if (settings.LogFrames() == 0) return peak;
        peak = std::max(peak, settings.LogFrames());
    }
    return -1;
}

TEST_F(SettingsTest, CheckpointsWaitForASizeOrTimeBudgetAndPlayOnlyForTheLargeOne) {
    struct Case {
        const char* name;
        bool inPlay;
        double seconds;
        int atLeast, atMost;  // the most the log held before the frame that checkpointed
    };
    // With frames of 1/60 second, a page or more per commit fills a quarter of the log in at most
    // about 250 frames, some four seconds, so size decides. With one-second frames the half minute
    // comes first: thirty commits of one or two pages give 30 to 60, inside 20 to 70. In play the
    // time budget must have no effect.
    const Case cases[] = {
        {"menu frames: a quarter of the log", false, 1.0 / 60, 240, 255},
        {"menu frames of a second: half a minute", false, 1, 20, 70},
        {"play frames: the whole log", true, 1.0 / 60, 990, 1005},
        {"play frames of a second: still the whole log", true, 1, 990, 1005},
    };
    for (const Case& c : cases) {
        Settings settings(dir / (std::string(c.name) + ".db"));
        const int peak = LogPeakBeforeCheckpoint(settings, c.inPlay, c.seconds, 5000);
        EXPECT_GE(peak, c.atLeast) << c.name;
        EXPECT_LE(peak, c.atMost) << c.name;
    }

    // A single write in the menus waits out the half minute, idle frames counting.
    Settings settings(path);
    settings.SetInt("Best", 10);
    settings.EndFrame(1.0 / 60, false);
    ASSERT_GT(settings.LogFrames(), 0);
    // With the frame above this makes 1741 frames, or 29.02 seconds, still short of thirty. The 61
    // below bring it to 1802, or 30.03 seconds; going slightly over allows for rounding in a sum
    // of many 1/60 steps.
    for (int frame = 0; frame < 29 * 60; ++frame) settings.EndFrame(1.0 / 60, false);
    EXPECT_GT(settings.LogFrames(), 0) << "checkpointed before its time budget";
    for (int frame = 0; frame < 61; ++frame) settings.EndFrame(1.0 / 60, false);
    EXPECT_EQ(settings.LogFrames(), 0);
    EXPECT_EQ(settings.GetInt("Best"), 10);
}

// A commit hook that says no turns each COMMIT into a failure, as a disk refusing it would.
int RefuseCommits(void* refusing) {
    return *static_cast<bool*>(refusing) ? 1 : 0;
}

TEST_F(SettingsTest, FailedCommitIsLoggedOnceAndRetriedUntilItLands) {
    Settings settings(path);
    settings.SetInt("kept", 1);
    settings.Commit();

    bool refusing = true;
    sqlite3_commit_hook(settings.ConnectionForTest(), &RefuseCommits, &refusing);
    settings.Commit();  // nothing pending: must not even try
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(settings.NotSavingReason(), "");

    settings.SetInt("score", 10);
    settings.SetString("board", "xx");
    for (int frame = 0; frame < 5; ++frame) settings.Commit();
    EXPECT_EQ(Lines(LogLevel::Error), 1);
    EXPECT_TRUE(settings.HasPending());
    EXPECT_EQ(settings.GetInt("score"), 10);
    EXPECT_NE(settings.NotSavingReason(), "");

    settings.SetInt("score", 11);  // later frames keep writing while it fails
    settings.Commit();
    // The next commit goes through with the latest values, so score ends as 11 and not as the 10
    // of the first failed try. Recovery adds one Info line and no second error.
    refusing = false;
    settings.Commit();
    EXPECT_FALSE(settings.HasPending());
    EXPECT_EQ(settings.NotSavingReason(), "");
    EXPECT_EQ(Lines(LogLevel::Error), 1);
    EXPECT_EQ(Lines(LogLevel::Info), 1);

    EXPECT_EQ(
        RawDb::RowsOn(settings.ConnectionForTest(), "SELECT key, value FROM settings ORDER BY key"),
        (std::vector<std::vector<std::string>>{{"board", "xx"}, {"kept", "1"}, {"score", "11"}}));
}

TEST_F(SettingsTest, FileHeldByAnotherProcessIsNeverMovedAside) {
    // A second connection plays the other process. BEGIN EXCLUSIVE on a file that is not in WAL
    // mode keeps other connections from reading as well as writing, so the store cannot even look
    // at the table.
    RawDb other(path);
    other.Exec(
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "INSERT INTO settings VALUES('score', 9);"
        "BEGIN EXCLUSIVE; INSERT INTO settings VALUES('lines', 3)");
    {
        Settings settings(path);
        EXPECT_TRUE(settings.MovedAside().empty());
        EXPECT_EQ(Lines(LogLevel::Error), 1);
        settings.SetInt("score", 1);  // this session plays on without saving
        settings.Commit();
        EXPECT_EQ(settings.GetInt("score"), 1);
    }
    other.Exec("COMMIT");
    EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"lines", "3"}, {"score", "9"}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// One way to produce a file the store cannot use. The name becomes part of a test name, where
// GoogleTest allows only letters, digits and underscores.
struct Unreadable {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// The connection closes on return, so the file is complete before the caller reads or alters its
// bytes.
void MakeWithSql(const fs::path& path, const std::string& sql) {
    RawDb raw(path);
    raw.Exec(sql);
}

const Unreadable kUnreadable[] = {
    {"RandomBytes",
     [](const fs::path& p) {
         std::string bytes;
         // A fixed formula gives the same bytes on each run: 13 first, then (7919 + 13) % 251 =
         // 151. A SQLite file would begin with the letter S.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
         WriteFile(p, bytes);
     }},
    {"SettingsTableWithOtherColumns",
     [](const fs::path& p) {
         MakeWithSql(p, "CREATE TABLE settings(id INTEGER PRIMARY KEY, name TEXT, data BLOB)");
     }},
    {"OtherTablesOnly",
     [](const fs::path& p) { MakeWithSql(p, "CREATE TABLE scores(player TEXT, points INT)"); }},
    {"DamagedPage",
     [](const fs::path& p) {
         MakeWithSql(p,
                     "PRAGMA page_size = 4096;"
                     "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                     "WITHOUT ROWID; PRAGMA user_version = 1;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 300) INSERT INTO settings SELECT 'k' || i, randomblob(200) FROM n");
         // Three hundred blobs of 200 bytes are 60000 bytes, at least 15 pages of 4096 and well
         // beyond the 4 asked for. Page 1 stays intact, so the header and schema can still be read
         // and the damage shows only when page 3 is.
         std::string bytes = ReadFile(p);
         ASSERT_GT(bytes.size(), 4u * 4096u);
         std::fill_n(bytes.begin() + 2 * 4096L, 4096, '\xff');  // page 3
         WriteFile(p, bytes);
     }},
};

class UnreadableFileTest : public SettingsTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableFileTest, IsMovedAsideWithItsLogAndTheStoreStartsEmpty) {
    GetParam().make(path);
    const fs::path wal = fs::path(path) += "-wal";
    const fs::path shm = fs::path(path) += "-shm";
    // The names are the database path plus a suffix, which is where SQLite looks for a log and its
    // index. Left behind, the old ones would lie beside the new store under its name.
    WriteFile(wal, "the log of the old file");
    WriteFile(shm, "the index of the old file");
    const std::string original = ReadFile(path);

    fs::path moved;
    {
        Settings settings(path);
        moved = settings.MovedAside();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(moved.parent_path(), dir);
        EXPECT_TRUE(moved.filename().string().starts_with("settings.db.corrupt-"));
        settings.SetInt("fresh", 5);
    }
    EXPECT_EQ(ReadFile(moved), original);
    EXPECT_EQ(ReadFile(fs::path(moved) += "-wal"), "the log of the old file");
    // The index is rebuilt from the log by whoever opens it next, so only its place matters.
    EXPECT_TRUE(fs::exists(fs::path(moved) += "-shm"));

    ASSERT_GE(log.lines.size(), 1u);
    EXPECT_EQ(Lines(LogLevel::Error), 1);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_TRUE(log.lines[0].text.starts_with("settings: " + path.string() + " is not"))
        << log.lines[0].text;
    EXPECT_TRUE(log.lines[0].text.ends_with("; moved it to " + moved.string()))
        << log.lines[0].text;

    Settings reopened(path);
    EXPECT_TRUE(reopened.MovedAside().empty());
    EXPECT_EQ(reopened.GetInt("fresh"), 5);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnreadableFileTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& test) { return std::string(test.param.name); });

struct NotAFile {
    const char* name;
    const char* suffix;  // the store itself, or one of its journals
    std::function<void(const fs::path&)> make;
    const char* told;
};

// Opening a FIFO for reading can block until a writer appears, so the kind of node has to be found
// out before anything opens it.
const NotAFile kNotAFile[] = {
    {"Fifo", "", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     "settings.db is a FIFO, not a file"},
    {"FifoAsItsLog", "-wal", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     "settings.db-wal is a FIFO, not a file"},
    {"Folder", "", [](const fs::path& p) { fs::create_directory(p); },
     "settings.db is a folder, not a file"},
    // Writes to it vanish while every commit says it worked.
    {"LinkToADevice", "", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
     "settings.db is a character device, not a file"},
    // SQLite would make the file it names, outside the data folder.
    {"DanglingLink", "", [](const fs::path& p) { fs::create_symlink("elsewhere.db", p); },
     "settings.db is a link to a missing file"},
    {"DanglingLinkAsItsLog", "-wal",
     [](const fs::path& p) { fs::create_symlink("elsewhere.db", p); },
     "settings.db-wal is a link to a missing file"},
};

class NotAFileTest : public SettingsTest, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, IsRefusedAtOnceAndLeftAloneUntilItIsGone) {
    const fs::path node = fs::path(path) += GetParam().suffix;
    GetParam().make(node);
    // symlink_status looks at the link itself and not at its target, so the check near the end
    // shows that the case did put something other than a regular file there.
    const auto kind = fs::symlink_status(node).type();
    {
        Settings settings(path);
        EXPECT_EQ(settings.NotSavingReason(), GetParam().told);
        EXPECT_TRUE(settings.MovedAside().empty());
        EXPECT_EQ(settings.ConnectionForTest(), nullptr);
        settings.SetInt("score", 7);
        settings.Commit();
        EXPECT_EQ(settings.GetInt("score"), 7);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines[0].text.find(GetParam().told), std::string::npos) << log.lines[0].text;

        // Once it is gone the store is made, with what was played meanwhile.
        fs::remove(node);
        // The first commit after the removal need not be the one that tries again, so up to 200
        // are allowed; the loop stops as soon as nothing is pending.
        for (int i = 0; i < 200 && settings.HasPending(); ++i) settings.Commit();
        EXPECT_FALSE(settings.HasPending());
        EXPECT_EQ(settings.NotSavingReason(), "");
    }
    EXPECT_EQ(Settings(path).GetInt("score"), 7);
    EXPECT_NE(kind, fs::file_type::regular);
    // The link target is relative, so SQLite would have made the file in the link's own folder,
    // which is where this looks.
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path() / "elsewhere.db"));
}

INSTANTIATE_TEST_SUITE_P(Settings, NotAFileTest, ::testing::ValuesIn(kNotAFile),
                         [](const auto& test) { return std::string(test.param.name); });

// What can become of the store while the game runs, and the folder it is in.
struct TakenAway {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& db)> act;
    bool keptAside;  // something was left at the store's place, to be set aside
};

// act runs while a Settings has the file open, and that connection may go on using a file no
// longer found at the path. Removing only the database still leaves its log to set aside, hence
// true for Removed; the two folder cases leave nothing there.
const TakenAway kTakenAway[] = {
    {"Truncated", [](const fs::path&, const fs::path& db) { fs::resize_file(db, 0); }, true},
    {"WrittenOver",
     [](const fs::path&, const fs::path& db) {
         const std::string bytes = ReadFile(db);
         // The same file at the same length, so a check of its size or identity alone would not
         // notice the change.
         WriteFile(db, std::string(bytes.size(), '\x11'));
     },
     true},
    {"Replaced",
     [](const fs::path& dir, const fs::path& db) {
         MakeWithSql(dir / "other.db",
                     "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                     "value NOT NULL); INSERT INTO settings VALUES('Best', 1)");
         // The rename puts a readable store with Best at 1 on the path while the open connection
         // keeps the old file. That 1 must not win over the 260 held.
         fs::rename(dir / "other.db", db);
     },
     true},
    {"Removed", [](const fs::path&, const fs::path& db) { fs::remove(db); }, true},
    {"LogRemoved", [](const fs::path&, const fs::path& db) { fs::remove(fs::path(db) += "-wal"); },
     true},
    {"FolderRemoved", [](const fs::path& dir, const fs::path&) { fs::remove_all(dir); }, false},
    {"FolderMoved",
     [](const fs::path& dir, const fs::path&) { fs::rename(dir, fs::path(dir) += "-moved"); },
     false},
};

class TakenAwayTest : public SettingsTest, public ::testing::WithParamInterface<TakenAway> {
protected:
    void TearDown() override {
        fs::remove_all(fs::path(dir) += "-moved");
        SettingsTest::TearDown();
    }
    // A store with a best and a list in its file (checkpointed, so the file itself holds them)
    // and one more commit in its log.
    void Fill(Settings& settings) {
        settings.KeepHighest("Best");
        settings.SetInt("Best", 260);
        settings.SetInt("HardBest", 152);
        settings.SetString("Levels", "[1,2]");
        settings.Commit();
        // Best, HardBest and Levels now lie in the database file, while the Score of 40 written
        // next is only in the log, so losing one or the other costs different values.
        settings.Checkpoint();
        settings.SetInt("Score", 40);
        settings.Commit();
    }
    void ExpectEverythingIn(const fs::path& db, int score) {
        {
            const Settings reopened(db);
            EXPECT_TRUE(reopened.MovedAside().empty());
            EXPECT_EQ(reopened.GetInt("Best"), 260);
            EXPECT_EQ(reopened.GetInt("HardBest"), 152);
            EXPECT_EQ(reopened.GetString("Levels"), "[1,2]");
            EXPECT_EQ(reopened.GetInt("Score"), score);
        }
        RawDb raw(db);
        EXPECT_EQ(raw.Rows("SELECT count(*) FROM highest WHERE key = 'Best' AND value = 260"),
                  (std::vector<std::vector<std::string>>{{"1"}}))
            << "the new store lacks the best's checked copy";
    }
    int Notes(const std::string& part) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](auto& l) {
            return l.text.find(part) != std::string::npos;
        }));
    }
};

TEST_P(TakenAwayTest, AtTheNextCommitEverythingHeldGoesIntoANewStore) {
    {
        Settings settings(path);
        Fill(settings);
        GetParam().act(dir, path);
        // Only Score is written after the loss. Best, HardBest and Levels must reach the new store
        // from what this Settings still holds.
        settings.SetInt("Score", 48);
        settings.Commit();
        EXPECT_EQ(settings.Rebuilds(), 1);
        EXPECT_EQ(settings.NotSavingReason(), "");
        EXPECT_FALSE(settings.HasPending());
        settings.SetInt("Score", 56);  // and it goes on in the new one
        settings.Commit();
        settings.Checkpoint();
        EXPECT_EQ(settings.Rebuilds(), 1);
    }
    EXPECT_EQ(Notes("while the game ran; writing everything the game holds into a new store"), 1);
    ExpectEverythingIn(path, 56);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // A log moved aside without its database counts too, since its name begins the same way.
        aside += entry.path().filename().string().starts_with("settings.db.corrupt-") ? 1 : 0;
    }
    EXPECT_EQ(aside > 0, GetParam().keptAside);
}

TEST_P(TakenAwayTest, AtQuitEverythingHeldGoesIntoANewStore) {
    {
        Settings settings(path);
        Fill(settings);
        // Nothing is pending here, so the destructor has to notice the loss by itself and write
        // out the held values, Score 40 among them.
        GetParam().act(dir, path);
    }
    ExpectEverythingIn(path, 40);
}

INSTANTIATE_TEST_SUITE_P(Settings, TakenAwayTest, ::testing::ValuesIn(kTakenAway),
                         [](const auto& test) { return std::string(test.param.name); });

// A store of the first layout, its settings in a table without rowid, opens with every row
// and leaves the file in the rowid table with the version raised, once and for good.
TEST_F(SettingsTest, FirstLayoutIsCarriedIntoTheRowidTable) {
    // All digits, yet it must stay a text when carried over. Ratio below is neither a whole number
    // nor a text, so only HasKey and the raw column type can vouch for it.
    const std::string board(605, '7');
    MakeWithSql(path,
                "PRAGMA page_size = 1024;"
                "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                "WITHOUT ROWID; PRAGMA user_version = 1;"
                "INSERT INTO settings VALUES('Score', 41), ('Matrix', '" +
                    board +
                    "'), ('Levels', '[1,2]'), ('Ratio', 0.5);"
                    "CREATE TABLE highest(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, "
                    "sum INTEGER NOT NULL) WITHOUT ROWID;");
    using Rows = std::vector<std::vector<std::string>>;
    const auto check = [&](Settings& settings, int score) {
        EXPECT_TRUE(settings.MovedAside().empty());
        EXPECT_EQ(settings.GetInt("Score"), score);
        EXPECT_EQ(settings.GetString("Matrix"), board);
        EXPECT_EQ(settings.GetString("Levels"), "[1,2]");
        EXPECT_TRUE(settings.HasKey("Ratio"));
        sqlite3* conn = settings.ConnectionForTest();
        EXPECT_EQ(RawDb::RowsOn(conn, "PRAGMA user_version"), (Rows{{"2"}}));
        EXPECT_EQ(RawDb::RowsOn(conn, "SELECT wr FROM pragma_table_list WHERE name = 'settings'"),
                  (Rows{{"0"}}));
        // In key order the rows are Levels, Matrix, Ratio and Score, hence text, text, real,
        // integer: carrying them over must not convert a value.
        EXPECT_EQ(RawDb::RowsOn(conn, "SELECT typeof(value) FROM settings ORDER BY key"),
                  (Rows{{"text"}, {"text"}, {"real"}, {"integer"}}));
    };
    {
        Settings settings(path);
        check(settings, 41);
        settings.SetInt("Score", 42);
    }
    Settings settings(path);
    check(settings, 42);
    EXPECT_EQ(log.lines, std::vector<LogLine>{});
}

TEST_F(SettingsTest, DamagedFileIsReadRowByRowAndEveryReadableRowKept) {
    MakeWithSql(path,
                "PRAGMA page_size = 1024;"
                "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                "WITHOUT ROWID; PRAGMA user_version = 1;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO settings SELECT printf('a-key-of-some-length-%03d', i), i * 7 "
                "FROM n");
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 12u * 1024u);
    // Pages count from 1, so offset 6 * 1024 starts page 7. With keys of 24 characters a page of
    // 1024 bytes holds a few dozen rows, so one lost leaf costs far fewer than the 100 allowed
    // below.
    std::fill_n(bytes.begin() + 6 * 1024L, 1024, '\x5a');  // one leaf in the middle
    WriteFile(path, bytes);

    // Counts the keys still present and checks each against i * 7, since a row recovered with a
    // wrong value must not pass as kept.
    const auto keptRows = [](const Settings& settings) {
        int kept = 0;
        for (int i = 1; i <= 400; ++i) {
            const std::string key = fmt::format("a-key-of-some-length-{:03}", i);
            if (!settings.HasKey(key)) continue;
            ++kept;
            EXPECT_EQ(settings.GetInt(key), i * 7) << key;
        }
        return kept;
    };
    int kept = 0;
    {
        Settings settings(path);
        ASSERT_FALSE(settings.MovedAside().empty());
        kept = keptRows(settings);
    }
    EXPECT_GT(kept, 300) << "one damaged page took most of the rows with it";
    EXPECT_LT(kept, 400);
    const Settings reopened(path);  // and they are in the new file
    EXPECT_TRUE(reopened.MovedAside().empty());
    EXPECT_EQ(keptRows(reopened), kept);
}

TEST_F(SettingsTest, ValueKeptHighestSurvivesALoweredRowAndADamagedCopy) {
    {
        Settings settings(path);
        settings.KeepHighest("Best");
        settings.SetInt("Best", 300);
        settings.Commit();
        settings.SetInt("Best", 12);  // a lower write is no write
        EXPECT_EQ(settings.GetInt("Best"), 300);
        EXPECT_FALSE(settings.HasPending());
    }
    {
        RawDb raw(path);
        raw.Exec("UPDATE settings SET value = 5 WHERE key = 'Best'");  // the row's page damaged
        // Without a WHERE this breaks the sum of each row in the table. As the settings row now
        // says 5, the 300 has to come from another copy.
        raw.Exec("UPDATE highest SET sum = sum + 1");                  // and one copy's
    }
    {
        // The test only reads here, so the 300 found in the row afterwards was put back by the
        // store itself.
        const Settings settings(path);
        EXPECT_EQ(settings.GetInt("Best"), 300);
    }
    RawDb raw(path);
    EXPECT_EQ(raw.Rows("SELECT value FROM settings WHERE key = 'Best'"),
              (std::vector<std::vector<std::string>>{{"300"}}))
        << "the row was not put back";
}

// The first page holds the schema: with it gone SQLite reads nothing, and the copies are found
// in the raw pages. The first copy's page is wiped too, so the second alone must carry it.
TEST_F(SettingsTest, ValueKeptHighestOutlivesALostSchemaPage) {
    int64_t copyPage = 0;
    {
        Settings settings(path);
        settings.KeepHighest("Best");
        settings.SetInt("Best", 4321);
        settings.SetString("Other", std::string(3000, 'x'));  // more pages than the three
        settings.Commit();
        // The page number is asked of the schema while that can still be read; the first page is
        // wiped further down.
        copyPage = [&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(settings.ConnectionForTest(),
                               "SELECT rootpage FROM sqlite_schema WHERE name = 'highest'", -1,
                               &stmt, nullptr);
            sqlite3_step(stmt);
            const int64_t page = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
            return page;
        }();
    }
    ASSERT_GT(copyPage, 1);
    std::string bytes = ReadFile(path);
    std::fill_n(bytes.begin(), 1024, '\0');
    // Page 3, for example, starts at byte (3 - 1) * 1024 = 2048. A page number of 0 would start
    // before the buffer, which the assertion above rules out.
    std::fill_n(bytes.begin() + (copyPage - 1) * 1024, 1024, '\0');
    WriteFile(path, bytes);

    const Settings settings(path);
    EXPECT_FALSE(settings.MovedAside().empty());
    EXPECT_EQ(settings.GetInt("Best"), 4321);
    EXPECT_FALSE(settings.HasKey("Other")) << "only checked copies come from raw pages";
}

TEST_F(SettingsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    std::vector<fs::path> moved;
    for (const std::string garbage : {"first garbage", "second garbage", "third garbage"}) {
        // Each pass writes new garbage over the store the previous pass left at the path, so three
        // files in turn are moved away from the same name.
        WriteFile(path, garbage + std::string(600, '!'));
        const Settings settings(path);
        moved.push_back(settings.MovedAside());
    }
    // The lengths 13, 14 and 13 are those of the three texts. Had a later move reused a name, an
    // earlier entry would now read as later garbage.
    EXPECT_EQ(ReadFile(moved[0]).substr(0, 13), "first garbage");
    EXPECT_EQ(ReadFile(moved[1]).substr(0, 14), "second garbage");
    EXPECT_EQ(ReadFile(moved[2]).substr(0, 13), "third garbage");
}

}  // namespace
}  // namespace engine
