// What the player is told about saving: while the disk refuses the game's writes, and once after
// a damaged store was set aside. The same words go to the log, for a headless run.

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
