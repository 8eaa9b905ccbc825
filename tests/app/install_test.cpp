// What `cmake --install` puts in a prefix, and the installed game running on that alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/store/whole_file.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    return engine::ReadWholeFile(path, 1 << 20);
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string install = "'" STACKFALL_CMAKE_COMMAND "' --install '" STACKFALL_BINARY_DIR
                                    "' --prefix '" +
                                    prefix.string() + "' >'" + dir.File("install.log") + "' 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir.Path() / "install.log");
    }

    testing_support::ProgramRun Play() {
        fs::remove_all(dir.Path() / "data");
        return testing_support::RunProgram(
            (prefix / "bin/stackfall").string(),
            {"--headless", "--seconds", "0.1", "--ads", "none", "--data-dir", dir.File("data")},
            dir.Path());
    }

    testing_support::TempDir dir;
    fs::path prefix = dir.Path() / "prefix";
};

TEST_F(InstallTest, TheLicenceAndTheNoticesGoWithThePrograms) {
    const fs::path doc = prefix / "share/doc/stackfall";
    EXPECT_EQ(ReadFile(doc / "LICENSE"), ReadFile(STACKFALL_SOURCE_DIR "/LICENSE"));
    EXPECT_TRUE(fs::is_regular_file(doc / "licences.md"));
    const std::string notices = ReadFile(doc / "third-party-notices.txt");
    // CLI11's licence asks for its notice with every binary form.
    for (const char* part : {"==== CLI11", "==== nlohmann-json", "==== fmt", "MIT License",
                             "Redistributions in binary form"}) {
        EXPECT_NE(notices.find(part), std::string::npos) << part;
    }
}

// The build tree is beside it here, as it is on the machine that built the game: taking its
// files would hide what the install left out.
TEST_F(InstallTest, TheInstalledGameRunsOnItsOwnFilesAndNamesTheOneMissing) {
    const testing_support::ProgramRun whole = Play();
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    for (const char* name : {"scene.json", "levels.json"}) {
        const fs::path file = prefix / "share/stackfall" / name;
        const fs::path kept = dir.Path() / name;
        fs::rename(file, kept);
        const testing_support::ProgramRun broken = Play();
        EXPECT_NE(broken.exitCode, 0) << name;
        EXPECT_NE(broken.err.find("the installed game is incomplete"), std::string::npos)
            << broken.err;
        EXPECT_NE(broken.err.find(file.string() + " (missing)"), std::string::npos) << broken.err;
        EXPECT_EQ(broken.err.find(STACKFALL_BINARY_DIR), std::string::npos) << broken.err;
        fs::rename(kept, file);
    }
}

}  // namespace
