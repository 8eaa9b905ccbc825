#pragma once
// The board's server as players meet it: the built program on a loopback port of its own,
// its board in a scratch folder, and daily games recorded by the real game headless.

#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace testing_support {

// The built server, started with `args` (a port and a day are added); stopped when it goes.
class RunningServer {
public:
    RunningServer(const std::filesystem::path& dir, std::vector<std::string> args);
    ~RunningServer();
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    int Port() const { return port; }
    std::string Err() const { return process->Err(); }
    httplib::Client Client() const;

private:
    std::unique_ptr<ChildProcess> process;
    int port = 0;
};

// NOLINTNEXTLINE(bugprone-exception-escape): a JSON value's copy may throw, as copies do
struct Answer {
    int status = 0;
    // Compared as values: member order is the server's business.
    nlohmann::json body;
};
Answer Post(httplib::Client& client, const std::string& path, const std::string& body);
Answer Get(httplib::Client& client, const std::string& path);

// The replay of a daily game of `day` (YYYYMMDD) played headless from `script`.
std::string RecordDaily(int32_t day, const std::string& script);
// The score a replay's text says it ended on.
int32_t ReplayScore(const std::string& replay);

// A submission as the game makes it.
std::string Submission(const std::string& player, const std::string& name, const std::string& day,
                       int64_t score, const std::string& replay, int64_t rules = -1);
// A player id of the form the game keeps, from a small number.
std::string PlayerId(int n);

}  // namespace testing_support
