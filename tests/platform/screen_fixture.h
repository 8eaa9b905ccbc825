#pragma once
// The whole game on a temp data dir, drawn offscreen by the software renderer, with SDL
// events pushed onto the queue as a player's hands would make them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/scene_view.h"
#include "platform/sdl/screenshot.h"
#include "support/session_fixture.h"

namespace platform_tests {

class ScreenTest : public testing_support::SessionTest {
protected:
    ~ScreenTest() override;

    // The game on a screen of that size; frames read pushed events and draw from then on.
    void LaunchOnScreen(SessionOptions options = {}, int width = 540, int height = 960);
    // Frames as the window runs them: SDL events at step 1, drawing at step 5.
    void Watch();
    // Frames as the headless runner runs them: scripted controls, no drawing (fast play).
    void Fast();
    void Step(int frames = 1);
    // Draws the scene as it is now.
    void Shot();
    engine::Color Pixel(float x, float y) {
        return screen->PixelAt(static_cast<int>(x), static_cast<int>(y));
    }

    // Where things are drawn, in logical pixels, worked out from the scene itself.
    engine::Rect ControlRect(const std::string& control);
    engine::Vec2 ControlCentre(const std::string& control);
    engine::Vec2 CellCentre(int x, int y);
    float CellSize();

    // Pushed input.
    static void Mouse(Uint32 type, float x, float y);
    static void Click(engine::Vec2 at);
    // `repeat`: the system's repeat of a key held down.
    static void Key(Uint32 type, SDL_Keycode key, bool repeat = false);
    static void Pad(Uint32 type, SDL_GameControllerButton button);
    static void Wheel(float y);
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y);

    bool Visible(const char* what) { return State()["visible"][what].get<bool>(); }

    std::unique_ptr<platform::sdl::OffscreenScreen> screen;
};

// Colours within `tolerance` on every channel.
::testing::AssertionResult Near(engine::Color actual, engine::Color expected, int tolerance = 6);
// A picture of the game's art, as the renderer paints it at 1 pixel per canvas pixel.
engine::Color ArtPixel(const std::string& name, int width, int height, int x, int y);

}  // namespace platform_tests
