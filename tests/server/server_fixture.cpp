/*
 * Runs the built server for a test, speaks HTTP to it and makes the data it is sent. RunningServer
 * learns its port from the child's output, so Client() is of use only after the constructor has
 * found it. Post and Get both turn a result into an Answer through Read. RecordDaily plays a game
 * and gives its replay as text, which ReplayScore and Submission take from there.
 */
#include "server/server_fixture.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "replay/replay.h"

namespace testing_support {

RunningServer::RunningServer(const std::filesystem::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", "0"});
    process = std::make_unique<ChildProcess>(STACKFALL_BINARY_DIR "/src/server/stackfall-server",
                                             args, dir);
    // Its first line is its address, once it listens.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(process->OutPath());
        std::string line;
        if (std::getline(in, line) && in) {
            // Takes what follows the last colon: a line ending in ":41873" gives 41873.
            port = std::stoi(line.substr(line.rfind(':') + 1));
            return;
        }
        if (::kill(process->Pid(), 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This records a failure without throwing, so the object still exists with port 0.
    ADD_FAILURE() << "the server did not start: " << process->Err();
}

RunningServer::~RunningServer() {
    process->Signal(SIGTERM);
    const ProgramRun run = process->Wait(20);
    // A server that crashed or exits with an error on SIGTERM fails the test here, even if its
    // requests all passed.
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

httplib::Client RunningServer::Client() const {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    return client;
}

namespace {

Answer Read(const httplib::Result& r) {
    // No response at all becomes -1, which no HTTP status can be mistaken for.
    if (!r) return {-1, nullptr};
    Answer a{r->status, nullptr};
    // The match is exact; with any other content type the body stays null.
    if (r->get_header_value("Content-Type") == "application/json") {
        a.body = nlohmann::json::parse(r->body);
    }
    return a;
}

}  // namespace

Answer Post(httplib::Client& client, const std::string& path, const std::string& body) {
    return Read(client.Post(path, body, "application/json"));
}

Answer Get(httplib::Client& client, const std::string& path) {
    return Read(client.Get(path));
}

std::string RecordDaily(int32_t day, const std::string& script) {
    TempDir dir;
    HeadlessRunOptions run;
    run.session.dataDir = dir.Path();
    run.session.today = day;
    run.session.seed = 1;
    run.session.ads = "none";
    run.script = ParseScript(script);
    run.recordOut = dir.File("day.replay");
    engine::CapturingLog quiet;
    EXPECT_EQ(RunHeadless(run), 0);
    // The text is read into memory while the scratch folder, a local of this function, still
    // exists.
    return ReplayToText(LoadReplayFile(run.recordOut));
}

int32_t ReplayScore(const std::string& replay) {
    return ParseReplay(replay).score;
}

std::string Submission(const std::string& player, const std::string& name, const std::string& day,
                       int64_t score, const std::string& replay, int64_t rules) {
    engine::JsonValue j = engine::JsonValue::object();
    j["player"] = player;
    j["name"] = name;
    j["day"] = day;
    j["score"] = score;
    // Any negative number, such as the default -1, stands for the current rules version; 0 and
    // above are sent as given.
    j["rules"] = rules < 0 ? kReplayRulesVersion : rules;
    j["replay"] = replay;
    return j.dump();
}

std::string PlayerId(int n) {
    // Pads to 32 lowercase hex digits: 26 becomes thirty zeros and then "1a".
    return fmt::format("{:032x}", n);
}

}  // namespace testing_support
