/*
 * Starts a program with fork and execve, sends its output to two files and collects how it ended.
 * The constructor builds the argument and environment arrays, forks and keeps the child's pid.
 * Wait polls that pid until the child is reaped, then turns the wait status and both files into a
 * ProgramRun. A positive pid means a child not yet reaped, and Signal, Wait and the destructor all
 * test for it. RunProgram does the whole sequence in one call.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& outputDir,
                           const std::vector<std::string>& env) {
    static std::atomic<int> counter{0};
    const std::string tag = std::to_string(counter++);
    outPath = outputDir / ("child-" + tag + ".out");
    errPath = outputDir / ("child-" + tag + ".err");

    // Everything the child needs is made before the fork: only async-signal-safe calls after.
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argStrings, so that vector must not change or go away before execve
    // has used them.
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const std::string& e : env) {
        // The name keeps its '=', so setting "HOME=/x" removes "HOME=..." but leaves "HOMEDIR=..."
        // alone.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        envStrings.push_back(e);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    // dup2 clears close-on-exec on its copies, so the program gets descriptors 0, 1 and 2 while
    // these originals close at execve.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid = ::fork();
    // When execve fails the child ends with 127, which Wait reports as exitCode; _exit keeps it
    // from running the test process's exit handlers.
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Each child in its own group, so a signal meant for it reaches nothing else.
        ::setpgid(0, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    if (pid < 0) ADD_FAILURE() << "cannot start " << program;
}

// Only a child that Wait has not reaped is killed here; the waitpid leaves no zombie behind.
ChildProcess::~ChildProcess() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

void ChildProcess::Signal(int sig) const {
    if (pid > 0) ::kill(pid, sig);
}

std::string ChildProcess::Err() const {
    return ReadAll(errPath);
}

ProgramRun ChildProcess::Wait(double timeoutSeconds) {
    ProgramRun run;
    if (pid <= 0) return run;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    // WNOHANG returns 0 while the child runs, so the loop can watch the deadline between sleeps of
    // 10 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end within " << timeoutSeconds << " s";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The system may give a reaped pid to another process, so it is forgotten before anything can
    // signal it again.
    pid = -1;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputDir, const std::vector<std::string>& env,
                      double timeoutSeconds) {
    ChildProcess child(program, args, outputDir, env);
    return child.Wait(timeoutSeconds);
}

}  // namespace testing_support
