// A game killed with SIGKILL at any moment resumes exactly as it last committed: the child plays
// on one data dir trial after trial, tells the test each state before and after its commit, and
// is killed at random moments or right inside a commit.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/runs/headless_runner.h"
#include "app/scene/session.h"
#include "game/control_game.h"
#include "save/daily_manager.h"
#include "save/level_manager.h"
#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevels = 200;

// A kill inside a commit: the child's own timer sends SIGKILL `delay` after the hook of its
// commit number `commit` (from 1) has run, while SQLite writes the log or just after.
struct KillInCommit {
    int commit = 0;  // 0: no timer, the test kills the child at a random moment
    std::chrono::nanoseconds delay{};
};

// The child's reports, one per line: "P <keys>" when a commit begins (the hook runs before
// SQLite writes anything) and "C" once the frame has ended with nothing left pending.
class CommitReporter {
public:
    CommitReporter(int fd, const engine::Settings& settings, KillInCommit plan)
        : fd(fd), settings(settings), plan(plan) {}

    static int BeforeCommit(void* self) {
        auto& r = *static_cast<CommitReporter*>(self);
        r.Send("P " + stress::StoreContents(r.settings).dump() + "\n");
        r.inFlight = true;
        if (++r.commits == r.plan.commit) r.ArmKill();
        return 0;  // go on with the commit
    }
    void AfterFrame() {
        if (inFlight && !settings.HasPending()) {
            Send("C\n");
            inFlight = false;
        }
    }
    void Send(const std::string& line) const {
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = write(fd, line.data() + done, line.size() - done);
            if (n <= 0) _exit(4);  // the test has gone
            done += static_cast<size_t>(n);
        }
    }

private:
    void ArmKill() const {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGKILL;
        timer_t timer{};
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) _exit(5);
        itimerspec when{};
        when.it_value.tv_nsec = static_cast<long>(plan.delay.count()) + 1;  // 0 would disarm
        if (timer_settime(timer, 0, &when, nullptr) != 0) _exit(5);
    }

    int fd;
    const engine::Settings& settings;
    KillInCommit plan;
    int commits = 0;
    bool inFlight = false;
};

// The child: plays until it is killed. It never returns into the test program.
[[noreturn]] void PlayUntilKilled(const fs::path& dir, uint64_t seed, int fd, KillInCommit plan) {
    try {
        SessionOptions options;
        options.dataDir = dir;
        options.seed = seed;
        options.levels = stress::QuickLevels(kLevels);
        Session session(options);
        engine::Settings& settings = session.Runtime().GetSettings();
        sqlite3* db = settings.ConnectionForTest();
        CommitReporter reporter(fd, settings, plan);
        if (!db) {
            reporter.Send("E the store did not open\n");
            _exit(3);
        }
        sqlite3_commit_hook(db, &CommitReporter::BeforeCommit, &reporter);
        platform::headless::HeadlessBackend backend(session.Runtime());
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (;;) {
            if (rng() % 6 == 0) PerformAction(backend, stress::RandomControl(rng));
            backend.Step();
            reporter.AfterFrame();
        }
    } catch (const std::exception& e) {
        const std::string line = std::string("E ") + e.what() + "\n";
        [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
    }
    _exit(3);
}

// What one trial's child reported.
struct Reports {
    std::vector<engine::JsonValue> begun;  // every commit begun, in order
    int lastConfirmed = -1;                // index in `begun` of the last commit confirmed
    std::string error;

    // Complete lines only: the kill may cut the last one short.
    void Take(std::string& buffer) {
        size_t start = 0;
        for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(buffer.data() + start, end - start);
            if (line.starts_with("P ")) {
                begun.push_back(engine::ParseJson(line.substr(2)));
            } else if (line == "C") {
                lastConfirmed = static_cast<int>(begun.size()) - 1;
            } else if (line.starts_with("E ")) {
                error = std::string(line.substr(2));
            }
        }
        buffer.erase(0, start);
    }
};

struct Trial {
    Reports reports;
    int signal = 0;    // what ended the child
    int exitCode = 0;  // when it ended by itself
};

class KillTest : public testing_support::SessionTest {
protected:
    // Forks a child that plays on `chain` and kills it after `killAfter`, unless its own timer
    // has killed it inside a commit before.
    Trial RunChild(uint64_t seed, std::chrono::microseconds killAfter, KillInCommit plan) {
        Trial trial;
        Kill([&](int fd) { PlayUntilKilled(chain.Path(), seed, fd, plan); }, killAfter,
             [&](std::string& buffer) { trial.reports.Take(buffer); }, trial.signal,
             trial.exitCode);
        return trial;
    }

