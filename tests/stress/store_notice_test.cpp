// What the player is told about saving: while the disk refuses the game's writes, and once after
// a damaged store was set aside. The same words go to the log, for a headless run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "stress/faulty_vfs.h"
#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

using stress::FaultyVfs;

class StoreNoticeTest : public testing_support::SessionTest {
protected:
    // The notice's text, or "" while it is hidden.
    std::string Notice() {
        engine::SceneObject* panel = Rt().Find("StoreNotice");
        if (!panel || !panel->ActiveInHierarchy()) return "";
        engine::SceneObject* label = Rt().Find("store-notice");
        return label ? label->GetComponent<engine::Text>()->GetText() : "";
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log.lines) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    SessionOptions Options() const {
        SessionOptions options;
        options.levels = stress::QuickLevels(2);
        options.ads = "none";
        return options;
    }
};

TEST_F(StoreNoticeTest, ShowsWhileTheDiskRefusesWritesAndGoesWhenItTakesThem) {
    FaultyVfs disk;
    Launch(Options());
    Click("mode-classic");
    Frames(30);
    EXPECT_EQ(Notice(), "");

    disk.FailNth(FaultyVfs::Op::Write, 1, true, SQLITE_FULL);
    Seconds(3);  // fall steps write the piece each time
    EXPECT_EQ(Notice(), "Progress is not being saved: the disk is full");
    EXPECT_TRUE(Logged("notice: Progress is not being saved: the disk is full"));

    disk.Heal();
    Seconds(3);
    EXPECT_EQ(Notice(), "");
    Quit();
}

TEST_F(StoreNoticeTest, SaysOnceWhereTheUnreadableStoreWasKept) {
    std::ofstream(dataDir.File("settings.db"), std::ios::binary) << std::string(4096, '\x7f');
    Launch(Options());
    Frames(2);
    const std::string notice = Notice();
    EXPECT_TRUE(
        notice.starts_with("Your saved data could not be read; it was kept as "
                           "settings.db.corrupt-"))
        << notice;
    EXPECT_TRUE(Logged("notice: Your saved data could not be read"));
    Seconds(15);
    EXPECT_EQ(Notice(), "");
    Relaunch();  // the store that replaced it is fine: nothing to say
    Frames(2);
    EXPECT_EQ(Notice(), "");
}

// The store truncated, replaced or gone with its folder in play: the game writes everything it
// holds into a new store at once and says so once; the next start has every value.
TEST_F(StoreNoticeTest, AStoreTakenAwayInPlayIsSavedAgainAndSaidOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> act;
    };
    const Case cases[] = {
        {"truncated", [](const fs::path& dir) { fs::resize_file(dir / "settings.db", 0); }},
        {"replaced",
         [](const fs::path& dir) {
             std::ofstream(dir / "other", std::ios::binary) << "not a store";
             fs::rename(dir / "other", dir / "settings.db");
         }},
        {"folder deleted", [](const fs::path& dir) { fs::remove_all(dir); }},
    };
    const std::string saidAgain =
        "Your saved data was removed or changed in play; it was saved again";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDir.Path());
        fs::create_directories(dataDir.Path());
        stress::good_store::WriteGoodStore(dataDir.Path() / "settings.db");
        SessionOptions options = Options();
        options.levels = stress::QuickLevels(6);
        Launch(options);
        log.Clear();
        Click("mode-classic");
        Frames(30);
        c.act(dataDir.Path());
        Seconds(4);  // fall steps save the game
        EXPECT_EQ(Notice(), saidAgain);
        const auto said = std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) {
            return l.text == "notice: " + saidAgain;
        });
        EXPECT_EQ(said, 1);
        const auto before = State();
        Quit();

        Launch(options);
        Frames(2);
        EXPECT_EQ(Notice(), "");
        EXPECT_EQ(State()["unlockedLevels"], stress::good_store::kUnlocked);
        Click("mode-classic");
        const auto after = State();
        for (const char* field : {"board", "current", "score", "best", "nextType", "holdType"}) {
            EXPECT_EQ(after[field], before[field]) << field;
        }
        EXPECT_EQ(after["best"], stress::good_store::kClassicBest);
        bool hardBest = false;
        for (const auto& [key, value] : StoredKeys()) {
            if (key == std::string(stress::good_store::kHard) + "Best") {
                hardBest = value == std::to_string(stress::good_store::kHardBest);
            }
        }
        EXPECT_TRUE(hardBest);
        Quit();
    }
}

}  // namespace
