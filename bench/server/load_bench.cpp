// The daily board under load, on loopback only: the built server started on a scratch board,
// one recorded daily game submitted for many players at once, and the board read meanwhile.
// Prints how many games one verifier plays through a second (a verifier is one process, so one
// core), and the read latency (median, p99) while submissions are being verified.
//
//   stackfall-server-bench [--database postgresql://...] [--games N] [--verifiers N]
//
// Bounded in count and time: at most --games submissions in each phase, and none started after
// --seconds.

#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "engine/log.h"
#include "replay/replay.h"

// Times a real server process from outside. main records one game as replay text, reads the score
// back out of it, and runs two phases, each on a server of its own: StartServer, then Submit, then
// StopServer. All client threads are joined before StopServer, so none is cut off in mid-request.
// The recorded game, the servers' output and the SQLite boards share one scratch folder, removed
// at the end. An exception from any step reaches main's catch and gives exit status 1, as does a
// refused submission.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// The same day stands as text in StartServer's --day and in Submission; the three must change
// together.
constexpr int32_t kDay = 20270103;

// A daily game played busily: every piece moved, often turned, and dropped, until the pile tops
// out, so that each verification plays what a real game asks of the rules.
std::string RecordGame(const std::filesystem::path& dir) {
    // A fixed seed and plain remainders instead of a library distribution give the same script on
    // every run, so results compare.
    std::mt19937 pick(27);
    std::string script = "0.5 mode daily\n1 daily-play\n";
    double t = 1.5;
    // t is script time in seconds. With two steps and a turn from 1.5: side presses at 1.50 and
    // 1.62, the turn at 1.84, down held from 1.94 to 2.74, the next piece at 3.04. A piece begun
    // just before 120 releases its last key before 121.5, inside the 125 seconds run below.
    while (t < 120) {
        const char* side = pick() % 2 ? "left" : "right";
        const int steps = static_cast<int>(pick() % 5);
        for (int i = 0; i < steps; ++i) {
            script += fmt::format("{:.2f} press {}\n{:.2f} release {}\n", t, side, t + 0.05, side);
            t += 0.12;
        }
        // The assignment inside the argument moves t on, so the press of down below comes 0.1 s
        // after the turn.
        if (pick() % 2) script += fmt::format("{:.2f} rotate\n", t += 0.1);
        script += fmt::format("{:.2f} press down\n{:.2f} release down\n", t + 0.1, t + 0.9);
        t += 1.2;
    }
    HeadlessRunOptions run;
    run.session.dataDir = dir / "game";
    run.session.today = kDay;
    run.session.seed = 1;
    run.session.ads = "none";
    run.script = ParseScript(script);
    run.seconds = 125;
    run.recordOut = (dir / "game.replay").string();
    engine::Log::SetStderr(false);
    if (RunHeadless(run) != 0) throw std::runtime_error("the game to submit could not be played");
    return ReplayToText(LoadReplayFile(run.recordOut));
}

