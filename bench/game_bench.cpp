// The game's own costs: one fall step with its saves and commit, and a whole headless game.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/runs/headless_runner.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "engine/store/store_memory.h"
#include "game/control_game.h"

namespace {

struct BenchDir {
    BenchDir() : path(std::filesystem::path(STACKFALL_BINARY_DIR) / "bench-game") {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Thirteen rows full but for a well on the right, so pieces land high and nothing clears.
void FillNearlyFull(ControlGame& game) {
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < kBoardWidth - 1; ++x) {
            game.SpawnBox(Location(x, y), static_cast<BoxColor>(1 + (x + y) % 7));
        }
    }
}

void BM_ClassicFallStep(benchmark::State& state) {
    engine::Log::SetStderr(false);
    BenchDir dir;
    SessionOptions options;
    options.dataDir = dir.path;
    options.ads = "none";  // a shown ad would freeze the game being measured
    options.seed = 3;
    Session session(options);
    platform::headless::HeadlessBackend backend(session.Runtime());
    backend.RunFrames(1);
    ControlGame& game = *ControlGame::instance;
    // One fall step in every frame.
    game.timeToMoveDownLow = static_cast<float>(backend.FrameDt()) / 2;
    auto restart = [&] {
        backend.Click("mode-classic");
        backend.RunFrames(1);
        game.Restart();
        FillNearlyFull(game);
    };
    restart();
    int64_t steps = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        if (game.CheckLost()) {
            state.PauseTiming();
            backend.Click("home");
            backend.RunFrames(1);
            restart();
            state.ResumeTiming();
        }
        bench::CountAllocations count;
        backend.Step();
        allocations += count.Count();
        ++steps;
    }
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(steps));
}
BENCHMARK(BM_ClassicFallStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The real game scene, a Classic game left alone at its own speed, frame by frame: a frame in
// which the piece only waits, a frame in which it falls a row (its save and commit), and a frame
// in which it lands and the next one enters. Every malloc of the process counts, SQLite's too;
// what SQLite asks of its own heap is counted apart.
void BM_ClassicGameFrameAllocations(benchmark::State& state) {
    engine::Log::SetStderr(false);
    BenchDir dir;
    SessionOptions options;
    options.dataDir = dir.path;
    options.ads = "none";
    options.seed = 3;
    Session session(options);
    platform::headless::HeadlessBackend backend(session.Runtime());
    backend.RunFrames(1);
    backend.Click("mode-classic");
    backend.RunFrames(2);
    ControlGame& game = *ControlGame::instance;
    int64_t frames[3] = {};
    int64_t allocations[3] = {};
    int64_t storeRequests[3] = {};
    for (auto _ : state) {
        if (backend.FindOnScreen("give-up") || backend.FindOnScreen("restart")) {
            state.PauseTiming();
            if (backend.FindOnScreen("give-up")) backend.Click("give-up");
            backend.RunFrames(1);
            if (backend.FindOnScreen("restart")) backend.Click("restart");
            backend.RunFrames(2);
            state.ResumeTiming();
        }
        const Location before = game.rotatePivot;
        int64_t count = 0;
        const int64_t requestsBefore = engine::CountStoreMemory().requests;
        {
            const bench::CountAllocations counting;
            backend.Step();
            count = counting.Count();
        }
        const int64_t requests = engine::CountStoreMemory().requests - requestsBefore;
        const Location after = game.rotatePivot;
        const int kind = after == before
                             ? 0
                             : (after.x == before.x && std::abs(after.y - before.y) == 1 ? 1 : 2);
        ++frames[kind];
        allocations[kind] += count;
        storeRequests[kind] += requests;
    }
    auto per = [&](const int64_t(&counts)[3], int kind) {
        return frames[kind] ? static_cast<double>(counts[kind]) / static_cast<double>(frames[kind])
                            : 0.0;
    };
    state.counters["allocs/wait"] = per(allocations, 0);
    state.counters["allocs/fall"] = per(allocations, 1);
    state.counters["allocs/spawn"] = per(allocations, 2);
    // SQLite's own requests, served from its kept size classes: none of them reaches malloc.
    state.counters["sqlite_requests/fall"] = per(storeRequests, 1);
    state.counters["falls"] = static_cast<double>(frames[1]);
    state.SetLabel("goal: 0 per waiting frame, <= 2 per fall-step frame");
}
BENCHMARK(BM_ClassicGameFrameAllocations)->Unit(benchmark::kMicrosecond);

// The headless game as a program, from exec to exit, each run a process of its own on one
// data folder: warm, the program and its files in the OS cache after the first run. (The
// child's peak memory is no measure here: a forked child starts with the benchmark's pages.)
struct ProgramRun {
    double seconds = 0;
};

ProgramRun RunGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    const std::string program = STACKFALL_BINARY_DIR "/src/app/stackfall";
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.seconds = -1;
    return run;
}

