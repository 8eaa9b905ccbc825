// What a fall step's saving costs: its twelve writes in one commit, the same writes committed one
// by one, and a plain SQLite file with the default journal doing what a naive store would.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/settings.h"

namespace {

namespace fs = std::filesystem;

// The keys one fall step writes: the saved board and the counters around it.
constexpr std::array<const char*, 12> kStepKeys = {
    "classic.board", "classic.score", "classic.lines", "classic.level",
    "classic.piece", "classic.next",  "classic.hold",  "classic.x",
    "classic.y",     "classic.turns", "classic.combo", "classic.seconds",
};

fs::path BenchDir() {
    static const fs::path dir = [] {
        // Beside the build, on a real disk: a tmpfs would make every sync free.
        fs::path d = fs::path(STACKFALL_BINARY_DIR) / "bench-settings";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

fs::path StorePath() {
    fs::path path = BenchDir() / "settings.db";
    // Also starts the log before the store, so that it outlives the store's last commit.
    engine::Log::Info("settings bench: store at " + path.string());
    return path;
}

// One store for the benchmarks that share it, as the game has one.
engine::Settings& Store() {
    static engine::Settings settings(StorePath());
    return settings;
}

// Every value changes every step, so no write is skipped as a repeat.
struct Step {
    std::string board = std::string(700, '0');
    int n = 0;

    void Next() {
        ++n;
        board[static_cast<size_t>(n) % board.size()] = static_cast<char>('0' + n % 10);
    }
    int Value(size_t key) const { return n * 100 + static_cast<int>(key); }
};

template <class AfterWrite>
void WriteStep(engine::Settings& settings, const Step& step, AfterWrite afterWrite) {
    settings.SetString(kStepKeys[0], step.board);
    afterWrite();
    for (size_t k = 1; k < kStepKeys.size(); ++k) {
        settings.SetInt(kStepKeys[k], step.Value(k));
        afterWrite();
    }
}

void CheckpointIfDue(engine::Settings& settings) {
    // The rule in play, so that the log does not grow through the whole run.
    if (settings.CheckpointDue()) settings.Checkpoint();
}

void BM_SettingsStepOneCommit(benchmark::State& state) {
    engine::Settings& settings = Store();
    Step step;
    for (auto _ : state) {
        step.Next();
        WriteStep(settings, step, [] {});
        settings.Commit();
        CheckpointIfDue(settings);
    }
}
BENCHMARK(BM_SettingsStepOneCommit);

void BM_SettingsStepCommitPerWrite(benchmark::State& state) {
    engine::Settings& settings = Store();
    Step step;
    for (auto _ : state) {
        step.Next();
        WriteStep(settings, step, [&] { settings.Commit(); });
        CheckpointIfDue(settings);
    }
}
BENCHMARK(BM_SettingsStepCommitPerWrite);

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// A store as it comes out of the box: no pragmas, so the rollback journal and a full sync on every
// autocommitted statement. Its statement is prepared once, so only the journal differs.
class NaiveStore {
public:
    explicit NaiveStore(const fs::path& path) {
        fs::remove(path);
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open(path.c_str(), &raw);
        db.reset(raw);
        if (rc != SQLITE_OK) return;
        sqlite3_exec(raw,
                     "CREATE TABLE IF NOT EXISTS settings("
                     "key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* rawPut = nullptr;
        sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                           &rawPut, nullptr);
        put.reset(rawPut);
    }
    bool ok() const { return put != nullptr; }
    const char* Error() const { return sqlite3_errmsg(db.get()); }

    bool Put(const char* key, std::string_view text) {
        sqlite3_bind_text(put.get(), 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(put.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return Step();
    }
    bool Put(const char* key, int value) {
        sqlite3_bind_text(put.get(), 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(put.get(), 2, value);
        return Step();
    }

private:
    bool Step() {
        const bool done = sqlite3_step(put.get()) == SQLITE_DONE;
        sqlite3_reset(put.get());
        return done;
    }

    std::unique_ptr<sqlite3, CloseDb> db;
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> put;
};

void BM_NaiveStepAutocommit(benchmark::State& state) {
    NaiveStore naive(BenchDir() / "naive.db");
    if (!naive.ok()) {
        state.SkipWithError("cannot open the naive store");
        return;
    }
    Step step;
    for (auto _ : state) {
        step.Next();
        for (size_t k = 0; k < kStepKeys.size(); ++k) {
            const bool put = k == 0 ? naive.Put(kStepKeys[k], step.board)
                                    : naive.Put(kStepKeys[k], step.Value(k));
            if (!put) {
                state.SkipWithError(naive.Error());
                return;
            }
        }
    }
}
BENCHMARK(BM_NaiveStepAutocommit);

// A session's saving as the frame loop does it, against the naive store, in one run: fall steps
// that write what a Classic fall step writes (the saved board, the piece's rows, the pivot's
// row), eight frames without a write between steps, a game over every 400 steps with its writes
// outside play and ten seconds in the menu, and the store's own checkpoint rule. Every
// checkpoint's syncs count in the store's time per step.
void BM_StoreGainOverNaiveWithCheckpoints(benchmark::State& state) {
    constexpr int kSteps = 4000;
    constexpr int kNaiveSteps = 200;
    constexpr int kStepsPerGame = 400;
    constexpr double kFrame = 1.0 / 60;
    using Clock = std::chrono::steady_clock;
    std::string board(605, '0');
    const auto nextBoard = [&board](int step) {
        board[static_cast<size_t>(step) % board.size()] = static_cast<char>('0' + step % 10);
    };
    const std::string piece = "{\"Items\":[15,16,16,17]}";
    const std::string replay(2000, 'r');
    for (auto _ : state) {
        const fs::path path = BenchDir() / "session.db";
        fs::remove(path);
        double storeSeconds = 0;
        int checkpoints = 0;
        {
            engine::Settings settings(path);
            const auto frame = [&](bool inPlay) {
                const bool logged = settings.LogFrames() > 0 || settings.HasPending();
                settings.EndFrame(kFrame, inPlay);
                if (logged && settings.LogFrames() == 0) ++checkpoints;
            };
            const auto start = Clock::now();
            for (int step = 0; step < kSteps; ++step) {
                nextBoard(step);
                settings.SetString("Matrix", board);
                settings.SetString("CurrentPieceY", piece + std::to_string(step));
                settings.SetInt("RotatePivotY", step % 19);
                frame(true);
                for (int idle = 0; idle < 8; ++idle) frame(true);
                if (step % kStepsPerGame == kStepsPerGame - 1) {
                    settings.SetInt("ClassicBest", step);
                    settings.SetString("ReplayLast0", replay + std::to_string(step));
                    settings.SetString("ReplayInPlayClassic", "");
                    for (int menu = 0; menu < 600; ++menu) frame(false);
                }
            }
            storeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        }

        NaiveStore naive(BenchDir() / "naive-session.db");
        if (!naive.ok()) {
            state.SkipWithError("cannot open the naive store");
            return;
        }
        const auto start = Clock::now();
        for (int step = 0; step < kNaiveSteps; ++step) {
            nextBoard(step);
            naive.Put("Matrix", board);
            naive.Put("CurrentPieceY", piece + std::to_string(step));
            naive.Put("RotatePivotY", step % 19);
        }
        const double naiveSeconds = std::chrono::duration<double>(Clock::now() - start).count();

        const double store = storeSeconds / kSteps * 1e6;
        const double naivePerStep = naiveSeconds / kNaiveSteps * 1e6;
        state.SetIterationTime(storeSeconds + naiveSeconds);
        state.counters["us_per_step"] = store;
        state.counters["us_per_step_naive"] = naivePerStep;
        state.counters["gain"] = naivePerStep / store;
        state.counters["checkpoints_per_10min"] =
            checkpoints * 600.0 / (kSteps * 9 * kFrame + kSteps / kStepsPerGame * 10.0);
    }
    state.SetLabel("goal: gain >= 150x, checkpoints counted");
}
BENCHMARK(BM_StoreGainOverNaiveWithCheckpoints)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