    // Forks a child that runs `play` on the write end of a pipe, hands what it writes to `take`
    // as it comes, and kills it after `killAfter` unless it has ended.
    template <class Play, class Take>
    void Kill(Play play, std::chrono::microseconds killAfter, Take take, int& signal,
              int& exitCode) {
        Quit();  // the child starts its own game; one runtime per process
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            play(fds[1]);
        }
        close(fds[1]);
        std::string buffer;
        const auto deadline = Clock::now() + killAfter;
        bool killed = false;
        char chunk[65536];
        for (;;) {
            int waitMs = -1;
            if (!killed) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                waitMs = static_cast<int>(std::max<int64_t>(0, left.count()));
            }
            pollfd p{fds[0], POLLIN, 0};
            const int ready = poll(&p, 1, waitMs);
            if (ready > 0) {
                const ssize_t n = read(fds[0], chunk, sizeof chunk);
                if (n <= 0) break;  // every write end is closed: the child is gone
                buffer.append(chunk, static_cast<size_t>(n));
                take(buffer);
            }
            if (!killed && Clock::now() >= deadline) {
                kill(pid, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) signal = WTERMSIG(status);
        if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    }

    // Starts the game on a copy of the chain's files, so the check leaves them as the kill did.
    void LaunchOnCopy(SessionOptions options = {}) {
        Quit();
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
            const fs::path from = chain.Path() / name;
            const fs::path to = dataDir.Path() / name;
            std::error_code ec;
            fs::remove(to, ec);
            if (fs::exists(from)) fs::copy_file(from, to);
        }
        options.levels = stress::QuickLevels(kLevels);
        Launch(options);
    }

    testing_support::TempDir chain;
};

TEST_F(KillTest, AGameKilledAtAnyMomentResumesExactlyAsLastCommitted) {
    const int trials = stress::Runs(24, 1000);
    std::mt19937_64 rng(20240611);
    engine::JsonValue before = engine::JsonValue::object();  // what the last check found
    int resumedInFlight = 0;
    int killedInCommit = 0;
    int bestClassic = 0;
    int bestHard = 0;
    int unlocked = 0;

    for (int t = 0; t < trials; ++t) {
        SCOPED_TRACE(testing::Message() << "trial " << t);
        log.Clear();  // the checks' launches only; a thousand of them add up
        // Half the kills at any moment, start-up included; half inside a commit.
        KillInCommit plan;
        auto after = std::chrono::microseconds(rng() % 400000);
        if (t % 2 == 1) {
            plan = {1 + static_cast<int>(rng() % 40), std::chrono::nanoseconds(rng() % 30000)};
            after = std::chrono::seconds(20);
        }
        const Trial trial = RunChild(rng(), after, plan);
        ASSERT_EQ(trial.signal, SIGKILL)
            << "the child ended by itself (exit " << trial.exitCode << "): " << trial.reports.error;

        // The file holds the last confirmed commit, or the one the kill caught in flight.
        const Reports& r = trial.reports;
        std::vector<engine::JsonValue> allowed = {
            r.lastConfirmed >= 0 ? r.begun[static_cast<size_t>(r.lastConfirmed)] : before};
        for (size_t i = r.lastConfirmed >= 0 ? static_cast<size_t>(r.lastConfirmed) + 1 : 0;
             i < r.begun.size(); ++i) {
            allowed.push_back(r.begun[i]);
        }
        if (allowed.size() > 1) ++killedInCommit;

        const stress::StoreFile file = stress::ReadStoreFile(chain.Path() / "settings.db");
        if (file.exists) {
            ASSERT_EQ(file.integrity, "ok");
        }
        const auto match = std::find(allowed.begin(), allowed.end(), file.keys);
        ASSERT_NE(match, allowed.end()) << "the store holds a state the game never committed:\n"
                                        << file.keys.dump() << "\nlast committed:\n"
                                        << allowed.front().dump();
        if (match != allowed.begin()) ++resumedInFlight;
        for (const auto& entry : fs::directory_iterator(chain.Path())) {
            ASSERT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << "a killed store was taken for a broken one: " << entry.path();
        }

        // Never backwards, whatever the kill cut short.
        const int classic = stress::IntOr(file.keys, "Best", 0);
        const int hard = stress::IntOr(file.keys, "TestHardMode222222Best", 0);
        const int levels = stress::UnlockedLevels(file.keys);
        EXPECT_GE(classic, bestClassic);
        EXPECT_GE(hard, bestHard);
        EXPECT_GE(levels, unlocked);
        bestClassic = std::max(bestClassic, classic);
        bestHard = std::max(bestHard, hard);
        unlocked = std::max(unlocked, levels);

        for (const stress::Mode mode : {stress::Mode::Classic, stress::Mode::HardMode}) {
            LaunchOnCopy();
            if (file.exists && !file.keys.empty()) {
                EXPECT_EQ(State()["unlockedLevels"], std::max(1, levels));
            }
            Click(stress::ModeButton(mode));
            ASSERT_TRUE(stress::ResumesExactly(State(), file.keys, mode));
        }
        before = file.keys;
    }
    Quit();
    std::cout << "[ kill     ] " << trials << " kills, " << killedInCommit << " inside a commit, "
              << resumedInFlight << " kept the commit in flight; best " << bestClassic << " / "
              << bestHard << ", " << unlocked << " levels unlocked\n";
}

