// Options' Export and Import, the whole way: a game played, exported, and taken into a fresh
// data folder as another device would.

#include "save/progress_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

class ProgressOptionsTest : public testing_support::SessionTest {
protected:
    std::string Notice() {
        engine::SceneObject* o = Rt().Find("option-progress-notice");
        const auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<absent>";
    }
    fs::path File() const { return dataDir.Path() / progress::kFileName; }
    // What a new device has: no store at all, and the file the player brought.
    void NewDeviceWith(const std::string& text) {
        Quit();
        for (const auto& entry : fs::directory_iterator(dataDir.Path())) fs::remove_all(entry);
        std::ofstream(File()) << text;
        Launch(lastOptions);
    }
};

TEST_F(ProgressOptionsTest, AGameExportedFromOptionsGoesOnAfterAnImportOnANewDevice) {
    SessionOptions noAds;
    noAds.ads = "none";  // the pause menu comes at once
    Launch(noAds);
    Act("mode classic");
    Press("down");
    Seconds(1.5);
    Release("down");
    Click("pause");
    const engine::JsonValue played = State();
    ASSERT_GT(played["score"].get<int>(), 0);
    Click("home");

    Click("options");
    Click("option-export");
    EXPECT_EQ(Notice().rfind("Progress saved as stackfall-progress.json\nin ", 0), 0u) << Notice();
    std::ifstream in(File());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    ASSERT_GT(text.size(), 100u);
    NewDeviceWith(text);
    Click("options");
    Click("option-import");
    EXPECT_EQ(Notice(), "Imported: the Classic game at " + played["score"].dump());
    Click("options-done");
    Act("mode classic");
    Click("pause");
    const engine::JsonValue resumed = State();
    EXPECT_EQ(resumed["score"], played["score"]);
    EXPECT_EQ(resumed["board"], played["board"]);

    // During a game the live copy would be written over its import.
    Click("options");
    Click("option-import");
    EXPECT_EQ(Notice(), "Go back to the home screen to import");
}

TEST_F(ProgressOptionsTest, AnImportWithoutAFileOrOfADamagedOneSaysWhyAndKeepsTheStore) {
    Launch();
    Click("options");
    Click("option-import");
    EXPECT_EQ(Notice().rfind("Put stackfall-progress.json in\n", 0), 0u) << Notice();

    std::ofstream(File()) << R"({"game":"stackfall","version":1,"progress":{},"check":"0"})";
    const auto before = StoredKeys();
    Click("option-import");
    EXPECT_EQ(Notice(),
              "This progress file is damaged: its check value does not match what it holds");
    Frames(2);
    EXPECT_EQ(StoredKeys(), before);
}

}  // namespace
