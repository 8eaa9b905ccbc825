/*
 * Plays a whole game session against an offscreen screen and feeds it input through SDL's own
 * event queue. LaunchOnScreen starts the session, creates the screen and makes it the runtime's
 * platform; Watch and Fast then swap that platform with the session's backend. The input helpers
 * only push events, so a test must run a frame with Step before it looks for their effect. The
 * geometry helpers build a fresh scene view on each call, so their answers follow the scene as it
 * stands.
 */
#include "screen_fixture.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "app/runs/key_table.h"
#include "app/scene/session.h"
#include "art/painters.h"
#include "engine/scene_view.h"
#include "game/control_game.h"

namespace platform_tests {

// The runtime is given the screen as a raw pointer, so it is detached before the screen is
// destroyed. The session is null if a test never launched one.
ScreenTest::~ScreenTest() {
    if (session) Rt().SetPlatform(nullptr);
    screen.reset();
}

void ScreenTest::LaunchOnScreen(SessionOptions options, int width, int height) {
    // Simulated ads are replaced too, so a test cannot get them through this function.
    if (options.ads.empty() || options.ads == "simulated") options.ads = "none";
    Launch(options);
    screen = std::make_unique<platform::sdl::OffscreenScreen>(width, height);
    screen->GetInput().SetTable(GameInputTable());
    // Drops events already queued, so the first frame reads only what the test pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Watch();
}

void ScreenTest::Watch() {
    Rt().SetPlatform(screen.get());
}

void ScreenTest::Fast() {
    Rt().SetPlatform(&Backend());
}

void ScreenTest::Step(int frames) {
    for (int i = 0; i < frames; ++i) Rt().Frame(1.0 / 60.0);
}

void ScreenTest::Shot() {
    screen->Draw(Rt());
}

engine::Rect ScreenTest::ControlRect(const std::string& control) {
    // Where the control is drawn, covered or not.
    engine::SceneView view;
    view.Build(Rt());
    for (const engine::ViewItem& item : view.Items()) {
        if (item.kind == engine::ViewItem::Kind::Hit && item.button->Object().Name() == control) {
            return item.rect;
        }
    }
    // This failure does not stop the test: the caller goes on with an empty rectangle.
    ADD_FAILURE() << control << " is not on the screen";
    return {};
}

engine::Vec2 ScreenTest::ControlCentre(const std::string& control) {
    const engine::Rect r = ControlRect(control);
    return {r.x + r.w / 2, r.y + r.h / 2};
}

float ScreenTest::CellSize() {
    engine::SceneView view;
    view.Build(Rt(), false);
    return ControlGame::instance->lengthOfBox * view.PixelsPerUnit();
}

engine::Vec2 ScreenTest::CellCentre(int x, int y) {
    engine::SceneView view;
    view.Build(Rt(), false);
    const engine::Vec2 w = ControlGame::instance->PosOfBox(Location(x, y));
    const float ppu = view.PixelsPerUnit();
    // World positions count from the middle of the view with y upwards, pixels from the top left
    // with y downwards. In a 540 by 960 view at 50 pixels per unit, (1, 2) lands on (320, 380).
    return {view.Width() / 2 + w.x * ppu, view.Height() / 2 - w.y * ppu};
}

void ScreenTest::Mouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
        // Motion is always sent with the left button held, as in a drag.
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    SDL_PushEvent(&e);
}

void ScreenTest::Click(engine::Vec2 at) {
    Mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
    Mouse(SDL_MOUSEBUTTONUP, at.x, at.y);
}

void ScreenTest::Key(Uint32 type, SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void ScreenTest::Pad(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void ScreenTest::Wheel(float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field drops the fraction: 0.5 gives 0 here and 0.5 in preciseY.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void ScreenTest::Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL finger positions are fractions of the window, not pixels: x 270 on a 540 wide screen is
    // passed as 0.5.
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

::testing::AssertionResult Near(engine::Color a, engine::Color b, int tolerance) {
    // Alpha is not compared. With a tolerance of 6, 100 matches 106 but not 107.
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    if (close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << fmt::format("({}, {}, {}) is not near ({}, {}, {})", a.r, a.g, a.b, b.r, b.g, b.b);
}

engine::Color ArtPixel(const std::string& name, int width, int height, int x, int y) {
    const auto paint = art::PaintArt(name, width, height, 1);
    // With no painting the result is a default colour, and no test failure is recorded.
    return paint ? paint->At(x, y) : engine::Color{};
}

}  // namespace platform_tests
