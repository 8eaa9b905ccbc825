// The real window on SDL's offscreen video driver: the frame loop's real-time stepping, focus
// suspension, minimising, touch in a letterboxed window, closing, and presenting only what changed.

#include "platform/sdl/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ads/simulated_ad_sdk.h"
#include "app/runs/key_table.h"
#include "app/runs/window_runner.h"
#include "engine/scene_view.h"
#include "platform/sdl/screenshot.h"
#include "screen_fixture.h"

namespace platform_tests {
namespace {

class WindowTest : public testing_support::SessionTest {
protected:
    void SetUp() override {
        // As CTest runs it; by hand, too.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SessionOptions o;
        o.ads = "none";
        Launch(o);
        platform::sdl::WindowOptions w;
        w.audio = false;
        window = std::make_unique<platform::sdl::SdlWindow>(Rt(), w);
        window->GetInput().SetTable(GameInputTable());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        loop = std::make_unique<FrameLoop>(Rt(), *window);
    }
    void TearDown() override {
        loop.reset();
        window.reset();
    }
    void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        e.window.windowID = window->WindowId();
        SDL_PushEvent(&e);
    }
    uint64_t FramesRun() const { return session->Runtime().FrameIndex(); }

    std::unique_ptr<platform::sdl::SdlWindow> window;
    std::unique_ptr<FrameLoop> loop;
};

TEST_F(WindowTest, LoopStepsAtTheFixedRateAndClampsTheCatchUp) {
    const double dt = loop->Step();
    EXPECT_EQ(loop->Turn(10.0), 0);
    EXPECT_EQ(loop->Turn(10.0 + 0.5 * dt), 0);
    EXPECT_EQ(loop->Turn(10.0 + 1.01 * dt), 1);
    EXPECT_EQ(loop->Turn(10.0 + 3.02 * dt), 2);
    // A long stall is not played back frame by frame.
    EXPECT_EQ(loop->Turn(20.0), FrameLoop::kMaxCatchUp);
    EXPECT_LE(loop->Turn(20.0 + 1.01 * dt), 2);
}

TEST_F(WindowTest, FocusLossStopsTheFramesUntilFocusReturnsWithoutCatchingUp) {
    const double dt = loop->Step();
    loop->Turn(1.0);
    loop->Turn(1.0 + 1.01 * dt);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    loop->Turn(1.0 + 2.02 * dt);  // the frame that reads the loss
    ASSERT_FALSE(window->Focused());
    const uint64_t frozen = FramesRun();
    EXPECT_EQ(loop->Turn(3.0), 0);
    EXPECT_EQ(loop->Turn(9.0), 0);
    EXPECT_EQ(FramesRun(), frozen);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(loop->Turn(9.5), 0);
    EXPECT_TRUE(window->Focused());
    // Back in front: the clock starts again from here; the time away is not made up.
    EXPECT_EQ(loop->Turn(9.5 + 1.01 * dt), 0);
    EXPECT_EQ(loop->Turn(9.5 + 2.02 * dt), 1);
    EXPECT_EQ(FramesRun(), frozen + 1);
}

// A window with sound, on the dummy audio driver, and the simulated ads with an interstitial
// ready: focus loss must hold the music and pause the game without showing that ad.
class WindowWithSoundTest : public WindowTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SessionOptions o;
        o.withSoundSamples = true;
        Launch(o);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        window = std::make_unique<platform::sdl::SdlWindow>(Rt(), platform::sdl::WindowOptions{});
        window->GetInput().SetTable(GameInputTable());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        loop = std::make_unique<FrameLoop>(Rt(), *window);
    }
    double Run(double from, double seconds) {
        const double dt = loop->Step();
        double t = from;
        for (; t < from + seconds; t += 1.01 * dt) loop->Turn(t);
        return t;
    }
};

TEST_F(WindowWithSoundTest, FocusLossHoldsTheSoundAndReturnsToThePauseMenuWithNoAd) {
    ASSERT_NE(window->Audio(), nullptr);
    Rt().SetPlatform(&Backend());
    SessionTest::Click("mode-classic");
    Rt().SetPlatform(window.get());
    double t = Run(1.0, 6.0);  // the simulated interstitial loads meanwhile
    // The music began before this window existed: start it again on the window's mixer.
    auto* music = Rt().Find("Music")->GetComponent<engine::AudioSource>();
    music->Stop();
    music->Play();
    const int channel = window->Audio()->ChannelOf(*music);
    ASSERT_GE(channel, 0);
    ASSERT_EQ(Mix_Paused(channel), 0);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    t = Run(t, 0.1);
    EXPECT_EQ(Mix_Paused(channel), 1);
    EXPECT_TRUE(State()["visible"]["pauseMenu"].get<bool>());
    EXPECT_EQ(Rt().GetClock().TimeScale(), 0);
    auto& network = static_cast<ads::SimulatedAdSdk&>(session->AdSdk());
    EXPECT_EQ(network.Screen(), ads::SimulatedScreen::None);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Run(t, 0.5);
    EXPECT_EQ(Mix_Paused(channel), 0);
    // Play goes on only when the player asks.
    EXPECT_TRUE(State()["visible"]["pauseMenu"].get<bool>());
    EXPECT_EQ(Rt().GetClock().TimeScale(), 0);
    EXPECT_EQ(network.Screen(), ads::SimulatedScreen::None);
}

