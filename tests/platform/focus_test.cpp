// Every screen played with the keyboard or a controller alone: arrows and the d-pad move a
// visible focus, Enter / A press it, Esc / B go back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ads/simulated_ad_sdk.h"
#include "app/runs/key_table.h"
#include "app/scene/scene_builder.h"
#include "engine/scene_view.h"
#include "game/control_game.h"
#include "screen_fixture.h"
#include "support/piece_wait.h"

namespace platform_tests {
namespace {

// One key or controller button, pressed and let go.
struct Hand {
    bool pad;
    int code;
};
Hand K(SDL_Keycode key) {
    return {false, key};
}
Hand P(SDL_GameControllerButton button) {
    return {true, button};
}

class FocusTest : public ScreenTest {
protected:
    void Push(const std::vector<Hand>& hands) {
        for (const Hand& h : hands) {
            if (h.pad) {
                Pad(SDL_CONTROLLERBUTTONDOWN, static_cast<SDL_GameControllerButton>(h.code));
                Pad(SDL_CONTROLLERBUTTONUP, static_cast<SDL_GameControllerButton>(h.code));
            } else {
                Key(SDL_KEYDOWN, h.code);
                Key(SDL_KEYUP, h.code);
            }
            Step();
        }
    }
    std::string Focused() {
        engine::SceneView view;
        view.Build(Rt());
        const engine::Button* b = Rt().GetFocus().Resolve(view);
        return b ? b->Object().Name() : "";
    }
    engine::ScrollList* List() {
        for (engine::SceneObject* root : Rt().Roots()) {
            if (auto* l = root->GetComponentInChildren<engine::ScrollList>()) return l;
        }
        return nullptr;
    }
    // Many levels, the first `open` of them unlocked.
    void LaunchWithLevels(int count) {
        SessionOptions o;
        std::vector<LevelInfo> levels;
        for (int i = 0; i < count; ++i)
            levels.push_back(
                testing_support::MakeLevel(fmt::format("l{}", i), {}, {MissonType::Score, 8}));
        o.levels = levels;
        LaunchOnScreen(o);
    }
};

struct HomeCase {
    const char* name;
    std::vector<Hand> hands;
    const char* shown;  // what is on screen afterwards
    int mode;           // the controller's mode, or -1 where no game started
};

class HomeNavigation : public FocusTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeNavigation, KeysAndPadAloneChooseEveryMode) {
    const HomeCase& c = GetParam();
    LaunchWithLevels(3);
    Push(c.hands);
    EXPECT_TRUE(Visible(c.shown)) << c.name;
    if (c.mode >= 0) {
        EXPECT_EQ(static_cast<int>(ControlGame::instance->gameMode), c.mode);
    }
}

// The first arrow shows the focus where it is (the first mode); each later one moves it.
INSTANTIATE_TEST_SUITE_P(
    Hands, HomeNavigation,
    ::testing::Values(
        HomeCase{"enter", {K(SDLK_RETURN)}, "ingameMenu", static_cast<int>(GameMode::Classic)},
        HomeCase{"pad_a",
                 {P(SDL_CONTROLLER_BUTTON_A)},
                 "ingameMenu",
                 static_cast<int>(GameMode::Classic)},
        HomeCase{"down_to_hard",
                 {K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)},
                 "ingameMenu",
                 static_cast<int>(GameMode::HardMode)},
        HomeCase{"pad_down_to_levels",
                 {P(SDL_CONTROLLER_BUTTON_DPAD_DOWN), P(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                  P(SDL_CONTROLLER_BUTTON_DPAD_DOWN), P(SDL_CONTROLLER_BUTTON_A)},
                 "levelList",
                 -1},
        HomeCase{"levels_and_back_by_escape",
                 {K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN), K(SDLK_ESCAPE)},
                 "modePanel",
                 -1},
        HomeCase{
            "levels_and_back_by_pad_b",
            {K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN), P(SDL_CONTROLLER_BUTTON_B)},
            "modePanel",
            -1},
        HomeCase{"first_level_by_keys",
                 {K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN), K(SDLK_RETURN)},
                 "ingameMenu",
                 static_cast<int>(GameMode::Level)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FocusTest, ArrowsWalkTheHomeScreenToQuitAndTheStoreRow) {
    LaunchWithLevels(3);
    Push({K(SDLK_DOWN)});
    EXPECT_EQ(Focused(), "mode-classic");
    Push({K(SDLK_UP)});
    EXPECT_EQ(Focused(), "replays");
    Push({K(SDLK_RIGHT)});
    EXPECT_EQ(Focused(), "quit");
    // Straight down the column of modes onto the round button under them.
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN)});
    EXPECT_EQ(Focused(), "music");
    Push({K(SDLK_RIGHT)});
    EXPECT_EQ(Focused(), "options");
    // Onto the store row's nearest button, the wide one at its end.
    Push({K(SDLK_DOWN)});
    EXPECT_EQ(Focused(), "remove-ads");
    // Nothing further down: the focus stays.
    Push({K(SDLK_DOWN)});
    EXPECT_EQ(Focused(), "remove-ads");
    Push({K(SDLK_UP), K(SDLK_UP), K(SDLK_UP), K(SDLK_UP), K(SDLK_UP), K(SDLK_UP)});
    EXPECT_EQ(Focused(), "replays");
    Push({K(SDLK_RIGHT), K(SDLK_RETURN)});
    EXPECT_TRUE(Rt().QuitRequested());
}

