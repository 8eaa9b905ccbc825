/*
 * Drives the home screen through menu choices, level cells and bus events, and compares what is
 * left on screen. Widgets are boiled down to plain comparable values: Face and Faces read the
 * level cells, Screen reads the menus and panels. Tests that press on into a game call
 * WakeController first; in the others the controller sleeps, so what changes on screen comes from
 * the screens themselves. Unlock writes to the progress store, so a test then has the cells drawn
 * again, through Refresh, UpdateLock or a ReturnHome event, before it reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_tests {
namespace {

using HomeScreenTest = UiTest;

// What a level cell shows: its number, whether its lock is up, whether it bears the newest mark.
struct CellFace {
    std::string number;
    bool lock;
    bool newest;
    friend bool operator==(const CellFace&, const CellFace&) = default;
};

// GoogleTest finds this overload through the namespace of CellFace and uses it when a comparison
// fails, so it has to stay in the same namespace as the type.
void PrintTo(const CellFace& f, std::ostream* os) {
    *os << f.number << (f.lock ? " locked" : " open") << (f.newest ? " newest" : "");
}

CellFace Face(const LevelChange& c) {
    return {c.levelText->GetText(), c.theLock->Object().ActiveSelf(),
            c.curLevel->Object().ActiveSelf()};
}

// Reads the cells in child order, which the tests take as top to bottom. The component is
// dereferenced unchecked, so each child of the content holder must bear a LevelChange.
std::vector<CellFace> Faces(const UIHome& home) {
    std::vector<CellFace> faces;
    const engine::Transform& cells = home.Content->GetTransform();
    for (int i = 0; i < cells.ChildCount(); ++i) {
        faces.push_back(Face(*cells.GetChild(i)->Object().GetComponent<LevelChange>()));
    }
    return faces;
}

// The fixture has already run one frame, so the opening has happened. The count of 1 catches an
// opening animation that is triggered twice.
TEST_F(HomeScreenTest, OpensOnTheModePanel) {
    EXPECT_TRUE(Shown(menus->HomeMenu));
    EXPECT_FALSE(Shown(menus->IngameMenu));
    EXPECT_TRUE(Shown(home->Home));
    EXPECT_FALSE(Shown(home->ChangeLevel));
    const auto* animator = home->Home->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->LastTrigger(), "IsPlay");
    EXPECT_EQ(animator->TriggerCount(), 1);
}

// Menu 1 comes first because the scene opens on menu 0, so each of the first two cases has to
// switch something. 7 and -1 name no menu and hide both.
TEST_F(HomeScreenTest, ChangeMenuShowsOneMenuOrNone) {
    struct Case {
        int menu;
        bool home;
        bool ingame;
    };
    for (const Case c : {Case{1, false, true}, Case{0, true, false}, Case{7, false, false},
                         Case{-1, false, false}}) {
        SCOPED_TRACE(c.menu);
        menus->ChangeMenu(c.menu);
        EXPECT_EQ(Shown(menus->HomeMenu), c.home);
        EXPECT_EQ(Shown(menus->IngameMenu), c.ingame);
    }
}

TEST_F(HomeScreenTest, WithOneLevelUnlockedOnlyTheFirstCellIsOpenAndNewest) {
    EXPECT_EQ(Faces(*home),
              (std::vector<CellFace>{{"1", false, true}, {"2", true, false}, {"3", true, false}}));
    // The second cell is still locked, so pressing it must neither leave the home menu nor move
    // levelIndex from 0.
    Cell(1).ChangeLevel();
    EXPECT_TRUE(Shown(menus->HomeMenu));
    EXPECT_FALSE(Shown(menus->IngameMenu));
    EXPECT_FALSE(Shown(playField));
    EXPECT_EQ(game->levelIndex, 0);
}

TEST_F(HomeScreenTest, WinningTheNewestLevelAndReturningHomeMovesTheMarks) {
    home->ChangeMode(0);
    // The level list stays open on a return home only in Level mode. The controller sleeps in this
    // test, so the mode is set by hand before the event goes out.
    game->gameMode = GameMode::Level;
    Unlock(2);  // the win of level 1
    Post(EventID::ReturnHome);
    EXPECT_TRUE(Shown(home->ChangeLevel));
    EXPECT_EQ(Faces(*home),
              (std::vector<CellFace>{{"1", false, false}, {"2", false, true}, {"3", true, false}}));
}

TEST_F(HomeScreenTest, RefreshingTheLocksOfAScrolledListOpensOnlyUnlockedLevels) {
    // Scrolled down two rows, the three cells show levels 3, 4 and 5.
    list->ScrollBy(2 * kCellPitch);
    // Levels 1 to 4 are now open in the store: of the cells in view, 3 is plainly open, 4 is the
    // newest and 5 keeps its lock.
    Unlock(4);
    home->Content->GetComponent<AddLevelView>()->UpdateLock();
    EXPECT_EQ(Faces(*home),
              (std::vector<CellFace>{{"3", false, false}, {"4", false, true}, {"5", true, false}}));
}

TEST_F(HomeScreenTest, RefreshingTheLocksNeverLocksAndLeavesLockedCellsAsTheyAre) {
    // Cells drawn with four levels open, then the store reads fewer: nothing is locked again.
    Unlock(4);
    // Draws the cells with four levels open, so 1, 2 and 3 lose their locks and the newest mark
    // belongs to level 4, out of view.
    list->Refresh();
    // Shrinks the store behind the cells' backs. UpdateLock then moves the newest mark to level 2,
    // yet the third cell stays open although its level is no longer in the store.
    progress->levels.resize(2);
    home->Content->GetComponent<AddLevelView>()->UpdateLock();
    EXPECT_EQ(Faces(*home), (std::vector<CellFace>{
                                {"1", false, false}, {"2", false, true}, {"3", false, false}}));
}

// The screen as the player sees it after a mode choice.
struct ModeScreen {
    // The order of these fields matters: Screen and the expected values in the mode cases fill
    // them by position, and as all are bool a swap would still compile.
    bool levelList;
    bool modePanel;
    bool homeMenu;
    bool ingameMenu;
    bool playField;
    bool levelPanel;
    bool classicPanel;
    bool sharedPanel;
    friend bool operator==(const ModeScreen&, const ModeScreen&) = default;
};

void PrintTo(const ModeScreen& s, std::ostream* os) {
    *os << "list " << s.levelList << ", modes " << s.modePanel << ", home " << s.homeMenu
        << ", ingame " << s.ingameMenu << ", field " << s.playField << ", level panel "
        << s.levelPanel << ", classic panel " << s.classicPanel << ", shared panel "
        << s.sharedPanel;
}

ModeScreen Screen(const UIHome& home, const ControlUI& menus, const UIIngame& d,
                  const engine::SceneObject* playField) {
    // ActiveSelf is an object's own flag, whatever its parents are. After Classic starts, the mode
    // panel still reads true while the home menu that holds it reads false.
    return {home.ChangeLevel->ActiveSelf(), home.Home->ActiveSelf(),
            menus.HomeMenu->ActiveSelf(),   menus.IngameMenu->ActiveSelf(),
            playField->ActiveSelf(),        d.levelIngame->ActiveSelf(),
            d.classicIngame->ActiveSelf(),  d.classicAndHardModeIngame->ActiveSelf()};
}

// Each case starts from a deliberately cluttered screen, so an expected false shows that the mode
// choice cleared a leftover instead of finding it already off.
TEST_F(HomeScreenTest, ModeChoiceSetsUpTheScreenOfThatMode) {
    WakeController();
    struct Case {
        const char* what;
        int mode;
        ModeScreen expected;
    };
    const Case cases[] = {
        {"Classic starts play with its own panel",
         2,
         {false, true, false, true, true, false, true, true}},
        {"HardMode starts play without the Classic panel",
         1,
         {false, true, false, true, true, false, false, true}},
        {"Level opens the level list", 0, {true, false, true, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the mode panel, with everything the previous game left on screen.
        menus->ChangeMenu(0);
        home->ChangeLevel->SetActive(false);
        home->Home->SetActive(true);
        playField->SetActive(false);
        for (engine::SceneObject* o :
             {display->levelIngame, display->classicIngame, display->classicAndHardModeIngame,
              display->pauseMenu, display->winMenu, display->lostMenu, display->gameOverMenu}) {
            o->SetActive(true);
        }
        // Time stands still before the choice, so a scale of 1 afterwards can only come from a
        // game that started. Opening the level list must leave it at 0.
        Rt().GetClock().SetTimeScale(0);

        home->ChangeMode(c.mode);

        EXPECT_EQ(Screen(*home, *menus, *display, playField), c.expected);
        EXPECT_EQ(game->gameMode, static_cast<GameMode>(c.mode));
        // Mode 0 only opens the list: the pause and game over menus switched on above stay as they
        // were until a level really starts.
        const bool playing = c.mode != 0;
        EXPECT_EQ(Rt().GetClock().TimeScale(), playing ? 1 : 0) << "a game runs";
        EXPECT_EQ(display->pauseMenu->ActiveSelf(), !playing);
        EXPECT_EQ(display->gameOverMenu->ActiveSelf(), !playing);
        // Ends the running game so that the next case does not begin in the middle of it.
        if (playing) game->ReturnHome();
    }
}

TEST_F(HomeScreenTest, ANumberThatNamesNoModeChangesNothing) {
    const ModeScreen before = Screen(*home, *menus, *display, playField);
    game->gameMode = GameMode::Classic;
    // The modes run from 0 to 2, so these are the nearest numbers outside on either side.
    for (const int mode : {-1, 3}) {
        SCOPED_TRACE(mode);
        home->ChangeMode(mode);
        EXPECT_EQ(Screen(*home, *menus, *display, playField), before);
        EXPECT_EQ(game->gameMode, GameMode::Classic);
    }
}

TEST_F(HomeScreenTest, BackFromTheLevelListShowsTheModePanel) {
    home->ChangeMode(0);
    // Switched on by hand, so that the check below shows BackToChangeMode hiding it.
    playField->SetActive(true);
    home->BackToChangeMode();
    EXPECT_TRUE(Shown(menus->HomeMenu));
    EXPECT_FALSE(Shown(menus->IngameMenu));
    EXPECT_FALSE(Shown(playField));
    EXPECT_FALSE(Shown(home->ChangeLevel));
    EXPECT_TRUE(Shown(home->Home));
}

TEST_F(HomeScreenTest, AnUnlockedCellStartsItsLevelAndShowsItsGoals) {
    WakeController();
    home->ChangeMode(0);
    Unlock(2);
    // Draws the second cell as open before it is pressed; it was first drawn with one level
    // unlocked.
    list->Refresh();
    display->mission2Text->SetText("old");

    Cell(1).ChangeLevel();  // level 2: x2 2, no second mission

    // Level indexes count from 0 and the shown numbers from 1: the cell at place 1 starts index 1
    // and the display reads "2".
    EXPECT_EQ(game->levelIndex, 1);
    EXPECT_TRUE(Shown(playField));
    EXPECT_TRUE(Shown(menus->IngameMenu));
    EXPECT_FALSE(Shown(menus->HomeMenu));
    EXPECT_EQ(Rt().GetClock().TimeScale(), 1);
    EXPECT_EQ(display->levelText->GetText(), "2");
    EXPECT_EQ(display->mission1Text->GetText(), "2");
    EXPECT_TRUE(display->mission1[static_cast<size_t>(MissonType::x2)]->ActiveSelf());
    EXPECT_FALSE(Shown(display->mission2Text));
}

TEST_F(HomeScreenTest, ACellWhoseLevelCannotStartLeavesThePlayerOnTheLevelList) {
    WakeController();
    home->ChangeMode(0);
    // The store and the controller count levels separately: three are unlocked here, but
    // game->levels holds two, so index 2 is open in the list and has no board behind it.
    Unlock(3);
    list->Refresh();

    Cell(2).ChangeLevel();  // the controller has two levels

    EXPECT_TRUE(log.Contains("level 3 does not exist; back to the home screen"));
    EXPECT_TRUE(Shown(menus->HomeMenu));
    EXPECT_FALSE(Shown(menus->IngameMenu));
    EXPECT_FALSE(Shown(playField));
    EXPECT_TRUE(Shown(home->ChangeLevel));
    EXPECT_EQ(Face(Cell(2)), (CellFace{"3", false, true}));
}

// The instances of the fixture are already in place when the newcomers are added. Their fields are
// filled before the frame runs, so a newcomer that did act would have something to change.
TEST_F(HomeScreenTest, ASecondMenuOrHomeScreenRemovesItselfUntouched) {
    engine::SceneObject* otherHome = Create("OtherHome");
    // The two objects start opposite to what an opening home screen does: it shows the home menu
    // and hides the level list. Still hidden and still shown at the end means neither newcomer
    // opened.
    otherHome->SetActive(false);
    engine::SceneObject* otherList = Create("OtherList");
    engine::SceneObject* secondMenus = Create("SecondMenus");
    secondMenus->AddComponent<ControlUI>()->HomeMenu = otherHome;
    engine::SceneObject* secondHome = Create("SecondHome");
    secondHome->AddComponent<UIHome>()->ChangeLevel = otherList;
    Frames(1);

    EXPECT_FALSE(Rt().Contains(secondMenus));
    EXPECT_FALSE(Rt().Contains(secondHome));
    EXPECT_EQ(ControlUI::instance, menus);
    EXPECT_EQ(UIHome::instance, home);
    EXPECT_FALSE(otherHome->ActiveSelf());
    EXPECT_TRUE(otherList->ActiveSelf());
}

}  // namespace
}  // namespace ui_tests
