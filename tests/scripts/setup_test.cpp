// The set-up scripts as a newcomer meets them: on a machine that lacks packages, as a user who
// cannot install them. Stand-ins for dpkg-query, id and sudo say what the machine has and who
// runs the script, so the real apt is never reached.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

class SetupScriptTest : public ::testing::Test {
protected:
    // `installed`: every package reads as installed; otherwise none does. The packages asked
    // about are listed in asked.txt.
    ProgramRun Run(const std::string& script, const std::vector<std::string>& args,
                   bool installed) {
        const fs::path bin = dir.Path() / "bin";
        fs::create_directories(bin);
        // A for loop without a list walks the script's arguments and leaves p at the last one,
        // which is taken as the package name. The name is appended, since each call is a new
        // process.
        Tool(bin / "dpkg-query", "for p; do :; done\necho \"$p\" >>" + Asked().string() + "\n" +
                                     (installed ? "printf 'install ok installed'\n" : "exit 1\n"));
        // Whatever it is asked, it answers 1000; root would be 0.
        Tool(bin / "id", "echo 1000\n");
        Tool(bin / "sudo", "exit 1\n");
        std::vector<std::string> all = {STACKFALL_SOURCE_DIR "/scripts/" + script};
        all.insert(all.end(), args.begin(), args.end());
        const char* path = std::getenv("PATH");
        return testing_support::RunProgram(
            "/bin/bash", all, dir.Path(),
            {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")}, 60);
    }

    fs::path Asked() const { return dir.Path() / "asked.txt"; }
    // Gives an empty string if no package was asked about, as the file then does not exist.
    std::string AskedText() const {
        std::ifstream in(Asked());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void Tool(const fs::path& path, const std::string& body) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    testing_support::TempDir dir;
};

TEST_F(SetupScriptTest, AUserWhoCannotInstallGetsOneCommandAndNoInstallingLine) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string command;
    };
    const std::vector<Case> cases = {
        {"setup",
         {},
         "  apt-get update && apt-get install -y --no-install-recommends build-essential"},
        {"setup-web",
         {"tools"},
         "  apt-get update && apt-get install -y --no-install-recommends emscripten"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Run(c.script, c.args, false);
        EXPECT_EQ(run.exitCode, 1) << c.script;
        // The command is matched only as far as the case spells it, so further packages may follow
        // on the line.
        EXPECT_NE(run.err.find("Run this as root, then try again:\n" + c.command),
                  std::string::npos)
            << c.script << ": " << run.err;
        EXPECT_EQ((run.out + run.err).find("installing"), std::string::npos)
            << c.script << ": " << run.out << run.err;
    }
}

TEST_F(SetupScriptTest, SetupAsksOnlyForWhatTheDesktopBuildNeeds) {
    const ProgramRun run = Run("setup", {}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::string asked = AskedText();
    // Looked for first, because an empty asked.txt would pass every check below. The newline ties
    // a match to the end of a name: "npm-doc" would not count as npm.
    EXPECT_NE(asked.find("xvfb\n"), std::string::npos) << asked;
    for (const std::string web : {"emscripten", "chromium", "npm"}) {
        EXPECT_EQ(asked.find(web + "\n"), std::string::npos) << asked;
    }
}

}  // namespace