TEST_F(WindowTest, FocusLossAtHomeOrInAMenuChangesNothing) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    loop->Turn(1.0);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    loop->Turn(2.0);
    EXPECT_TRUE(State()["visible"]["modePanel"].get<bool>());
    EXPECT_FALSE(State()["visible"]["pauseMenu"].get<bool>());
}

TEST_F(WindowTest, MinimisingStandsTheLoopStillAndLetsGoOfHeldControls) {
    Rt().SetPlatform(&Backend());
    SessionTest::Click("mode-classic");
    engine::Button* left = Backend().FindOnScreen("left");
    Rt().SetPlatform(window.get());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&e);
    loop->Turn(1.0);
    loop->Turn(1.0 + 1.01 * loop->Step());
    ASSERT_TRUE(left->IsHeld());
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    loop->Turn(1.0 + 2.02 * loop->Step());
    EXPECT_FALSE(window->Focused());
    EXPECT_FALSE(left->IsHeld());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    loop->Turn(2.0);
    EXPECT_TRUE(window->Focused());
}

// A finger where the player sees a control, in the window's own normalised coordinates.
void TouchAt(platform::sdl::SdlWindow& window, engine::Runtime& runtime, const char* control) {
    engine::SceneView view;
    view.Build(runtime, false);
    engine::Button* button = view.Reachable(control);
    ASSERT_NE(button, nullptr) << control;
    engine::Rect r;
    for (const engine::ViewItem& item : view.Items()) {
        if (item.button == button && item.kind == engine::ViewItem::Kind::Hit) r = item.rect;
    }
    int x = 0;
    int y = 0;
    SDL_RenderLogicalToWindow(window.Renderer(), r.x + r.w / 2, r.y + r.h / 2, &x, &y);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = static_cast<float>(x) / static_cast<float>(w);
        e.tfinger.y = static_cast<float>(y) / static_cast<float>(h);
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }
}

TEST_F(WindowTest, TouchInALetterboxedWindowLandsOnTheControlUnderTheFinger) {
    // A phone held upright is taller than the game: bars above and below it.
    SDL_SetWindowSize(window->Window(), 540, 1600);
    loop->Turn(1.0);
    TouchAt(*window, Rt(), "mode-level");
    loop->Turn(1.0 + 1.01 * loop->Step());
    loop->Turn(1.0 + 2.02 * loop->Step());
    EXPECT_TRUE(State()["visible"]["levelList"].get<bool>());
}

TEST_F(WindowTest, BackFromTheBackgroundOpensThePauseMenuOfAGameInPlay) {
    loop->Turn(1.0);
    // On the home screen there is nothing to pause.
    window->PauseAtNextEvents();
    loop->Turn(1.0 + 1.01 * loop->Step());
    EXPECT_TRUE(State()["visible"]["homeMenu"].get<bool>());
    Rt().SetPlatform(&Backend());
    SessionTest::Click("mode-classic");
    Rt().SetPlatform(window.get());
    window->PauseAtNextEvents();
    loop->Turn(2.0);
    loop->Turn(2.0 + 1.01 * loop->Step());
    EXPECT_TRUE(State()["visible"]["pauseMenu"].get<bool>());
}

TEST_F(WindowTest, ClosingTheWindowQuitsTheGame) {
    loop->Turn(1.0);
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    loop->Turn(1.0 + 1.01 * loop->Step());
    EXPECT_TRUE(Rt().QuitRequested());
}

TEST_F(WindowTest, WindowDrawsWithTheSameCodeAsTheOffscreenScreen) {
    loop->Turn(1.0);
    loop->Turn(1.0 + 1.01 * loop->Step());
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(window->Renderer(), &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(window->Scene().View().Items().size(), 10u);
    EXPECT_GT(window->Scene().Unit(), 0);
}

TEST_F(WindowTest, OnlyFramesThatChangeThePictureArePresented) {
    const double dt = loop->Step();
    double now = 1.0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) loop->Turn(now += 1.01 * dt);
    };
    // Past the mode panel's entry animation, which changes every frame while it plays.
    run(40);
    const int64_t presented = window->Presented();
    EXPECT_GE(presented, 1);
    // The home screen standing still: nothing new to show.
    run(30);
    EXPECT_EQ(window->Presented(), presented);
    EXPECT_GE(window->Skipped(), 29);
    // The system asking for the picture again (uncovered, resized) always gets it.
    WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    run(1);
    EXPECT_EQ(window->Presented(), presented + 1);
    // A game: the falling piece moves now and then, and each move is presented.
    Rt().SetPlatform(&Backend());
    SessionTest::Click("mode-classic");
    Rt().SetPlatform(window.get());
    run(1);
    const int64_t started = window->Presented();
    EXPECT_EQ(started, presented + 2);
    run(180);
    const int64_t moved = window->Presented() - started;
    EXPECT_GE(moved, 2);
    EXPECT_LT(moved, 60);
}

}  // namespace
}  // namespace platform_tests