// A panel closed by keys leaves the focus where the player opened it, not at the screen's top.
TEST_F(FocusTest, ClosingAPanelGivesTheFocusBackToTheButtonThatOpenedIt) {
    LaunchWithLevels(3);
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN)});
    ASSERT_EQ(Focused(), "mode-level");
    Push({K(SDLK_RETURN), K(SDLK_ESCAPE)});
    ASSERT_TRUE(Visible("modePanel"));
    EXPECT_EQ(Focused(), "mode-level");
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RIGHT)});
    ASSERT_EQ(Focused(), "options");
    Push({K(SDLK_RETURN)});
    ASSERT_NE(Focused(), "options");  // the panel's own buttons have it
    Push({K(SDLK_ESCAPE)});
    EXPECT_EQ(Focused(), "options");
}

TEST_F(FocusTest, LevelListScrollsToKeepTheFocusedCellInView) {
    LaunchWithLevels(40);
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)});
    ASSERT_TRUE(Visible("levelList"));
    engine::ScrollList* list = List();
    ASSERT_NE(list, nullptr);
    auto focusedIndex = [&] {
        engine::SceneView view;
        view.Build(Rt());
        const engine::Button* b = Rt().GetFocus().Resolve(view);
        return b ? list->IndexOf(b->Object()) : -1;
    };
    // The list's first cell takes the focus from the Levels button that went away.
    EXPECT_EQ(focusedIndex(), 0);
    // Four rows are in view; the sixth row is reached by scrolling.
    for (int i = 0; i < 5; ++i) Push({K(SDLK_DOWN)});
    EXPECT_EQ(focusedIndex(), 20);
    EXPECT_FLOAT_EQ(list->Scroll(), 2 * list->cellHeight);
    Push({K(SDLK_RIGHT), K(SDLK_RIGHT)});
    EXPECT_EQ(focusedIndex(), 22);
    // Back up to the top row: the list follows.
    for (int i = 0; i < 5; ++i) Push({K(SDLK_UP)});
    EXPECT_EQ(focusedIndex(), 2);
    EXPECT_FLOAT_EQ(list->Scroll(), 0);
    // Left from the first column runs on to the end of the row before.
    Push({K(SDLK_DOWN), K(SDLK_LEFT), K(SDLK_LEFT), K(SDLK_LEFT)});
    EXPECT_EQ(focusedIndex(), 3);
    // A locked level stays shut; level 1 opens.
    Push({K(SDLK_RETURN)});
    EXPECT_TRUE(Visible("levelList"));
    Push({K(SDLK_LEFT), K(SDLK_LEFT), K(SDLK_LEFT), K(SDLK_RETURN)});
    EXPECT_TRUE(Visible("ingameMenu"));
    EXPECT_EQ(ControlGame::instance->levelIndex, 0);
}