// A plain handle without a destructor: whoever gets it from StartServer must pass it to
// StopServer.
struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Asks for port 0 and learns the real port from the first line the server prints, polling its
// output file every 10 ms for up to 20 s. Throws when the spawn fails or no line comes in time.
Server StartServer(const std::filesystem::path& dir, const std::string& database, int verifiers,
                   int maxWaiting) {
    const std::string program = STACKFALL_BINARY_DIR "/src/server/stackfall-server";
    const std::string out = (dir / "server.out").string();
    std::vector<std::string> args = {program,
                                     "--port",
                                     "0",
                                     "--day",
                                     "2027-01-03",
                                     "--database",
                                     database,
                                     "--verifiers",
                                     std::to_string(verifiers),
                                     "--max-waiting",
                                     std::to_string(maxWaiting),
                                     "--submits-per-minute",
                                     "100000"};
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // has returned.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both phases use the same file; truncating it keeps the first server's port from being taken
    // for the second's.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "server.err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Server s;
    // posix_spawn returns its error number instead of setting errno, hence the test of rc.
    const int rc = posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
        std::ifstream in(out);
        std::string line;
        if (std::getline(in, line) && in) {
            // The number after the last colon: a line ending in ":41234" gives 41234.
            s.port = std::stoi(line.substr(line.rfind(':') + 1));
            return s;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(s.pid, SIGKILL);
    throw std::runtime_error("the server did not start");
}

// Waits for the exit after asking for it, so the server is gone before the next phase starts or
// the folder is removed.
void StopServer(const Server& s) {
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
}

// The player number becomes 32 hex digits padded with zeros: 255 gives thirty zeros and "ff". The
// reader in main formats its ids the same way, so it asks for players submitted here.
std::string Submission(int player, const std::string& replay, int32_t score) {
    return nlohmann::json{{"player", fmt::format("{:032x}", player)},
                          {"name", fmt::format("Player {}", player)},
                          {"day", "2027-01-03"},
                          {"score", score},
                          {"rules", kReplayRulesVersion},
                          {"replay", replay}}
        .dump();
}

// counted holds the answers with status 200; refused holds everything else, a request with no
// answer included.
struct Submitted {
    int counted = 0;
    int refused = 0;
    double seconds = 0;
};

// `games` submissions from `clients` threads at once, each for a player of its own from
// `firstPlayer` on; none is started after `until`.
Submitted Submit(int port, const std::string& replay, int32_t score, int games, int clients,
                 int firstPlayer, Clock::time_point until) {
    // The next game to submit, shared by the threads: each increment hands a number to just one of
    // them, so no player is submitted twice.
    std::atomic<int> next{0};
    std::atomic<int> counted{0};
    std::atomic<int> refused{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        // Capturing by reference is sound because the threads are joined before these locals go
        // out of scope.
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(120, 0);
            // Each thread stops at the first number past the end or once the time is up. A request
            // already sent is still waited for, so the measured seconds can run past `until`.
            for (int i = next++; i < games && Clock::now() < until; i = next++) {
                const auto r =
                    client.Post("/api/daily/submit", Submission(firstPlayer + i, replay, score),
                                "application/json");
                (r && r->status == 200 ? counted : refused)++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    return {counted.load(), refused.load(),
            std::chrono::duration<double>(Clock::now() - start).count()};
}

// Nearest rank, without interpolation: for 200 values p99 is index 197 (0.99 * 199 = 197.01), and
// the median of 4 is index 2, the upper middle one. Takes a copy because it sorts; an empty list
// gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[std::min(at, v.size() - 1)];
}

}  // namespace

// What can escape (a failure to set up the command line itself) ends the program with its
// message; the runs themselves are caught below.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // ---- set-up ----
    CLI::App app("The daily board's server under load, on loopback");
    std::string database;
    int games = 200;
    // hardware_concurrency may return 0 when the count is unknown; the result is kept between 1
    // and 4.
    int verifiers =
        static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    double seconds = 60;
    app.add_option("--database", database, "a postgresql:// board instead of a scratch SQLite one");
    app.add_option("--games", games, "submissions in each phase")->check(CLI::Range(1, 100000));
    app.add_option("--verifiers", verifiers, "verifiers of the second phase")
        ->check(CLI::Range(1, 64));
    app.add_option("--seconds", seconds, "no submission is started after this, in each phase")
        ->check(CLI::Range(1.0, 3600.0));
    CLI11_PARSE(app, argc, argv);
    // Writing to a connection the server has closed then fails as an error instead of ending the
    // benchmark.
    signal(SIGPIPE, SIG_IGN);

    const auto dir =
        std::filesystem::temp_directory_path() / fmt::format("stackfall-server-bench-{}", getpid());
    std::filesystem::create_directories(dir);
    const auto budget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int status = 0;
    try {
        const std::string replay = RecordGame(dir);
        const Replay parsed = ParseReplay(replay);
        const uint32_t frames = parsed.segments.front().frames;
        std::printf(
            "server bench: one daily game of %u frames (%.0f s of play), score %d, %zu "
            "bytes, submitted for each player\n",
            frames, frames / 60.0, parsed.score, replay.size());
        // Scratch boards are separate for each phase; a --database board is shared by both.
        const auto board = [&](int phase) {
            return database.empty() ? (dir / fmt::format("board{}.db", phase)).string() : database;
        };

        // ---- one verifier: games played through a second on one core ----
        {
            const Server s = StartServer(dir, board(1), 1, games);
            // At most 60 games, since a single verifier has to play them all.
            const int n = std::min(games, 60);
            const Submitted r =
                Submit(s.port, replay, parsed.score, n, 2, 1, Clock::now() + budget);
            StopServer(s);
            std::printf(
                "  verified per second per core: %.1f (%d counted, %d refused, %.2f s, "
                "one verifier)\n",
                r.counted / r.seconds, r.counted, r.refused, r.seconds);
            if (r.refused) status = 1;
        }

        // ---- reads while submissions are verified ----
        {
            const Server s = StartServer(dir, board(2), verifiers, games);
            std::atomic<bool> submitting{true};
            // Written by the reader thread alone and read here only after its join, so it needs no
            // lock.
            std::vector<double> latencies;
            std::thread reader([&] {
                httplib::Client client("127.0.0.1", s.port);
                int player = 1;
                while (submitting) {
                    const auto t0 = Clock::now();
                    // The remainder keeps the ids within those this phase submits: with 200 games,
                    // 100000 to 100199. Some may not be on the board yet when asked for.
                    const auto r = client.Get(
                        fmt::format("/api/daily/board?player={:032x}", 100000 + player++ % games));
                    if (r && r->status == 200) {
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    }
                    // The pause lies outside the timed span, so it spaces the reads without adding
                    // to their latency.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
            // Players start at 100000, clear of the first phase's 1 to 60, so on a shared database
            // no player of one phase is met again in the other.
            const Submitted r = Submit(s.port, replay, parsed.score, games, verifiers * 2, 100000,
                                       Clock::now() + budget);
            // The reader is stopped and joined before the server, so no read meets a server that
            // is shutting down.
            submitting = false;
            reader.join();
            StopServer(s);
            std::printf(
                "  verified per second: %.1f with %d verifiers (%d counted, %d refused, "
                "%.2f s)\n",
                r.counted / r.seconds, verifiers, r.counted, r.refused, r.seconds);
            std::printf(
                "  board read under %d concurrent submissions: median %.2f ms, p99 %.2f "
                "ms (%zu reads)\n",
                verifiers * 2, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                latencies.size());
            if (r.refused) status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server bench: %s\n", e.what());
        status = 1;
    }
    // With an error code, a failed removal neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
