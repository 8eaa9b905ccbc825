// What a fall step's saving costs: its twelve writes in one commit, the same writes committed one
// by one, and a plain SQLite file with the default journal doing what a naive store would.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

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
    // The frame loop's rule, so that the log does not grow through the whole run.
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
void BM_NaiveStepAutocommit(benchmark::State& state) {
    const fs::path path = BenchDir() / "naive.db";
    sqlite3* rawDb = nullptr;
    std::unique_ptr<sqlite3, CloseDb> db(sqlite3_open(path.c_str(), &rawDb) == SQLITE_OK ? rawDb
                                                                                         : nullptr);
    if (!db) {
        sqlite3_close(rawDb);
        state.SkipWithError("cannot open the naive store");
        return;
    }
    sqlite3_exec(db.get(),
                 "CREATE TABLE IF NOT EXISTS settings("
                 "key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* rawPut = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                       &rawPut, nullptr);
    const std::unique_ptr<sqlite3_stmt, FinalizeStmt> put(rawPut);
    if (!put) {
        state.SkipWithError(sqlite3_errmsg(db.get()));
        return;
    }

    Step step;
    for (auto _ : state) {
        step.Next();
        for (size_t k = 0; k < kStepKeys.size(); ++k) {
            sqlite3_bind_text(put.get(), 1, kStepKeys[k], -1, SQLITE_STATIC);
            if (k == 0) {
                sqlite3_bind_text(put.get(), 2, step.board.data(),
                                  static_cast<int>(step.board.size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int(put.get(), 2, step.Value(k));
            }
            if (sqlite3_step(put.get()) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db.get()));
                return;
            }
            sqlite3_reset(put.get());
        }
    }
}
BENCHMARK(BM_NaiveStepAutocommit);

}  // namespace
