// A store that cannot be opened for a while (an I/O error, a full disk, a file it may not open,
// another program's lock) is never taken for a damaged one: the file stays as it is, the player
// is told that progress is not being saved, and what is played meanwhile reaches the file once
// it can be opened again.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"
#include "stress/faulty_vfs.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using stress::FaultyVfs;

// One row of the fault table: the operation FaultyVfs has to fail, the SQLite code it reports, and
// the reason the store must then give. Different codes may share one reason: SQLITE_CANTOPEN and
// SQLITE_PERM both expect "the saved data cannot be written".
struct OpenFault {
    const char* name;
    FaultyVfs::Op op;
    int code;
    const char* told;  // what the player reads after "Progress is not being saved: "
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// OpenFault. Without it a failing parameter is printed as raw bytes.
void PrintTo(const OpenFault& fault, std::ostream* out) {
    *out << fault.name;
}

// The names end up in the test names through the generator below, so they must be unique and made
// of letters and digits.
const OpenFault kOpenFaults[] = {
    {"ReadError", FaultyVfs::Op::Read, SQLITE_IOERR_READ, "the disk reports an error"},
    {"CannotOpen", FaultyVfs::Op::Open, SQLITE_CANTOPEN, "the saved data cannot be written"},
    {"PermissionDenied", FaultyVfs::Op::Open, SQLITE_PERM, "the saved data cannot be written"},
    {"DiskFull", FaultyVfs::Op::Write, SQLITE_FULL, "the disk is full"},
};

class OpenFaultTest : public testing::TestWithParam<OpenFault> {
protected:
    // Saves known values while no fault is installed. The store closes when SetUp returns, so a
    // test body opens the finished file afresh.
    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Settings good(db);
        good.KeepHighest("Best");
        good.SetInt("Best", 248);
        good.SetString("Levels", "three levels");
        good.SetInt("Score", 40);
        good.Commit();
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    // Nothing beside the store's own files: no copy set aside.
    void ExpectNothingSetAside() const {
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("settings.db.corrupt"))
                << entry.path();
        }
    }

    // Declared before db, whose initializer reads dir.Path(): members are initialized in the order
    // of their declaration.
    testing_support::TempDir dir;
    fs::path db = dir.Path() / "settings.db";
    engine::CapturingLog log;
};

TEST_P(OpenFaultTest, FileIsKeptAndSavedOnceItCanBeOpened) {
    const OpenFault& fault = GetParam();
    {
        // Declared before the store so that it is destroyed after it: the store still closes
        // through this disk.
        FaultyVfs disk;
        // Set before the store is constructed, so that opening it already meets the fault.
        disk.FailNth(fault.op, 1, true, fault.code);
        engine::Settings store(db);
        // A read fault may hide the values; nothing else may lower them.
        if (fault.op == FaultyVfs::Op::Write) {
            EXPECT_EQ(store.GetInt("Best"), 248);
        }
        store.KeepHighest("Best");
        store.SetInt("Best", 300);
        store.SetInt("Score", 0);
        for (int frame = 0; frame < 200; ++frame) store.Commit();
        EXPECT_EQ(store.NotSavingReason(), fault.told);
        EXPECT_TRUE(store.HasPending());
        EXPECT_TRUE(store.MovedAside().empty());

        disk.Heal();
        // The retry need not come with the first Commit after healing. The cap of 200 turns a
        // store that stays stuck into a failed expectation instead of an endless loop.
        for (int frame = 0; frame < 200 && store.HasPending(); ++frame) store.Commit();
        EXPECT_FALSE(store.HasPending()) << "the file never took what was kept";
        EXPECT_EQ(store.NotSavingReason(), "");
        // Guards against a pass in which the fault was never met.
        EXPECT_GT(disk.Injected(), 0);
    }
    ExpectNothingSetAside();
    // The store is closed and the faulty disk gone, so these values come from the file. Best rose
    // from 248 to 300, Score fell from 40 to 0, and Levels, untouched during the fault, must have
    // survived.
    engine::Settings reopened(db);
    EXPECT_EQ(reopened.GetInt("Best"), 300);
    EXPECT_EQ(reopened.GetInt("Score"), 0);
    EXPECT_EQ(reopened.GetString("Levels"), "three levels");
}

INSTANTIATE_TEST_SUITE_P(Faults, OpenFaultTest, testing::ValuesIn(kOpenFaults),
                         [](const testing::TestParamInfo<OpenFault>& each) {
                             return std::string(each.param.name);
                         });

// TEST_F works on this parameterized fixture as long as neither SetUp nor the body calls GetParam,
// which needs a parameter.
TEST_F(OpenFaultTest, StartWaitsOutAnotherProgramsShortLock) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // The lock is taken before the thread starts, so it is surely held when the thread begins its
    // wait. The 41 stays invisible to other connections until COMMIT; reading it below shows that
    // the store waited.
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE settings SET value = 41 WHERE key = 'Score'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    {
        engine::Settings store(db);
        // Joined after the store is constructed, since joining earlier would end the lock before
        // anything had to wait for it. No ASSERT may return between the thread's start and this
        // line: destroying a joinable std::thread ends the program.
        release.join();
        EXPECT_EQ(store.NotSavingReason(), "");
        EXPECT_EQ(store.GetInt("Score"), 41);
        store.SetInt("Score", 42);
    }
    // There was no Commit after SetInt, so finding 42 shows that closing the store saves what is
    // pending.
    EXPECT_EQ(engine::Settings(db).GetInt("Score"), 42);
    EXPECT_EQ(log.lines, std::vector<engine::LogLine>{});
}

TEST_F(OpenFaultTest, NewerSchemaIsLeftAloneAndReadOnly) {
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "PRAGMA user_version = 3", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    {
        engine::Settings store(db);
        EXPECT_EQ(store.GetInt("Best"), 248);  // shown, never written over
        EXPECT_EQ(store.NotSavingReason(), "the saved data comes from a newer version of the game");
        store.SetInt("Score", 1);
    }
    ExpectNothingSetAside();
    // Reads the row with plain SQLite, so the check does not depend on how Settings treats a newer
    // file. Score must still be 40, not the 1 set above.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT value FROM settings WHERE key = 'Score'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 40);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(OpenFaultTest, SecondStoreOnTheSameFileIsKeptOut) {
    engine::Settings first(db);
    engine::Settings second(db);
    EXPECT_EQ(second.NotSavingReason(), "the saved data is in use by another program");
    second.SetInt("Best", 1);
    second.SetInt("Score", 1);
    // Gives the second store many chances to write its 1s. The first must still see 248 and go on
    // saving without complaint.
    for (int frame = 0; frame < 200; ++frame) second.Commit();
    first.SetInt("Score", 77);
    first.Commit();
    EXPECT_EQ(first.GetInt("Best"), 248);
    EXPECT_EQ(first.NotSavingReason(), "");
}

}  // namespace
