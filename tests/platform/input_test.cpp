// Clicks, touches, keys and controller buttons pushed as SDL events, read by the frame that
// follows, reaching the operations they name.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/runs/window_runner.h"
#include "app/scene/scene_builder.h"
#include "game/control_game.h"
#include "screen_fixture.h"
#include "support/piece_wait.h"
#include "ui/game_options.h"
#include "ui/ingame/ui_ingame.h"

namespace platform_tests {
namespace {

// Drives a running game with synthetic SDL events and checks what they did to the scene, the
// falling piece and the drawn pixels. Events only queue up when pushed; nothing happens until
// Step() runs a frame that reads them, so each test pushes, steps and then looks. Shared state is
// reached through ControlGame::instance, which helpers here read for the current piece. The key
// cases run one test body over a table of event and expected effect, and the level list tests
// start from their own forty-level session.
class InputTest : public ScreenTest {
protected:
    // A Classic game with its first piece falling, the player's events read from the queue.
    void Playing() {
        LaunchOnScreen();
        Fast();
        // The qualified name picks the click that takes a control's name; the plain Click() used
        // elsewhere here takes a point and goes through the event queue.
        SessionTest::Click("mode-classic");
        Watch();
        ASSERT_TRUE(testing_support::RunUntilAPieceFalls([&] { Step(); }));
    }
    // Starts from kBoardWidth and takes the smallest column, so with no current piece the answer
    // is kBoardWidth itself.
    static int Leftmost() {
        int x = kBoardWidth;
        for (const ControlBox* c : ControlGame::instance->currentBox)
            x = std::min(x, c->location.x);
        return x;
    }
    // Copies the locations, so the result stays as a snapshot while the piece moves on. Two
    // snapshots compare cell by cell in currentBox order.
    static std::vector<Location> Cells() {
        std::vector<Location> cells;
        for (const ControlBox* c : ControlGame::instance->currentBox) cells.push_back(c->location);
        return cells;
    }
};

TEST_F(InputTest, ClickOnAButtonRunsItsOperation) {
    LaunchOnScreen();
    Click(ControlCentre("mode-classic"));
    Step();
    EXPECT_TRUE(Visible("ingameMenu"));
    // Each centre is looked up only after the step that brought its control onto the screen.
    Click(ControlCentre("pause"));
    Step();
    EXPECT_TRUE(Visible("pauseMenu"));
    Click(ControlCentre("continue"));
    Step();
    EXPECT_FALSE(Visible("pauseMenu"));
}

TEST_F(InputTest, ClickOutsideEveryButtonDoesNothing) {
    Playing();
    const int before = Leftmost();
    // On the board, and on the empty strip under the controls.
    Click({150, 500});
    Click({520, 940});
    Step();
    // Only the column is compared, since the piece may fall a row during the frame.
    EXPECT_EQ(Leftmost(), before);
    EXPECT_FALSE(Visible("pauseMenu"));
    EXPECT_TRUE(Visible("ingameMenu"));
}

TEST_F(InputTest, ReleaseAwayFromTheButtonReleasesWithoutClicking) {
    Playing();
    const engine::Vec2 pause = ControlCentre("pause");
    Mouse(SDL_MOUSEBUTTONDOWN, pause.x, pause.y);
    // The pointer leaves the button before the release. The button must still learn of that
    // release, or it would stay held, but must not take it as a click.
    Mouse(SDL_MOUSEMOTION, 150, 500);
    Mouse(SDL_MOUSEBUTTONUP, 150, 500);
    Step();
    EXPECT_FALSE(Visible("pauseMenu"));
    EXPECT_FALSE(Backend().FindOnScreen("pause")->IsHeld());
}

TEST_F(InputTest, HeldButtonMovesOnPressAndStopsOnRelease) {
    Playing();
    const int start = Leftmost();
    const engine::Vec2 left = ControlCentre("left");
    Mouse(SDL_MOUSEBUTTONDOWN, left.x, left.y);
    Step();
    // One frame after the press the piece has moved exactly one column, before any repeat of the
    // held move.
    EXPECT_EQ(Leftmost(), start - 1);
    Step(20);  // held: it goes on moving
    const int held = Leftmost();
    EXPECT_LT(held, start - 1);
    Mouse(SDL_MOUSEBUTTONUP, left.x, left.y);
    // Forty frames without the button give a repeat that failed to stop time to show itself as a
    // further move.
    Step(40);
    EXPECT_EQ(Leftmost(), std::max(0, held));
}

TEST_F(InputTest, OpenMenuTakesTheClicksMeantForTheControlsUnderIt) {
    Playing();
    // Clears events left in the queue, so that the next frame reads the Escape and nothing older.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    ASSERT_TRUE(Visible("pauseMenu"));
    const auto before = Cells();
    Click(ControlCentre("left"));
    Key(SDL_KEYDOWN, SDLK_LEFT);
    Key(SDL_KEYUP, SDLK_LEFT);
    Step(3);
    // The whole cells are compared, rows included: while the menu is open neither the click nor
    // the Left key moves the piece, and it does not fall either.
    EXPECT_EQ(Cells(), before);
}

struct KeyCase {
    const char* name;
    std::function<void()> push;
    // Receives the piece's cells and the hold type as they were just before the push, and tells
    // whether the expected effect followed.
    std::function<bool(InputTest&, const std::vector<Location>&, int32_t)> happened;
};

// Follows the first cell's column only, so a fall in the same frame does not matter: a cell at
// column 4 must now be at column 3.
bool MovedLeft(InputTest&, const std::vector<Location>& before, int32_t) {
    const ControlGame& g = *ControlGame::instance;
    return g.currentBox.size() == before.size() && g.currentBox[0]->location.x == before[0].x - 1;
}
bool MovedRight(InputTest&, const std::vector<Location>& before, int32_t) {
    const ControlGame& g = *ControlGame::instance;
    return g.currentBox.size() == before.size() && g.currentBox[0]->location.x == before[0].x + 1;
}
bool Turned(InputTest&, const std::vector<Location>& before, int32_t) {
    std::vector<Location> now;
    for (const ControlBox* c : ControlGame::instance->currentBox) now.push_back(c->location);
    return now != before;
}
// Judged by the hold slot changing, not by which piece falls now.
bool Held(InputTest&, const std::vector<Location>&, int32_t holdBefore) {
    return ControlGame::instance->holdType != holdBefore;
}
bool Paused(InputTest&, const std::vector<Location>&, int32_t) {
    return UIIngame::instance->pauseMenu->ActiveSelf();
}

// A free function because the case table is built outside any fixture, where the fixture's own
// Key() cannot be called. SDL_PushEvent copies the event into the queue, so the local one may go
// away.
void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}
void PushPad(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(button);
    SDL_PushEvent(&e);
}

// InputTest already brings the gtest base class, so only the parameter interface is added to it.
class KeyTest : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

// Each case pushes a press without a release, so the control has to act on the press, within the
// single frame stepped here. The snapshots are taken after the restarts, or they would describe an
// earlier piece.
TEST_P(KeyTest, KeyOrControllerButtonPressesTheControlItNames) {
    const KeyCase& c = GetParam();
    Playing();
    // A piece that is not a square, so a turn shows.
    for (int i = 0; i < 10 && ControlGame::instance->currentType == PieceType::Square; ++i) {
        Fast();
        SessionTest::Click("restart");
        SessionTest::Click("pause");
        SessionTest::Click("restart");
        Watch();
    }
    std::vector<Location> before;
    for (const ControlBox* b : ControlGame::instance->currentBox) before.push_back(b->location);
    const int32_t hold = ControlGame::instance->holdType;
    c.push();
    Step();
    EXPECT_TRUE(c.happened(*this, before, hold)) << c.name;
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"left_arrow", [] { PushKey(SDL_KEYDOWN, SDLK_LEFT); }, MovedLeft},
        KeyCase{"right_arrow", [] { PushKey(SDL_KEYDOWN, SDLK_RIGHT); }, MovedRight},
        KeyCase{"up_arrow", [] { PushKey(SDL_KEYDOWN, SDLK_UP); }, Turned},
        KeyCase{"x", [] { PushKey(SDL_KEYDOWN, SDLK_x); }, Turned},
        KeyCase{"c", [] { PushKey(SDL_KEYDOWN, SDLK_c); }, Held},
        KeyCase{"shift", [] { PushKey(SDL_KEYDOWN, SDLK_LSHIFT); }, Held},
        KeyCase{"escape", [] { PushKey(SDL_KEYDOWN, SDLK_ESCAPE); }, Paused},
        KeyCase{"p", [] { PushKey(SDL_KEYDOWN, SDLK_p); }, Paused},
        KeyCase{"pad_left",
                [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT); },
                MovedLeft},
        KeyCase{"pad_up", [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP); },
                Turned},
        KeyCase{"pad_a", [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); },
                Turned},
        KeyCase{"pad_b", [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B); }, Held},
        KeyCase{"pad_shoulder",
                [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); },
                Held},
        KeyCase{"pad_start", [] { PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START); },
                Paused}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, SpaceDropsThePieceOnlyWithTheInstantDropOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Playing();
        // The hook and the option are set in each round after Playing(), because Quit() ends the
        // round's session and the next round launches again.
        screen->GetInput().onKey = InstantDropKey;
        GameOptions::instance->SetInstantDrop(on);
        const int32_t score = ControlGame::instance->score;  // the last case's game goes on
        Key(SDL_KEYDOWN, SDLK_SPACE);
        Key(SDL_KEYUP, SDLK_SPACE);
        Step();
        // The difference is checked rather than the total: the second round resumes with the first
        // round's 8 points already in the score and must add 0 to them.
        EXPECT_EQ(ControlGame::instance->score - score, on ? 8 : 0);
        // In a menu Space is the menu's key, whatever the option.
        Fast();
        SessionTest::Click("pause");
        Watch();
        ASSERT_TRUE(Visible("pauseMenu"));
        // The instant drop hook is still installed here, so this also shows that an open menu gets
        // Space before the game does.
        Key(SDL_KEYDOWN, SDLK_SPACE);
        Step();
        EXPECT_FALSE(Visible("pauseMenu")) << "Space pressed the menu's Continue";
        Quit();
    }
}

