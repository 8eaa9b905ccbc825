#pragma once
// Plays submitted games in verifier processes of their own, never in a request's thread: the
// game's scene and generator belong to one process, a replay that ties one up is killed when
// its time is up, and one that crashes it takes only that process, which is started again.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/daily_check.h"

struct VerifierOptions {
    std::string program;  // this server's own program, started with --verify-worker
    int workers = 1;
    size_t maxWaiting = 64;  // games waiting for a verifier, beyond those being played
    std::chrono::milliseconds timeLimit{60000};
};

class VerifierPool {
public:
    explicit VerifierPool(VerifierOptions options);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Nothing when as many games already wait as the pool takes.
    std::optional<std::future<DailyVerdict>> Verify(std::string replay, DailyClaim claim);

private:
    struct Job {
        std::string replay;
        DailyClaim claim;
        std::promise<DailyVerdict> verdict;
    };
    struct Worker {
        pid_t pid = -1;
        int to = -1;    // its stdin
        int from = -1;  // its stdout
    };
    void Serve();
    DailyVerdict Play(Worker& worker, const Job& job);
    bool Start(Worker& worker) const;
    // Its wait status.
    static int Stop(Worker& worker);

    VerifierOptions options;
    std::mutex mutex;
    std::condition_variable waiting;
    std::deque<Job> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

// A verifier process's life: games from stdin, verdicts to stdout, until stdin closes.
int RunVerifyWorker();
