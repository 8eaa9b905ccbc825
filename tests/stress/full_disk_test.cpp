// The data folder on a small file system of its own (a tmpfs with a size cap, mounted over the
// test's folder), filled to the last byte while a game is played: the game plays on and says
// that progress is not being saved, sets nothing aside, and once the space comes back writes
// everything it kept, so that the next start resumes the very game that was on screen.
//
// Mounting needs root (CI runs as root); make stress runs it, make test skips it.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

// Room for the store, its log and the log file, and little more.
constexpr const char* kSize = "size=1m";

class FullDisk : public testing_support::SessionTest {
protected:
    void SetUp() override {
        if (!stress::FullRun()) GTEST_SKIP() << "mounts a file system: make stress runs it";
        if (::mount("stackfall-full-disk", dataDir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    kSize) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                         << "); it needs root";
        }
        mounted = true;
    }

    void TearDown() override {
        Quit();
        if (mounted) ::umount2(dataDir.Path().c_str(), MNT_DETACH);
    }

    // Writes a file until the file system refuses another byte; returns how many it took.
    size_t FillTheDisk() {
        const fs::path filler = dataDir.Path() / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        size_t written = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        // The last partial block: down to the byte.
        while (::write(fd, block.data(), 1) == 1) ++written;
        ::close(fd);
        return written;
    }

    void FreeTheDisk() { fs::remove(dataDir.Path() / "filler"); }

    bool AnythingSetAside() const {
        for (const auto& entry : fs::directory_iterator(dataDir.Path())) {
            if (entry.path().filename().string().starts_with("settings.db.corrupt-")) return true;
        }
        return false;
    }

    // A player's few seconds: a turn or a hold, a step aside, and the piece left to fall, so
    // that every fall step saves and the board fills slowly enough to stay in play.
    void PlayFor(int steps, int& framesNotSaving) {
        for (int i = 0; i < steps; ++i) {
            Click(i % 3 == 0 ? "rotate" : "hold");
            const char* side = i % 2 ? "left" : "right";
            Press(side);
            Frames(6);
            Release(side);
            for (int f = 0; f < 40; ++f) {
                Frames(1);
                if (!Rt().GetSettings().NotSavingReason().empty()) ++framesNotSaving;
            }
        }
        ASSERT_EQ(State()["mode"], "Classic");
        ASSERT_FALSE(State()["current"].empty()) << "the game ended; the test wants it in play";
    }

    bool mounted = false;
};

TEST_F(FullDisk, FilledDuringPlayNothingIsSetAsideAndNothingLost) {
    SessionOptions options;
    options.ads = "none";
    options.seed = 11;
    Launch(options);
    Click(stress::ModeButton(stress::Mode::Classic));
    int beforeFull = 0;
    PlayFor(6, beforeFull);
    EXPECT_EQ(beforeFull, 0) << "saving failed before the disk was full";

    const size_t filled = FillTheDisk();
    int whileFull = 0;
    PlayFor(20, whileFull);
    EXPECT_GT(whileFull, 0) << "the full disk was never noticed";
    const std::string reason = Rt().GetSettings().NotSavingReason();

    FreeTheDisk();
    int afterFreed = 0;
    PlayFor(2, afterFreed);
    Frames(2);
    EXPECT_TRUE(Rt().GetSettings().NotSavingReason().empty())
        << "still not saving once space came back";
    EXPECT_FALSE(Rt().GetSettings().HasPending());
    const engine::JsonValue onScreen = State();
    Quit();

    EXPECT_FALSE(AnythingSetAside());
    const stress::StoreFile file = stress::ReadStoreFile(dataDir.Path() / "settings.db");
    EXPECT_EQ(file.integrity, "ok");
    EXPECT_EQ(stress::IntOr(file.keys, "Score", -1), onScreen["score"].get<int>());
    EXPECT_EQ(stress::IntOr(file.keys, "Best", 0), onScreen["best"].get<int>());

    Launch(options);
    Click(stress::ModeButton(stress::Mode::Classic));
    EXPECT_TRUE(stress::ResumesExactly(State(), file.keys, stress::Mode::Classic));
    EXPECT_EQ(State()["board"], onScreen["board"]);
    EXPECT_EQ(State()["current"], onScreen["current"]);
    std::cout << fmt::format(
        "full disk: filled with {} bytes on a 1 MiB tmpfs; {} frames of play not saved (\"{}\"), "
        "{} once space came back; nothing set aside, the game resumed exactly (score {}, best "
        "{})\n",
        filled, whileFull, reason, afterFreed, onScreen["score"].get<int>(),
        onScreen["best"].get<int>());
}

}  // namespace