// A held arrow walks the list on as the system repeats the key.
TEST_F(FocusTest, AHeldArrowWalksTheMenuOn) {
    LaunchWithLevels(40);
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)});
    ASSERT_TRUE(Visible("levelList"));
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    for (int i = 0; i < 3; ++i) Key(SDL_KEYDOWN, SDLK_RIGHT, true);
    Key(SDL_KEYUP, SDLK_RIGHT);
    Step();
    engine::SceneView view;
    view.Build(Rt());
    EXPECT_EQ(List()->IndexOf(Rt().GetFocus().Resolve(view)->Object()), 4);  // 0, then 1 + 3
}

// In play the game makes its own repeat of a held move; the system's repeats change nothing.
TEST_F(FocusTest, ARepeatedKeyInPlayDoesNotTurnThePieceAgain) {
    // The same game twice, turned once by Up; the second time the system repeats the key.
    auto afterUp = [&](int repeats) {
        // From an empty store each time: the first game is saved turned, and would resume so.
        Quit();
        screen.reset();
        std::filesystem::remove_all(dataDir.Path());
        std::filesystem::create_directories(dataDir.Path());
        SessionOptions o;
        o.seed = 7;
        LaunchOnScreen(o);
        Push({K(SDLK_RETURN)});
        EXPECT_TRUE(testing_support::RunUntilAPieceFalls([&] { Step(); }));
        Key(SDL_KEYDOWN, SDLK_UP);
        for (int i = 0; i < repeats; ++i) Key(SDL_KEYDOWN, SDLK_UP, true);
        Key(SDL_KEYUP, SDLK_UP);
        Step();
        std::vector<Location> cells;
        for (const ControlBox* box : ControlGame::instance->currentBox)
            cells.push_back(box->location);
        return cells;
    };
    const std::vector<Location> once = afterUp(0);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(afterUp(1), once);
}

// The wheel is the mouse: the ring goes, rather than riding on a recycled cell to another level.
TEST_F(FocusTest, WheelScrollingTheListHidesTheRing) {
    LaunchWithLevels(40);
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)});
    ASSERT_TRUE(Visible("levelList"));
    ASSERT_TRUE(Rt().GetFocus().Shown());
    Wheel(-3);
    Step();
    EXPECT_GT(List()->Scroll(), 0);
    EXPECT_FALSE(Rt().GetFocus().Shown());
}

TEST_F(FocusTest, LevelListBottomRowLeadsToBackAndBackLeadsIntoTheList) {
    LaunchWithLevels(6);  // a second row of two
    Push({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)});
    engine::ScrollList* list = List();
    auto focusedIndex = [&] {
        engine::SceneView view;
        view.Build(Rt());
        return list->IndexOf(Rt().GetFocus().Resolve(view)->Object());
    };
    // From the last column onto the shorter row's last cell, then out to Back.
    Push({K(SDLK_RIGHT), K(SDLK_RIGHT), K(SDLK_RIGHT), K(SDLK_DOWN)});
    EXPECT_EQ(focusedIndex(), 5);
    Push({K(SDLK_DOWN)});
    EXPECT_EQ(Focused(), "back");
    Push({K(SDLK_UP)});
    EXPECT_EQ(focusedIndex(), 5);
}