// Looks at the on-screen button, since a key works by holding the control it names. Press and
// release get a frame each; read in one frame, the held state could not be seen between them.
TEST_F(InputTest, HeldKeyIsReleasedOnKeyUp) {
    Playing();
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Step();
    EXPECT_TRUE(Backend().FindOnScreen("right")->IsHeld());
    Key(SDL_KEYUP, SDLK_RIGHT);
    Step();
    EXPECT_FALSE(Backend().FindOnScreen("right")->IsHeld());
    Key(SDL_KEYDOWN, SDLK_DOWN);
    Step();
    EXPECT_TRUE(Backend().FindOnScreen("down")->IsHeld());
    Key(SDL_KEYUP, SDLK_DOWN);
    Step();
    EXPECT_FALSE(Backend().FindOnScreen("down")->IsHeld());
}

// Escape both opens the pause menu and, once it is open, leaves it; Enter presses the menu's
// focused choice, Continue.
TEST_F(InputTest, EscapeAndEnterTakeTheOpenMenusChoice) {
    Playing();
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    ASSERT_TRUE(Visible("pauseMenu"));
    // The release comes before the second press, so the latter counts as a new press and not as
    // the same key still down.
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    EXPECT_FALSE(Visible("pauseMenu"));
    Key(SDL_KEYDOWN, SDLK_p);
    Step();
    ASSERT_TRUE(Visible("pauseMenu"));
    Key(SDL_KEYDOWN, SDLK_RETURN);
    Step();
    EXPECT_FALSE(Visible("pauseMenu"));
    // With no menu open, Enter has nothing to choose.
    Key(SDL_KEYDOWN, SDLK_RETURN);
    Step();
    EXPECT_TRUE(Visible("ingameMenu"));
    EXPECT_FALSE(Visible("pauseMenu"));
}

