#pragma once
// A built program run as a separate process, as a player or a script starts it: its exit code
// and what it printed, or a handle to signal it while it runs.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;  // -1: ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

class ChildProcess {
public:
    // Starts `program` with `args`; `env` entries ("NAME=value") are set on top of ours.
    // Its output goes to files in `outputDir`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& outputDir, const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Signal(int sig) const;
    pid_t Pid() const { return pid; }
    // What it printed so far.
    std::string Err() const;
    const std::filesystem::path& OutPath() const { return outPath; }
    // Waits until it ends; after `timeoutSeconds` it is killed and the run fails the test.
    ProgramRun Wait(double timeoutSeconds = 60);

private:
    pid_t pid = -1;
    std::filesystem::path outPath;
    std::filesystem::path errPath;
};

// Runs to the end and returns what happened.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputDir,
                      const std::vector<std::string>& env = {}, double timeoutSeconds = 60);

}  // namespace testing_support
