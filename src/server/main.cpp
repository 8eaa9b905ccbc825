// stackfall-server: the daily board. Serves the page and its API on one port, plays every
// submitted game through before it counts, and keeps the boards in SQLite or PostgreSQL.

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/daily_server.h"
#include "server/verifier_pool.h"

// What can escape (a failure to set up the command line itself) ends the program with its
// message; everything after the set-up is caught below.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // A verifier: started by the server itself, on a pipe.
    if (argc == 2 && std::string_view(argv[1]) == "--verify-worker") return RunVerifyWorker();

    // ---- set-up: the command line ----
    DailyServerOptions options;
    CLI::App app("The daily challenge's board: it serves the page and counts verified games.");
    app.add_option("--port", options.port, "port to listen on (0: any free one, printed)")
        ->capture_default_str();
    app.add_option("--host", options.host, "address to listen on (0.0.0.0: every interface)")
        ->capture_default_str();
    app.add_option("--page", options.page, "folder of the built page to serve")
        ->check(CLI::ExistingDirectory);
    app.add_option("--database", options.database,
                   "the board: a SQLite file, or postgresql://... for a shared one")
        ->capture_default_str();
    options.verifiers.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    app.add_option("--verifiers", options.verifiers.workers, "processes that play games through")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--max-waiting", options.verifiers.maxWaiting,
                   "games that may wait for a verifier; more are refused as busy")
        ->check(CLI::Range(0, 100000))
        ->capture_default_str();
    app.add_option("--submits-per-minute", options.submitsPerMinute,
                   "submissions one address may make in a minute")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--trusted-proxy", options.trustedProxies,
                   "a load balancer's address, whose X-Forwarded-For names the client");
    double verifySeconds = 60;
    app.add_option("--verify-seconds", verifySeconds, "the longest one game may take to play")
        ->check(CLI::Range(0.001, 3600.0))
        ->capture_default_str();
    std::string day;
    app.add_option("--day", day, "take YYYY-MM-DD as today (for tests and checks)");
    CLI11_PARSE(app, argc, argv);
    if (!day.empty() && (options.today = ParseDay(day)) == 0) {
        std::fprintf(stderr, "stackfall-server: --day %s is no date (YYYY-MM-DD)\n", day.c_str());
        return 2;
    }
    options.verifiers.timeLimit =
        std::chrono::milliseconds(static_cast<int64_t>(verifySeconds * 1000));
    std::error_code ec;
    options.verifiers.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) options.verifiers.program = argv[0];

    // Stop signals are taken by one thread, so the server stops between requests; a write to
    // a client or verifier gone away is an error, never the end of the server.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    // ---- run ----
    try {
        DailyServer server(options);
        const int port = server.Bind();
        std::printf("http://%s:%d/\n", options.host.c_str(), port);
        std::fflush(stdout);
        std::thread watcher([&server, stops] {
            int sig = 0;
            sigwait(&stops, &sig);
            server.Stop();
        });
        server.Run();
        // Stopped some other way the watcher still waits: wake it. Once it is gone, this one
        // stays pending (blocked everywhere) and goes with the process.
        kill(getpid(), SIGTERM);
        watcher.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stackfall-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