TEST_F(InputTest, FrameThatReadsAKeyAlreadyDrawsItsEffect) {
    Playing();
    Step();
    const engine::Vec2 oldLeft =
        CellCentre(Leftmost(), ControlGame::instance->currentBox[0]->location.y);
    const int colour = ControlGame::instance->currentColor;
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Step();  // reads the key, moves the piece, draws
    const ControlBox* cell = ControlGame::instance->currentBox[0];
    const engine::Vec2 at = CellCentre(cell->location.x, cell->location.y);
    const float s = CellSize();
    // The cell art is asked for at a whole pixel size, so the cell's fractional size is rounded.
    const int size = static_cast<int>(std::lround(s));
    // Both samples are the same spot of the cell. The screen point is 0.3 of a cell left of and
    // below the centre, which is 0.5 - 0.3 = 0.2 from the left edge and 0.5 + 0.3 = 0.8 from the
    // top, the fractions used for the art. For a 40 pixel cell that is art pixel (8, 32).
    EXPECT_TRUE(Near(Pixel(at.x - s * 0.3f, at.y + s * 0.3f),
                     ArtPixel(fmt::format("cell-{}", colour), size, size,
                              static_cast<int>(static_cast<float>(size) * 0.2f),
                              static_cast<int>(static_cast<float>(size) * 0.8f)),
                     10));
    // Where the leftmost cell was, the row now shows the well (or another cell of the piece).
    bool stillPiece = false;
    for (const ControlBox* c : ControlGame::instance->currentBox) {
        const engine::Vec2 p = CellCentre(c->location.x, c->location.y);
        // Centres are floats, so two within a pixel of each other count as the same square.
        stillPiece = stillPiece || (std::abs(p.x - oldLeft.x) < 1 && std::abs(p.y - oldLeft.y) < 1);
    }
    if (!stillPiece) {
        const engine::Color was = Pixel(oldLeft.x - s * 0.3f, oldLeft.y + s * 0.3f);
        // The three channels together must stay under 180, an average below 60 each, which is a
        // dark colour.
        EXPECT_LT(was.r + was.g + was.b, 3 * 60);
    }
}