void BM_HeadlessProgramStart(benchmark::State& state) {
    BenchDir dir;
    const std::vector<std::string> args = {
        "--headless", "--data-dir", dir.path.string(), "--seconds", "0.02", "--ads", "none"};
    for (auto _ : state) {
        const ProgramRun run = RunGame(args);
        if (run.seconds < 0) state.SkipWithError("the game failed");
        state.SetIterationTime(run.seconds);
    }
    state.SetLabel("exec to the first frame and exit; warm");
}
BENCHMARK(BM_HeadlessProgramStart)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The process's CPU time in seconds: on a machine shared with other work, wall time also
// counts the waits for a core.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct PlayCost {
    double wall = 0;  // seconds
    double cpu = 0;
};

// Classic with a player pressing a random control every half second, headless, for 100 s,
// one hour and 10,000 s of simulated time, one after another in one run: how many times real
// time, and whether each simulated second costs the same however long the game has gone on.
PlayCost PlayRandomClassic(double length, int seed) {
    BenchDir dir;
    SessionOptions options;
    options.dataDir = dir.path;
    options.ads = "none";
    options.seed = static_cast<uint64_t>(seed);
    Session session(options);
    platform::headless::HeadlessBackend backend(session.Runtime());
    std::mt19937 player(static_cast<unsigned>(seed));
    const char* moves[] = {"left", "right", "rotate", "hold", "down"};
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    backend.RunFrames(1);
    backend.Click("mode-classic");
    double nextMove = 0.5;
    std::string held;
    while (backend.RunTime() < length) {
        if (backend.RunTime() >= nextMove) {
            nextMove += 0.5;
            if (!held.empty()) backend.Release(held);
            held.clear();
            const std::string move = moves[player() % 5];
            if (move == "left" || move == "right" || move == "down") {
                backend.Press(move);
                held = move;
            } else {
                backend.Click(move);
            }
            // A finished game starts again, as a player would.
            if (backend.FindOnScreen("give-up")) backend.Click("give-up");
            if (backend.FindOnScreen("restart")) backend.Click("restart");
        }
        backend.Step();
    }
    PlayCost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = CpuSeconds() - cpuStart;
    session.Quit();
    return cost;
}

void BM_HeadlessClassicRandomControls(benchmark::State& state) {
    engine::Log::SetStderr(false);
    for (auto _ : state) {
        const double lengths[] = {100, 3600, 10000};
        double costs[3] = {};
        double cpu3600 = 0;
        double total = 0;
        for (int i = 0; i < 3; ++i) {
            const PlayCost cost = PlayRandomClassic(lengths[i], 11);
            costs[i] = cost.wall / lengths[i] * 1e6;
            if (i == 1) cpu3600 = cost.cpu;
            total += cost.wall;
        }
        state.SetIterationTime(total);
        state.counters["x_realtime_3600s"] = 1e6 / costs[1];
        // The same from CPU time: what an idle machine's wall time would show.
        state.counters["x_realtime_3600s_cpu"] = lengths[1] / cpu3600;
        state.counters["us_per_sim_s_100s"] = costs[0];
        state.counters["us_per_sim_s_3600s"] = costs[1];
        state.counters["us_per_sim_s_10000s"] = costs[2];
        state.counters["cost_10000s_over_100s"] = costs[2] / costs[0];
    }
    state.SetLabel("goal: >= 15000x at 3600 s; cost per second the same at 100 s and 10,000 s");
}
BENCHMARK(BM_HeadlessClassicRandomControls)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
