/*
 * Brings up a private PostgreSQL server and hands out databases on it. The constructor finds the
 * installed binaries, prepares a folder, runs initdb, starts the server and polls until it
 * answers. A step that cannot be done leaves its reason in skipped, so callers look at that before
 * asking for a database. The command prefix in asUser is settled before the first tool runs,
 * because the server and its tools must all run as the folder's owner.
 */
#include "server/scratch_postgres.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// The setpriv arguments in the constructor spell out the same number, so the two must change
// together.
constexpr uid_t kNobody = 65534;
// With no TCP listener this only names the socket inside the folder, so servers in different
// folders can share it.
constexpr const char* kPort = "5432";

}  // namespace

ScratchPostgres::ScratchPostgres() {
    // The newest installed version.
    std::error_code ec;
    // With the error code passed, a missing directory gives an empty loop instead of an exception,
    // and bin stays empty.
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(e.path() / "bin/postgres") && e.path() / "bin" > bin) {
            bin = e.path() / "bin";
        }
    }
    if (bin.empty()) {
        skipped = "PostgreSQL is not installed (scripts/setup installs postgresql)";
        return;
    }
    folder = dir.Path() / "pg";
    std::filesystem::create_directories(folder);
    if (::geteuid() == 0) {
        if (!std::filesystem::exists("/usr/bin/setpriv")) {
            skipped = "running as root without setpriv, and PostgreSQL refuses to run as root";
            return;
        }
        if (::chown(folder.c_str(), kNobody, kNobody) != 0) {
            skipped = "running as root, and the scratch folder cannot be given to nobody";
            return;
        }
        asUser = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    const std::string initdb =
        Run("initdb", {"-D", (folder / "data").string(), "-A", "trust", "-U", "stackfall",
                       "--no-locale", "-E", "UTF8", "--no-sync"});
    if (!initdb.empty()) {
        skipped = "initdb failed: " + initdb;
        return;
    }
    std::vector<std::string> args = asUser;
    args.insert(args.end(),
                {Tool("postgres"), "-D", (folder / "data").string(), "-k", folder.string(), "-p",
                 kPort, "-c", "listen_addresses=", "-c", "fsync=off", "-c", "max_connections=200"});
    // ChildProcess takes the program apart from its arguments. Without a prefix the postgres path
    // is split off the front; with one, setpriv is the program and the whole list follows it.
    server = std::make_unique<ChildProcess>(
        asUser.empty() ? args.front() : "/usr/bin/setpriv",
        asUser.empty() ? std::vector<std::string>(args.begin() + 1, args.end()) : args, dir.Path());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const ProgramRun ready =
            RunProgram(Tool("pg_isready"), {"-q", "-h", folder.string(), "-p", kPort}, dir.Path());
        if (ready.exitCode == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    skipped = "PostgreSQL did not start: " + server->Err();
}

ScratchPostgres::~ScratchPostgres() {
    // Null when the constructor gave up before the start. After a timeout it is set, and the
    // server still has to be stopped.
    if (!server) return;
    server->Signal(SIGINT);  // the fast shutdown
    server->Wait(30);
}

std::string ScratchPostgres::NewDatabase() {
    const std::string name = "board" + std::to_string(++databases);
    const std::string made =
        Run("createdb", {"-h", folder.string(), "-p", kPort, "-U", "stackfall", name});
    EXPECT_EQ(made, "");
    // The host is left empty after the @ and given as a parameter, since a folder path there means
    // a unix socket.
    return "postgresql://stackfall@/" + name + "?host=" + folder.string() + "&port=" + kPort;
}

std::string ScratchPostgres::Tool(const std::string& name) const {
    return (bin / name).string();
}

// Empty when it succeeded; otherwise what it printed.
std::string ScratchPostgres::Run(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> all = asUser;
    all.push_back(Tool(tool));
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = asUser.empty()
                               ? RunProgram(all.front(), {all.begin() + 1, all.end()}, dir.Path())
                               : RunProgram("/usr/bin/setpriv", all, dir.Path());
    return run.exitCode == 0 ? std::string() : run.out + run.err;
}

}  // namespace testing_support