TEST_F(InputTest, TouchOnAButtonClicksIt) {
    Playing();
    const engine::Vec2 pause = ControlCentre("pause");
    // SDL gives finger positions as fractions of the window, hence the division by its 540 by 960
    // size: x 270 becomes 0.5.
    Finger(SDL_FINGERDOWN, 7, pause.x / 540, pause.y / 960);
    Finger(SDL_FINGERUP, 7, pause.x / 540, pause.y / 960);
    Step();
    EXPECT_TRUE(Visible("pauseMenu"));
}

TEST_F(InputTest, TwoFingersHoldAMoveAndRotateTogether) {
    Playing();
    const engine::Vec2 left = ControlCentre("left");
    const engine::Vec2 rotate = ControlCentre("rotate");
    Finger(SDL_FINGERDOWN, 1, left.x / 540, left.y / 960);
    Finger(SDL_FINGERDOWN, 2, rotate.x / 540, rotate.y / 960);
    // The second finger taps while the first stays down. Fingers are told apart by id, so lifting
    // finger 2 must release rotate and leave left held.
    Finger(SDL_FINGERUP, 2, rotate.x / 540, rotate.y / 960);
    Step();
    EXPECT_TRUE(Backend().FindOnScreen("left")->IsHeld());
    EXPECT_FALSE(Backend().FindOnScreen("rotate")->IsHeld());
    Finger(SDL_FINGERUP, 1, left.x / 540, left.y / 960);
    Step();
    EXPECT_FALSE(Backend().FindOnScreen("left")->IsHeld());
}

TEST_F(InputTest, FingerDraggedOnTheBoardMovesThePieceAndATapTurnsIt) {
    Playing();
    GameOptions::instance->SetGestures(true);
    const engine::SceneObject* board = SessionTest::Rt().Find("board-touch");
    // The touch area spans the board's columns, so its width over kBoardWidth is one column's
    // width.
    const float cell = board->GetComponent<engine::TouchArea>()->size.x / kBoardWidth;
    // Canvas positions have their origin at the window's middle with y upwards, so canvas (0, 0)
    // becomes finger position (0.5, 0.5) and the top right corner (1, 0).
    const engine::Vec3 c = board->GetTransform().Position();
    // Canvas pixels to the window's 0..1 finger coordinates.
    auto at = [](float x, float y) { return std::pair{(270 + x) / 540, (480 - y) / 960}; };
    const int left = Leftmost();
    auto [x0, y0] = at(c.x, c.y);
    Finger(SDL_FINGERDOWN, 3, x0, y0);
    // Five moves of half a column each. No single move reaches a full column, so the distance has
    // to add up across them.
    for (int i = 1; i <= 5; ++i) {
        auto [x, y] = at(c.x + 0.5f * cell * static_cast<float>(i), c.y);
        Finger(SDL_FINGERMOTION, 3, x, y);
    }
    auto [x1, y1] = at(c.x + 2.5f * cell, c.y);
    Finger(SDL_FINGERUP, 3, x1, y1);
    Step();
    // The drag covered 2.5 columns; the two whole ones move the piece and the remaining half does
    // not.
    EXPECT_EQ(Leftmost(), left + 2);

    const auto before = Cells();
    // Down and up at one point with no motion between make a tap.
    Finger(SDL_FINGERDOWN, 4, x0, y0);
    Finger(SDL_FINGERUP, 4, x0, y0);
    Step();
    if (ControlGame::instance->currentType != PieceType::Square) {
        EXPECT_NE(Cells(), before);
    }
}

