/*
 * Plays replays in child processes and turns their answers into verdicts. Verify queues a job and
 * returns a future; each pool thread runs Serve, which takes jobs in order and has Play send them
 * to that thread's own child over a pipe and wait for one line back. RunVerifyWorker is the
 * child's side of the same exchange. The mutex guards the queue and the stopping flag, while a
 * Worker belongs to one thread and needs no lock.
 */
#include "server/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/log.h"

extern char** environ;

namespace {

// A request: "DAY SCORE BYTES\n" and the replay's bytes. A verdict: one line of JSON.

bool WriteAll(int fd, std::string_view bytes) {
    // A pipe may take only part of the bytes, so the rest is offered again until none are left.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// One line from `fd`, waiting until `deadline`; nothing when it closes or time is up.
std::optional<std::string> ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char c = 0;
    while (true) {
        // Rounded up, so that no time left means the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // poll takes an int, so a single wait is cut to 60 seconds. A later deadline, such as the
        // child's time_point::max(), just goes round again when poll returns 0.
        const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60000)));
        if ((ready < 0 && errno == EINTR) || ready == 0) continue;
        if (ready < 0) return std::nullopt;
        // One byte at a time, so that nothing after the newline is taken: in the child, the
        // replay's bytes follow on the same descriptor and ReadExactly must find them all.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
        // Bounds the memory a line without an end can take.
        if (line.size() > size_t{64} * 1024) return std::nullopt;
    }
}

// False when the pipe closes early; `out` already has its full size then, but only its start was
// read.
bool ReadExactly(int fd, std::string& out, size_t size) {
    out.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

DailyVerdict Unverified(std::string message) {
    return {false, "unverifiable", std::move(message)};
}

}  // namespace

VerifierPool::VerifierPool(VerifierOptions o) : options(std::move(o)) {
    for (int i = 0; i < options.workers; ++i) threads.emplace_back([this] { Serve(); });
}

VerifierPool::~VerifierPool() {
    {
        const std::lock_guard lock(mutex);
        // Set under the lock, so a thread that has just found nothing to do cannot miss the
        // wake-up. Joining waits for the games being played; the jobs still queued are answered
        // afterwards, when no thread can take them, so that each future gets a verdict.
        stopping = true;
    }
    waiting.notify_all();
    for (std::thread& t : threads) t.join();
    for (Job& job : jobs) job.verdict.set_value(Unverified("the server is stopping"));
}

std::optional<std::future<DailyVerdict>> VerifierPool::Verify(std::string replay,
                                                              DailyClaim claim) {
    std::future<DailyVerdict> verdict;
    {
        const std::lock_guard lock(mutex);
        if (stopping || jobs.size() >= options.maxWaiting) return std::nullopt;
        Job& job = jobs.emplace_back(Job{std::move(replay), claim, {}});
        // Taken before the lock is released, since a pool thread may then move the job out of the
        // queue and leave this reference dangling.
        verdict = job.verdict.get_future();
    }
    waiting.notify_one();
    return verdict;
}

void VerifierPool::Serve() {
    // Has no process until the first job, then keeps one from job to job.
    Worker worker;
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            waiting.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) break;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Played outside the lock, so Verify and the other threads carry on meanwhile.
        job.verdict.set_value(Play(worker, job));
    }
    Stop(worker);
}

DailyVerdict VerifierPool::Play(Worker& worker, const Job& job) {
    if (worker.pid < 0 && !Start(worker)) return Unverified("no verifier could be started");
    // The byte count lets the replay hold any bytes, newlines included.
    const std::string head = std::to_string(job.claim.day) + " " + std::to_string(job.claim.score) +
                             " " + std::to_string(job.replay.size()) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    std::optional<std::string> line;
    if (WriteAll(worker.to, head) && WriteAll(worker.to, job.replay)) {
        line = ReadLine(worker.from, deadline);
    }
    if (!line) {
        // Stuck, or gone: either way this process is done; the next game gets a fresh one.
        const bool late = std::chrono::steady_clock::now() >= deadline;
        const int status = Stop(worker);
        if (!late) {
            std::fprintf(stderr, "stackfall-server: a verifier ended (%s %d) playing a game\n",
                         WIFSIGNALED(status) ? "signal" : "exit",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        }
        return late ? DailyVerdict{false, "replay-too-long",
                                   "the replay took longer to play than the server allows"}
                    : Unverified("the verifier stopped while playing the replay");
    }
    try {
        const auto j = nlohmann::json::parse(*line);
        return {j.at("counts").get<bool>(), j.at("error").get<std::string>(),
                j.at("message").get<std::string>()};
    } catch (const nlohmann::json::exception&) {
        // A child that answers wrongly may be out of step with the requests, so the next job
        // starts another.
        Stop(worker);
        return Unverified("the verifier answered something unreadable");
    }
}

bool VerifierPool::Start(Worker& worker) const {
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of children started by other threads. A stray copy of a
    // write end would hide the end of file from its reader. The dup2 copies at 0 and 1 do not
    // carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = options.program;
    std::string flag = "--verify-worker";
    char* argv[] = {program.data(), flag.data(), nullptr};
    // The server blocks its stop signals in every thread to take them in one; a verifier
    // starts with none blocked, so it ends with the server's process group.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here, or a dead child's output would never read as closed while
    // the server itself held out[1].
    close(in[0]);
    close(out[1]);
    // `worker` stays untouched on failure, so its pid is still -1 and the next job tries again.
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    worker = Worker{pid, in[1], out[0]};
    return true;
}

int VerifierPool::Stop(Worker& worker) {
    if (worker.pid < 0) return 0;
    close(worker.to);
    close(worker.from);
    // One that already ended says how; one still playing is ended.
    int status = 0;
    // WNOHANG returns 0 for a child still running. The blocking wait after SIGKILL collects it, so
    // no zombie stays behind.
    if (waitpid(worker.pid, &status, WNOHANG) != worker.pid) {
        kill(worker.pid, SIGKILL);
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    worker = Worker{};
    return status;
}

int RunVerifyWorker() {
    // Verdicts go out on a descriptor of their own: whatever the game prints goes to stderr.
    const int answers = dup(1);
    if (answers < 0 || dup2(2, 1) < 0) return 1;
    // The game's own log of each replay's session says nothing the verdict does not.
    engine::Log::SetStderr(false);
    std::string replay;
    while (true) {
        const auto line = ReadLine(0, std::chrono::steady_clock::time_point::max());
        // A closed stdin is the normal end, so the exit code is 0.
        if (!line) return 0;
        DailyClaim claim;
        size_t size = 0;
        // The size is checked before ReadExactly, which allocates that much at once. After a bad
        // header the start of the next request is unknown, so the process ends.
        if (std::sscanf(line->c_str(), "%d %d %zu", &claim.day, &claim.score, &size) != 3 ||
            size > kMaxReplayBytes || !ReadExactly(0, replay, size)) {
            return 1;
        }
        const DailyVerdict v = CheckDailyReplay(replay, claim);
        const nlohmann::json j = {{"counts", v.counts}, {"error", v.error}, {"message", v.message}};
        // dump() escapes newlines inside strings, so the added one is the only one and the verdict
        // stays one line.
        if (!WriteAll(answers, j.dump() + "\n")) return 1;
    }
}
