// Where a run finds the game's own files, and what it says when it cannot.

#include "app/scene/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(FindAssetTest, AFileNotFoundNamesEachPathTriedAndWhy) {
    const testing_support::TempDir dir;
    const fs::path missing = dir.Path() / "missing";
    const fs::path folderOfThatName = dir.Path() / "folder";
    // A folder takes the file's name here, so a test for mere existence would wrongly accept it.
    fs::create_directories(folderOfThatName / "scene.json");
    const fs::path shut = dir.Path() / "shut";
    fs::create_directories(shut);
    std::ofstream(shut / "scene.json") << "{}";
    const fs::path unreadable = dir.Path() / "unreadable";
    fs::create_directories(unreadable);
    std::ofstream(unreadable / "scene.json") << "{}";
    fs::permissions(unreadable / "scene.json", fs::perms::none);
    // The order matters: the file inside has to be written before its folder is closed, since
    // nobody but root could create it afterwards.
    fs::permissions(shut, fs::perms::none);

    struct Case {
        fs::path folder;
        std::string why;
    };
    std::vector<Case> cases = {{missing, "missing"}, {folderOfThatName, "not a file"}};
    // Root reads and enters anything.
    if (::geteuid() != 0) {
        cases.push_back({shut, "permission denied"});
        cases.push_back({unreadable, "permission denied"});
    }
    std::vector<fs::path> folders;
    for (const Case& c : cases) folders.push_back(c.folder);
    try {
        FindAssetIn("scene.json", folders);
        ADD_FAILURE() << "found a scene.json";
    } catch (const SessionError& e) {
        const std::string said = e.what();
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // beginning of the message.
        EXPECT_EQ(said.rfind("cannot find the game's scene.json: tried ", 0), 0u) << said;
        for (const Case& c : cases) {
            EXPECT_NE(said.find((c.folder / "scene.json").string() + " (" + c.why + ")"),
                      std::string::npos)
                << said;
        }
    }
    // The first readable one is taken, past those that are not.
    folders.push_back(unreadable.parent_path() / "found");
    fs::create_directories(folders.back());
    std::ofstream(folders.back() / "scene.json") << "{}";
    EXPECT_EQ(FindAssetIn("scene.json", folders), folders.back() / "scene.json");
    // Gives the folder its rights back so that the temporary directory can be emptied and removed
    // at the end.
    fs::permissions(shut, fs::perms::owner_all);
}

}  // namespace
