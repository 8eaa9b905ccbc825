// A disk that fails a write or a sync, once or from then on: the game goes on, says so once, and
// loses nothing it had committed before.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "stress/faulty_vfs.h"
#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

using stress::FaultyVfs;

struct Fault {
    const char* name;
    FaultyVfs::Op op;
    int nth;  // counting from the moment the disk turns bad
    bool persistent;
    int code;
    bool healsBeforeQuit;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

const Fault kFaults[] = {
    {"OneFailedLogWrite", FaultyVfs::Op::Write, 1, false, SQLITE_IOERR_WRITE, false},
    {"WriteFailingMidCommit", FaultyVfs::Op::Write, 4, false, SQLITE_IOERR_WRITE, false},
    {"DiskFullForAWhile", FaultyVfs::Op::Write, 1, true, SQLITE_FULL, true},
    {"DiskStopsTakingWrites", FaultyVfs::Op::Write, 1, true, SQLITE_IOERR_WRITE, false},
    {"OneFailedSync", FaultyVfs::Op::Sync, 1, false, SQLITE_IOERR_FSYNC, false},
    {"SyncsKeepFailing", FaultyVfs::Op::Sync, 1, true, SQLITE_IOERR_FSYNC, false},
};

constexpr const char* kCannotSave = "settings: cannot save";
constexpr const char* kWorksAgain = "works again";
constexpr const char* kCheckpointFailed = "settings: checkpoint of";

class FaultInjection : public testing_support::SessionTest,
                       public testing::WithParamInterface<Fault> {
protected:
    // Plays with the in-game controls and keeps what the file must hold: the store as it was at
    // the end of the last frame that left nothing pending.
    void Play(double seconds) {
        static const char* kPlay[] = {"rotate",      "hold",          "press left", "release left",
                                      "press right", "release right", "press down", "release down"};
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (rng() % 8 == 0) {
                Act(kPlay[rng() % std::size(kPlay)]);
            } else {
                Frames(1);
            }
            NoteCommit();
        }
    }
    void NoteCommit() {
        if (!Rt().GetSettings().HasPending()) committed = stress::StoreContents(Rt().GetSettings());
    }

    int Logged(std::string_view part) const {
        return static_cast<int>(
            std::count_if(log.lines.begin(), log.lines.end(),
                          [&](const auto& l) { return l.text.find(part) != std::string::npos; }));
    }

    std::mt19937 rng{17};
    engine::JsonValue committed;
};

TEST_P(FaultInjection, TheGameGoesOnSaysSoOnceAndLosesNothingCommitted) {
    const Fault& fault = GetParam();
    FaultyVfs disk;  // before the store opens, so that the store's files go through it
    SessionOptions options;
    options.levels = stress::QuickLevels(2);
    options.seed = 9;
    options.ads = "none";
    Launch(options);
    Click("mode-classic");
    Play(3);

    disk.FailNth(fault.op, fault.nth, fault.persistent, fault.code);
    const auto atFault = State();
    Play(2);
    // To the game over and half a minute in its menu, when no game runs and the store
    // checkpoints (and syncs), then on.
    Press("down");
    for (int frame = 0; frame < 60 * 120 && !State()["visible"]["lostMenu"]; ++frame) {
        Frames(1);
        NoteCommit();
    }
    Release("down");
    ASSERT_TRUE(State()["visible"]["lostMenu"]);
    Click("give-up");
    NoteCommit();
    for (int frame = 0; frame < 31 * 60; ++frame) {
        Frames(1);
        NoteCommit();
    }
    Click("restart");
    NoteCommit();
    Play(2);
    EXPECT_GT(disk.Injected(), 0) << "the disk never failed";
    EXPECT_EQ(State()["mode"], "Classic");
    EXPECT_NE(State()["board"], atFault["board"]) << "the game stopped when the disk failed";
    EXPECT_FALSE(State()["visible"]["gameOverMenu"]);

    if (fault.healsBeforeQuit) {
        disk.Heal();
        Play(1);
    }
    session->Quit();
    NoteCommit();
    Quit();
    disk.Heal();

    const bool writes = fault.op == FaultyVfs::Op::Write;
    // A single failed write is taken by the commit's own second try; only a lasting one shows.
    const bool outage = writes && fault.persistent;
    EXPECT_EQ(Logged(kCannotSave), outage ? 1 : 0);
    EXPECT_EQ(Logged(kWorksAgain), outage && fault.healsBeforeQuit ? 1 : 0);
    // A write fault may or may not reach a checkpoint; a sync fault hits the first one.
    EXPECT_EQ(Logged(kCheckpointFailed), writes ? std::min(Logged(kCheckpointFailed), 1) : 1);

    const stress::StoreFile file = stress::ReadStoreFile(dataDir.Path() / "settings.db");
    EXPECT_EQ(file.integrity, "ok");
    EXPECT_EQ(file.keys, committed) << "the file lost or gained what the game had committed";
    Launch(options);
    Click("mode-classic");
    EXPECT_TRUE(stress::ResumesExactly(State(), committed, stress::Mode::Classic));
    Quit();  // the store's files go through the disk: close them first
}

INSTANTIATE_TEST_SUITE_P(Disks, FaultInjection, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& each) {
                             return std::string(each.param.name);
                         });

}  // namespace