class LevelListInputTest : public ScreenTest {
protected:
    void SetUp() override {
        SessionOptions o;
        std::vector<LevelInfo> levels;
        for (int i = 0; i < 40; ++i)
            levels.push_back(
                testing_support::MakeLevel(fmt::format("l{}", i), {}, {MissonType::Score, 8}));
        o.levels = levels;
        LaunchOnScreen(o);
        Fast();
        Act("mode level");
        Watch();
        for (engine::SceneObject* root : Rt().Roots()) {
            // Keeps the first list found; later roots are not searched once it is set.
            if (!list) list = root->GetComponentInChildren<engine::ScrollList>();
        }
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use list
        // without checking it.
        ASSERT_NE(list, nullptr);
    }
    // Belongs to the scene, not to the fixture.
    engine::ScrollList* list = nullptr;
};

TEST_F(LevelListInputTest, WheelScrollsTheList) {
    // Wheel() takes only an amount, so the pointer is first put in the middle of the window, over
    // the list.
    Mouse(SDL_MOUSEMOTION, 270, 480);
    Wheel(-2);
    Step();
    EXPECT_GT(list->Scroll(), 0);
    const float down = list->Scroll();
    Wheel(1);
    Step();
    EXPECT_LT(list->Scroll(), down);
}

TEST_F(LevelListInputTest, DragScrollsTheListAndChoosesNoLevel) {
    const engine::Vec3 first = list->content->GetTransform().GetChild(0)->Position();
    // Turns the first cell's canvas position, measured from the middle with y upwards, into window
    // pixels with y downwards.
    const float x = 270 + first.x, y = 480 - first.y;
    Mouse(SDL_MOUSEBUTTONDOWN, x, y + 200);
    Mouse(SDL_MOUSEMOTION, x, y + 150);
    Mouse(SDL_MOUSEMOTION, x, y + 50);
    Mouse(SDL_MOUSEBUTTONUP, x, y + 50);
    Step();
    // The pointer went from y + 200 to y + 50, and the list scrolled by all of those 150 pixels,
    // with nothing lost at the start of the drag.
    EXPECT_FLOAT_EQ(list->Scroll(), 150);
    EXPECT_TRUE(Visible("levelList"));
    EXPECT_FALSE(Visible("ingameMenu"));
}

TEST_F(LevelListInputTest, ClickOnTheOpenLevelStartsIt) {
    const engine::Vec3 first = list->content->GetTransform().GetChild(0)->Position();
    // Press and release at one point choose the level, unlike the drag above, which ends over the
    // list but only scrolls.
    Click({270 + first.x, 480 - first.y});
    Step();
    EXPECT_TRUE(Visible("ingameMenu"));
}

// Compares the constants with literal words, so changing a control's name in the scene fails here.
// It needs no session, and both lists must keep the same order.
TEST(InputNames, KeysPressTheScenesControlsByTheirNames) {
    // The input's names and the scene's must be the same words.
    const std::vector<std::string> scene = {controls::kLeft,    controls::kRight, controls::kDown,
                                            controls::kRotate,  controls::kHold,  controls::kPause,
                                            controls::kContinue};
    EXPECT_EQ(scene, (std::vector<std::string>{"left", "right", "down", "rotate", "hold", "pause",
                                               "continue"}));
}

}  // namespace
}  // namespace platform_tests