TEST_F(FocusTest, InGameMenusTakeTheArrowsAndPlayGetsThemBack) {
    LaunchWithLevels(3);
    Push({K(SDLK_RETURN)});
    ASSERT_TRUE(testing_support::RunUntilAPieceFalls([&] { Step(); }));
    Push({K(SDLK_ESCAPE)});
    ASSERT_TRUE(Visible("pauseMenu"));
    const Location before = ControlGame::instance->currentBox[0]->location;
    // The pause menu's first choice has the focus; nothing lies left of Restart.
    EXPECT_EQ(Focused(), "continue");
    Push({K(SDLK_DOWN), K(SDLK_LEFT)});
    EXPECT_EQ(Focused(), "restart");
    EXPECT_EQ(ControlGame::instance->currentBox[0]->location.x, before.x);
    EXPECT_FALSE(Backend().FindOnScreen("pause"));
    // Esc is the menu's way back: play goes on, and the arrows move the piece again.
    Push({K(SDLK_ESCAPE)});
    EXPECT_FALSE(Visible("pauseMenu"));
    Key(SDL_KEYDOWN, SDLK_LEFT);
    Step();
    EXPECT_EQ(ControlGame::instance->currentBox[0]->location.x, before.x - 1);
    Key(SDL_KEYUP, SDLK_LEFT);
    Step();
    // Pad: Start pauses, d-pad moves the focus, A presses it (Home).
    Push({P(SDL_CONTROLLER_BUTTON_START), P(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
          P(SDL_CONTROLLER_BUTTON_DPAD_DOWN), P(SDL_CONTROLLER_BUTTON_A)});
    EXPECT_TRUE(Visible("modePanel"));
}

TEST_F(FocusTest, RingIsDrawnAroundTheFocusOnceKeysAreUsedAndGoesWithThePointer) {
    LaunchWithLevels(3);
    const engine::Vec2 classic = ControlCentre("mode-classic");
    // Just outside the button's left edge, where the ring runs.
    const float x = classic.x - 180 - 5;
    const engine::Color ring{255, 196, 64, 255};
    Shot();
    EXPECT_FALSE(Near(Pixel(x, classic.y), ring, 30));
    Push({K(SDLK_DOWN)});
    Shot();
    EXPECT_TRUE(Near(Pixel(x, classic.y), ring, 30));
    // A window that presents only changed frames presents one where only the focus moved.
    platform::sdl::SceneRenderer& scene = screen->Scene();
    scene.DrawIfChanged(Rt());
    EXPECT_FALSE(scene.DrawIfChanged(Rt()));
    Rt().GetFocus().Move(scene.View(), engine::FocusDirection::Down);
    EXPECT_TRUE(scene.DrawIfChanged(Rt()));
    // A click elsewhere (on nothing) hides it again.
    Click({20, 700});
    Step();
    Shot();
    EXPECT_FALSE(Near(Pixel(x, classic.y), ring, 30));
}

class AdPanelFocus : public FocusTest {
protected:
    void SetUp() override {
        SessionOptions o;
        o.ads = "simulated";
        o.seed = 3;
        Launch(o);
        screen = std::make_unique<platform::sdl::OffscreenScreen>(540, 960);
        screen->GetInput().SetTable(GameInputTable());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Watch();
    }
    // As the window runs while an ad covers the game: the ad's own timers and its events.
    void Covered(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Rt().OverlayTick(1.0 / 60);
            screen->PollEvents(Rt());
        }
    }
    void PushCovered(Hand h) {
        Key(SDL_KEYDOWN, h.code);
        Key(SDL_KEYUP, h.code);
        Covered(1.0 / 60);
    }
};

TEST_F(AdPanelFocus, EscapeClosesTheAdOnlyOnceItCanBeClosed) {
    Push({K(SDLK_RETURN)});
    for (int i = 0; i < 6 * 60; ++i) {  // the interstitial loads
        Rt().OverlayTick(1.0 / 60);
        Step();
    }
    Push({K(SDLK_ESCAPE)});
    auto& network = static_cast<ads::SimulatedAdSdk&>(session->AdSdk());
    ASSERT_EQ(network.Screen(), ads::SimulatedScreen::Interstitial);
    PushCovered(K(SDLK_ESCAPE));
    EXPECT_EQ(network.Screen(), ads::SimulatedScreen::Interstitial);
    Covered(network.Config().closeDelay + 0.1);
    PushCovered(K(SDLK_ESCAPE));
    EXPECT_EQ(network.Screen(), ads::SimulatedScreen::None);
    EXPECT_TRUE(Visible("pauseMenu"));
}

}  // namespace
}  // namespace platform_tests
