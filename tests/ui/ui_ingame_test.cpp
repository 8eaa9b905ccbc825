/*
 * Drives the in-game display in two ways, by calling its display methods directly and by posting
 * game events, and then compares the texts, icons, preview cells and menus that result. Every test
 * starts from the scene that UiTest builds, in which the controller sleeps, so a posted event
 * reaches the screens alone unless a test wakes it. Previews are read back from the pools that
 * hold their cells, sorted because a pool has its own order. Menus are read and set as a group of
 * four. Most tests walk a table of cases over one scene, so a later case also meets what the
 * earlier one left behind.
 */
#include "ui/ingame/ui_ingame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "events/event_dispatcher.h"
#include "game/rules.h"
#include "ui_fixture.h"

namespace ui_tests {
namespace {

using DisplayTest = UiTest;

TEST_F(DisplayTest, NumbersAreWrittenAsBareDecimalIntegers) {
    // Pointers to members let one loop cover three methods: `show` is the call to make and `text`
    // the field that must hold the result. std::invoke applies both to the same display.
    struct Case {
        const char* what;
        void (UIIngame::*show)(int32_t);
        int32_t value;
        engine::Text* UIIngame::*text;
        const char* expected;
    };
    const Case cases[] = {
        {"score, no grouping", &UIIngame::DisplayScore, 1234567, &UIIngame::scoreText, "1234567"},
        {"negative score", &UIIngame::DisplayScore, -8, &UIIngame::scoreText, "-8"},
        {"best", &UIIngame::DisplayBest, 900, &UIIngame::bestText, "900"},
        {"level", &UIIngame::DisplayLevel, 10, &UIIngame::levelText, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::invoke(c.show, display, c.value);
        EXPECT_EQ(std::invoke(c.text, display)->GetText(), c.expected);
    }
}

TEST_F(DisplayTest, SpeedCountsTheSpeedUpsAndRoundsHalvesToEven) {
    // The steps are subtracted one at a time, so the interval carries the same float error the
    // game builds up, and the rounding has to absorb it.
    auto shortened = [](float start, int steps) {
        float t = start;
        for (int i = 0; i < steps; ++i) t -= 0.04f;  // as the Classic speed-up does
        return t;
    };
    struct Case {
        const char* what;
        float low;
        float interval;
        const char* expected;
    };
    // The expected numbers follow (low - interval) / 0.04 + 1. Ten speed-ups take 0.8 to about
    // 0.4, which gives 11. For 0.02 and -0.04 the result is 2.5, which rounds to the even 2, and
    // -0.08 gives 3.5, which rounds to 4.
    const Case cases[] = {
        {"fall interval at its start", 0.8f, 0.8f, "1"},
        {"two speed-ups", 0.8f, shortened(0.8f, 2), "3"},
        {"ten speed-ups", 0.8f, shortened(0.8f, 10), "11"},
        {"half a step above zero goes down to even", 0.02f, 0.04f, "0"},
        {"two and a half goes down to even", 0.02f, -0.04f, "2"},
        {"three and a half goes up to even", 0.02f, -0.08f, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display->DisplaySpeed(rules::SpeedNumber(c.low, c.interval));
        EXPECT_EQ(display->speed->GetText(), c.expected);
    }
}

TEST_F(DisplayTest, CountdownShowsTheNearestWholeSecond) {
    // Halves go to the even number here too, so both 4.5 and 3.5 show 4. A time just below zero
    // must show 0 and not -0.
    const std::pair<float, const char*> cases[] = {
        {5.0f, "5"}, {4.96f, "5"}, {4.5f, "4"}, {3.5f, "4"}, {0.04f, "0"}, {-0.04f, "0"},
    };
    for (const auto& [countTime, expected] : cases) {
        SCOPED_TRACE(countTime);
        display->DisplayCount(countTime);
        EXPECT_EQ(display->countTime->GetText(), expected);
    }
}

// Which icons of a mission row are on screen, by MissonType value.
std::vector<int> ShownIcons(const std::array<engine::SceneObject*, 20>& icons) {
    std::vector<int> shown;
    for (size_t i = 0; i < icons.size(); ++i) {
        // An empty slot counts as not shown, so the rows with holes below can be read in the same
        // way.
        if (icons[i] && icons[i]->ActiveSelf()) shown.push_back(static_cast<int>(i));
    }
    return shown;
}

TEST_F(DisplayTest, MissionsShowTheIconOfTheirKindAndTheirCounts) {
    // The old text proves that the call replaces the count and does not merely show the field.
    display->mission2Text->SetText("old");
    display->DisplayMission1(MissonType::Score, 480);
    display->DisplayMission2(MissonType::Line, 2);
    EXPECT_EQ(ShownIcons(display->mission1), std::vector<int>{1});
    EXPECT_EQ(ShownIcons(display->mission2), std::vector<int>{2});
    EXPECT_EQ(display->mission1Text->GetText(), "480");
    EXPECT_EQ(display->mission2Text->GetText(), "2");
    EXPECT_TRUE(Shown(display->mission2Text));

    display->DisplayMission1(MissonType::x2, 1);
    // A mission of kind None hides its count without rewriting it, which is why the text is still
    // the 2 from the call before.
    display->DisplayMission2(MissonType::None, 0);
    EXPECT_EQ(ShownIcons(display->mission1), std::vector<int>{3});
    EXPECT_EQ(ShownIcons(display->mission2), std::vector<int>{0}) << "the None icon, when set";
    EXPECT_EQ(display->mission1Text->GetText(), "1");
    EXPECT_FALSE(Shown(display->mission2Text));
    EXPECT_EQ(display->mission2Text->GetText(), "2") << "a hidden count keeps its last text";

    // An icon row with holes: the holes are passed over, the rest still follows the kind.
    display->mission1[1] = nullptr;
    // Slot 3 held the icon shown until now. With it and the Score slot both empty, the row has no
    // icon left to report.
    display->mission1[3] = nullptr;
    display->DisplayMission1(MissonType::Score, 480);
    EXPECT_EQ(ShownIcons(display->mission1), std::vector<int>{});
}

TEST_F(DisplayTest, MissionsOfALevelTheControllerDoesNotHaveLeaveTheScreenAlone) {
    WakeController();
    game->gameMode = GameMode::Level;
    display->DisplayMission1(MissonType::Score, 480);
    for (const int index : {-1, 2}) {
        SCOPED_TRACE(index);
        game->levelIndex = index;
        // The 77 is a marker: had StartGame refreshed the missions before it refused the index,
        // the text would no longer be 480.
        game->mission1Value = 77;
        EXPECT_FALSE(game->StartGame());
        EXPECT_EQ(ShownIcons(display->mission1), std::vector<int>{1});
        EXPECT_EQ(display->mission1Text->GetText(), "480");
    }
}

// One cell of a preview as the tests compare it: its position and the name of the copy, which
// tells the colour apart.
struct PreviewCell {
    float x;
    float y;
    std::string name;  // the template it came from
    // The defaulted comparison orders by x, then y, then name, and brings equality with it, so it
    // serves both the sort and the exact comparison. Coordinates must therefore match to the bit,
    // which the quarter steps used here allow.
    friend auto operator<=>(const PreviewCell&, const PreviewCell&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print cells when a comparison
// fails, so it has to stay in the namespace of PreviewCell.
void PrintTo(const PreviewCell& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << " " << c.name << ")";
}

// The cells of a preview; a pool hands its copies back out in its own order, so sorted.
std::vector<PreviewCell> PreviewCells(const engine::Pool& pool) {
    std::vector<PreviewCell> cells;
    pool.ForEachSpawned([&](engine::SceneObject& o) {
        const engine::Vec3 p = o.GetTransform().LocalPosition();
        // The scale and depth are checked here for each cell, so they need no place in
        // PreviewCell. A failure is recorded and the walk goes on.
        EXPECT_EQ(o.GetTransform().LocalScale(), (engine::Vec3{1, 1, 1}));
        EXPECT_EQ(p.z, 0);
        cells.push_back({p.x, p.y, o.Name()});
    });
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST_F(DisplayTest, PreviewsPlaceEachShapeCentredByItsShift) {
    // firstNextPos (100, 200); lengthOfBox 0.5: a cell is 23.5 apart, half a cell 11.75.
    struct Case {
        const char* what;
        PieceType type;
        std::vector<std::pair<float, float>> cells;
    };
    const Case cases[] = {
        {"Note: one cell, one above the pivot", PieceType::Note, {{100, 223.5f}}},
        {"I: on the pivot's row, half a cell left and up",
         PieceType::I,
         {{64.75f, 211.75f}, {88.25f, 211.75f}, {111.75f, 211.75f}, {135.25f, 211.75f}}},
        {"Two: half a cell left and up", PieceType::Two, {{88.25f, 211.75f}, {111.75f, 211.75f}}},
        {"Three: on the pivot's row, no shift",
         PieceType::Three,
         {{76.5f, 200}, {100, 200}, {123.5f, 200}}},
        {"Square: half a cell left only",
         PieceType::Square,
         {{88.25f, 223.5f}, {111.75f, 223.5f}, {88.25f, 200}, {111.75f, 200}}},
        {"SmallL: half a cell left only",
         PieceType::SmallL,
         {{88.25f, 223.5f}, {88.25f, 200}, {111.75f, 200}}},
        {"L: no shift", PieceType::L, {{123.5f, 223.5f}, {76.5f, 200}, {100, 200}, {123.5f, 200}}},
        {"Plus: reaches below the pivot",
         PieceType::Plus,
         {{100, 223.5f}, {76.5f, 200}, {100, 200}, {123.5f, 200}, {100, 176.5f}}},
    };
    for (const Case& c : cases) {
        for (const bool isNext : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (isNext ? " (next)" : " (hold)"));
            // Different colours for the two previews show by name that each piece went to the
            // right pool. Each round draws over the piece of the case before, so leftover cells
            // would fail the comparison as well.
            display->SpawnPiece(c.type, isNext ? 3 : 6, Location(0, 0), isNext);
            std::vector<PreviewCell> expected;
            for (const auto& [x, y] : c.cells) {
                expected.push_back({x, y, isNext ? "preview-3" : "preview-6"});
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(PreviewCells(isNext ? *nextPool : *holdPool), expected);
        }
    }
}

TEST_F(DisplayTest, RedrawingAPreviewLeavesOnlyTheNewPieceAndSparesTheOther) {
    display->SpawnPiece(PieceType::TwoThree, 2, Location(0, 0), false);
    display->SpawnPiece(PieceType::TwoThree, 1, Location(0, 0), true);
    display->SpawnPiece(PieceType::Note, 1, Location(0, 0), true);
    EXPECT_EQ(PreviewCells(*nextPool), (std::vector<PreviewCell>{{100, 223.5f, "preview-1"}}));
    EXPECT_EQ(holdPool->SpawnedCount(), 6);
    // TwoThree needed six copies and Note needs one. A count of six, not seven, means that the
    // single cell came from the copies already made.
    EXPECT_EQ(nextPool->CopyCount(), 6) << "the redraw reuses the pool's copies";
}

TEST_F(DisplayTest, HoldPreviewIsEmptyWhenNoShapeIsHeld) {
    for (const int type : {-1, 16, 99}) {
        SCOPED_TRACE(type);
        // A real piece is drawn first, so the zero below proves that the old cells were removed
        // and not just that none were added.
        display->SpawnPiece(PieceType::I, 4, Location(0, 0), false);
        display->SpawnPiece(static_cast<PieceType>(type), 4, Location(0, 0), false);
        EXPECT_EQ(holdPool->SpawnedCount(), 0);
    }
}

TEST_F(DisplayTest, PieceColourWithoutAPreviewCellDrawsNothing) {
    for (const int colour : {-1, 0, 8, 9, 10, 1000}) {
        SCOPED_TRACE(colour);
        display->SpawnPiece(PieceType::I, colour, Location(0, 0), true);
        EXPECT_EQ(nextPool->SpawnedCount(), 0);
    }
}

// Pause, lost, win, game over.
using Menus = std::array<bool, 4>;

// The order of the four values is that of Menus, and the expected rows below depend on it.
Menus ShownMenus(const UIIngame& d) {
    return {d.pauseMenu->ActiveSelf(), d.lostMenu->ActiveSelf(), d.winMenu->ActiveSelf(),
            d.gameOverMenu->ActiveSelf()};
}

// Puts all four menus in one state directly, without events, so that a case can begin from a known
// point.
void ShowMenus(UIIngame& d, bool shown) {
    for (engine::SceneObject* m : {d.pauseMenu, d.lostMenu, d.winMenu, d.gameOverMenu}) {
        m->SetActive(shown);
    }
}

TEST_F(DisplayTest, InGameMenusFollowTheGameEvents) {
    EXPECT_EQ(ShownMenus(*display), (Menus{false, false, false, false})) << "before any event";
    struct Case {
        const char* what;
        bool allShownBefore;
        std::vector<EventID> events;
        Menus expected;
    };
    // The events that close menus start with all four open, because a menu that was closed already
    // would prove nothing. The events that open one start with all four closed.
    const Case cases[] = {
        {"pause", false, {EventID::Pause}, {true, false, false, false}},
        {"continue", false, {EventID::Pause, EventID::Continue}, {false, false, false, false}},
        {"lost", false, {EventID::Lost}, {false, true, false, false}},
        {"game over while lost",
         false,
         {EventID::Lost, EventID::GameOver},
         {false, false, false, true}},
        {"win", false, {EventID::Win}, {false, false, true, false}},
        {"restart", true, {EventID::Restart}, {false, false, false, false}},
        {"next level", true, {EventID::NextLevel}, {false, false, false, false}},
        {"revival", true, {EventID::Revival}, {false, false, false, false}},
        {"return home", true, {EventID::ReturnHome}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowMenus(*display, c.allShownBefore);
        for (const EventID id : c.events) Post(id);
        EXPECT_EQ(ShownMenus(*display), c.expected);
    }
}

TEST_F(DisplayTest, ASecondDisplayRemovesItselfAndTheFirstKeepsAnswering) {
    engine::SceneObject* otherPause = Create("OtherPause");
    engine::SceneObject* second = Create("SecondDisplay");
    auto* other = second->AddComponent<UIIngame>();
    other->pauseMenu = otherPause;
    // The frame gives the second display the chance to start, notice that an instance exists and
    // remove its object.
    Frames(1);

    EXPECT_FALSE(Rt().Contains(second));
    EXPECT_EQ(UIIngame::instance, display);
    EXPECT_TRUE(otherPause->ActiveSelf()) << "the newcomer did nothing before it went";
    // The single callback on Pause shows that the newcomer left none behind. The event posted next
    // shows that the one remaining still works the first display's menu.
    EXPECT_EQ(Observer::EventDispatcher::Instance().Listeners().at(EventID::Pause)->size(), 1u);
    Post(EventID::Pause);
    EXPECT_TRUE(display->pauseMenu->ActiveSelf());
}

TEST_F(DisplayTest, ADestroyedDisplayLeavesNoCallbackOnTheBus) {
    engine::DestroyImmediate(&display->Object());
    EXPECT_EQ(UIIngame::instance, nullptr);
    // An event may keep its entry in the map after its last listener has gone, so each list is
    // checked for being empty, not the map itself.
    for (const auto& [id, callbacks] : Observer::EventDispatcher::Instance().Listeners()) {
        EXPECT_TRUE(callbacks->empty()) << static_cast<int>(id);
    }
    Post(EventID::Pause);  // would call into the freed display
}

TEST_F(DisplayTest, ReturningHomeLeavesThePlayingScreen) {
    struct Case {
        GameMode mode;
        bool levelListStays;
    };
    for (const Case c : {Case{GameMode::Classic, false}, Case{GameMode::HardMode, false},
                         Case{GameMode::Level, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The three modes share one scene, so each round first opens again what the round before
        // it closed.
        menus->ChangeMenu(1);
        playField->SetActive(true);
        home->ChangeLevel->SetActive(true);
        ShowMenus(*display, true);
        game->gameMode = c.mode;

        Post(EventID::ReturnHome);

        EXPECT_TRUE(Shown(menus->HomeMenu));
        EXPECT_FALSE(Shown(menus->IngameMenu));
        EXPECT_EQ(ShownMenus(*display), (Menus{false, false, false, false}));
        EXPECT_FALSE(Shown(playField));
        // The level list is open before the event in every mode, so only the mode decides whether
        // it is still there: it stays after a level and closes after the other two.
        EXPECT_EQ(Shown(home->ChangeLevel), c.levelListStays);
    }
}

}  // namespace
}  // namespace ui_tests