// The day's counted attempt is never resumed, so a kill ends it: it must count what its last
// commit held, as a close would have. The child reports the score each commit carries:
// "P <score> <1 while the attempt counts>" as the commit begins, "C" once it has landed.
constexpr int32_t kKilledDay = 20261224;

class ScoreReporter {
public:
    ScoreReporter(int fd, const engine::Settings& settings) : fd(fd), settings(settings) {}

    static int BeforeCommit(void* self) {
        auto& r = *static_cast<ScoreReporter*>(self);
        const ControlGame* game = ControlGame::instance;
        const DailyManager* day = DailyManager::instance;
        r.Send(
            fmt::format("P {} {}\n", game ? game->score : -1, day && day->AttemptCounts() ? 1 : 0));
        r.inFlight = true;
        return 0;
    }
    void AfterFrame() {
        if (inFlight && !settings.HasPending()) {
            Send("C\n");
            inFlight = false;
        }
    }
    void Send(const std::string& line) const {
        if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    }

private:
    int fd;
    const engine::Settings& settings;
    bool inFlight = false;
};

[[noreturn]] void PlayDailyUntilKilled(const fs::path& dir, uint64_t seed, int fd) {
    try {
        SessionOptions options;
        options.dataDir = dir;
        options.seed = seed;
        options.ads = "none";
        options.today = kKilledDay;
        Session session(options);
        engine::Settings& settings = session.Runtime().GetSettings();
        ScoreReporter reporter(fd, settings);
        sqlite3* db = settings.ConnectionForTest();
        if (!db) {
            reporter.Send("E the store did not open\n");
            _exit(3);
        }
        sqlite3_commit_hook(db, &ScoreReporter::BeforeCommit, &reporter);
        platform::headless::HeadlessBackend backend(session.Runtime());
        backend.Step();  // the scene's OnStart
        for (const ScriptAction& action : ParseScript("0 mode daily\n0 daily-play\n")) {
            PerformAction(backend, action);
            backend.Step();
            reporter.AfterFrame();
        }
        // A few pieces dropped at once, so that the attempt has a score; then play at a few
        // times real speed, where the kill lands mid-game.
        PerformAction(backend, ParseScript("0 press down").front());
        while (ControlGame::instance->score < 40) {
            backend.Step();
            reporter.AfterFrame();
        }
        PerformAction(backend, ParseScript("0 release down").front());
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (;;) {
            if (rng() % 30 == 0) {
                static const char* const kMoves[] = {"press left", "release left", "press right",
                                                     "release right", "rotate"};
                PerformAction(backend, ParseScript(std::string("0 ") + kMoves[rng() % 5]).front());
            }
            backend.Step();
            reporter.AfterFrame();
            usleep(1000);
        }
    } catch (const std::exception& e) {
        const std::string line = std::string("E ") + e.what() + "\n";
        [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
    }
    _exit(3);
}

struct ScoreReports {
    std::vector<std::pair<int32_t, int>> begun;  // score and counting, per commit begun
    int lastConfirmed = -1;
    std::string error;

    void Take(std::string& buffer) {
        size_t start = 0;
        for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = buffer.substr(start, end - start);
            int32_t score = 0;
            int counting = 0;
            if (std::sscanf(line.c_str(), "P %d %d", &score, &counting) == 2) {
                begun.emplace_back(score, counting);
            } else if (line == "C") {
                lastConfirmed = static_cast<int>(begun.size()) - 1;
            } else if (line.starts_with("E ")) {
                error = line.substr(2);
            }
        }
        buffer.erase(0, start);
    }
};

TEST_F(KillTest, AKilledDailyAttemptCountsTheScoreOfItsLastCommit) {
    const int trials = stress::Runs(4, 60);
    std::mt19937_64 rng(20261224);
    int killedInPlay = 0;
    int best = 0;
    for (int t = 0; t < trials; ++t) {
        SCOPED_TRACE(testing::Message() << "trial " << t);
        fs::remove_all(chain.Path());
        fs::create_directories(chain.Path());
        const uint64_t seed = rng();
        ScoreReports reports;
        int signal = 0;
        int exitCode = 0;
        Kill([&](int fd) { PlayDailyUntilKilled(chain.Path(), seed, fd); },
             std::chrono::milliseconds(300 + rng() % 2000),
             [&](std::string& buffer) { reports.Take(buffer); }, signal, exitCode);
        ASSERT_EQ(signal, SIGKILL)
            << "the child ended by itself (exit " << exitCode << "): " << reports.error;
        ASSERT_GE(reports.lastConfirmed, 0) << "killed before its first commit";

        const stress::StoreFile file = stress::ReadStoreFile(chain.Path() / "settings.db");
        ASSERT_EQ(file.integrity, "ok");
        // What the last confirmed commit held, or one the kill caught on its way.
        std::vector<int32_t> allowed;
        for (size_t i = static_cast<size_t>(reports.lastConfirmed); i < reports.begun.size(); ++i) {
            allowed.push_back(reports.begun[i].first);
        }
        const int32_t counted = stress::IntOr(file.keys, "DailyScore", -1);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), counted), allowed.end())
            << "counted " << counted << ", but the game stood at " << allowed.front();
        EXPECT_GE(stress::IntOr(file.keys, "DailyBest", 0), counted);
        EXPECT_EQ(stress::IntOr(file.keys, "DailyDay", 0), kKilledDay);
        const auto& last = reports.begun[static_cast<size_t>(reports.lastConfirmed)];
        if (last.second == 1 && last.first > 0) ++killedInPlay;
        best = std::max(best, counted);

        // The next start shows it as the day's score, and the day's next game is practice.
        SessionOptions options;
        options.ads = "none";
        options.today = kKilledDay;
        LaunchOnCopy(options);
        EXPECT_EQ(DailyManager::instance->TodayScore(), counted);
        EXPECT_GE(DailyManager::instance->Best(), counted);
        Act("mode daily");
        Act("daily-play");
        EXPECT_FALSE(DailyManager::instance->AttemptCounts());
        Quit();
    }
    EXPECT_GT(killedInPlay, 0) << "no kill caught an attempt in play with a score";
    std::cout << "[ kill     ] " << trials << " daily attempts killed, " << killedInPlay
              << " in play with a score; highest counted " << best << "\n";
}

// A kill lands after any frame, not only after a fall step: whatever the player did since the
// last step (a sideways step, a hold, a turn) must be saved with the piece it moved.
struct BetweenSteps {
    const char* name;
    std::vector<std::string> actions;
};

void PrintTo(const BetweenSteps& each, std::ostream* out) {
    *out << each.name;
}

const BetweenSteps kBetweenSteps[] = {
    {"SidewaysStep", {"press right", "release right"}},
    {"Hold", {"hold"}},
    {"SidewaysStepThenHold", {"press left", "release left", "hold"}},
    {"TurnThenSidewaysStep", {"rotate", "press right", "release right"}},
};

class LeftBetweenFallSteps : public testing_support::SessionTest,
                             public testing::WithParamInterface<BetweenSteps> {};

TEST_P(LeftBetweenFallSteps, ResumesWithThePieceWhereThePlayerLeftIt) {
    for (const stress::Mode mode : {stress::Mode::Classic, stress::Mode::HardMode}) {
        SessionOptions options;
        options.levels = stress::QuickLevels(2);
        options.seed = 3;
        Launch(options);
        Click(stress::ModeButton(mode));
        Seconds(3.0);  // the first piece is one row down (a quit at the top row is a loss)
        for (const std::string& action : GetParam().actions) Act(action);
        const auto before = State();
        ASSERT_FALSE(before["current"].empty());

        Relaunch();  // nothing pending after a frame: the same as a kill here
        Click(stress::ModeButton(mode));
        const auto after = State();
        for (const char* field : {"board", "current", "pivot", "nextType", "nextColor", "holdType",
                                  "holdColor", "score"}) {
            EXPECT_EQ(after[field], before[field]) << field;
        }
        Quit();
        std::filesystem::remove_all(dataDir.Path());
        std::filesystem::create_directories(dataDir.Path());
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, LeftBetweenFallSteps, testing::ValuesIn(kBetweenSteps),
                         [](const testing::TestParamInfo<BetweenSteps>& each) {
                             return std::string(each.param.name);
                         });

}  // namespace
