// The real window on SDL's offscreen video driver: the frame loop's real-time stepping, focus
// suspension and closing; the mixer with and without a sound device; the art; PNG files.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ads/simulated_ad_sdk.h"
#include "app/headless_runner.h"
#include "app/replay_runner.h"
#include "app/script.h"
#include "app/state_out.h"
#include "app/window_runner.h"
#include "engine/scene_view.h"
#include "platform/sdl/art.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/screenshot.h"
#include "screen_fixture.h"
#include "ui/game_options.h"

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

// A headless game on `dir`, played by `script` and recorded; returns its replay file.
std::string RecordedGame(const testing_support::TempDir& dir, const std::string& script,
                         HeadlessRunOptions run) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    run.session.dataDir = dir.Path();
    run.session.ads = "none";
    run.script = ParseScript(script);
    run.recordOut = dir.File("game.replay");
    EXPECT_EQ(RunHeadless(run), 0);
    return run.recordOut;
}

// Seed and length of a recorded game.
HeadlessRunOptions Played(uint64_t seed, double seconds) {
    HeadlessRunOptions run;
    run.session.seed = seed;
    run.seconds = seconds;
    return run;
}

TEST(WindowReplayTest, PlaysAtTheChosenSpeedPausesAndEndsOnTheRecordedLastFrame) {
    testing_support::TempDir dir;
    HeadlessRunOptions run = Played(21, 12);
    run.stateOut = dir.File("game.json");
    const std::string replay =
        RecordedGame(dir,
                     "0.5 mode classic\n1 press left\n1.3 release left\n2 rotate\n3 press down\n"
                     "6 release down\n7 hold\n9 press right\n9.4 release right\n",
                     run);
    const engine::JsonValue recorded = engine::ParseJson([&] {
        std::ifstream in(run.stateOut);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());

    WindowRunOptions options;
    options.window.audio = false;
    WindowReplay watch(LoadReplayFile(replay), options);
    const double dt = watch.Loop().Step();
    double now = 100;
    watch.Turn(now);
    watch.Viewer().SetSpeed(4);
    EXPECT_EQ(watch.Turn(now += 1.01 * dt), 4);
    watch.Viewer().TogglePause();
    EXPECT_EQ(watch.Turn(now += 10 * dt), 0);
    watch.Viewer().TogglePause();
    for (int i = 0; i < 2000 && !watch.Player().Done(); ++i) watch.Turn(now += dt);
    ASSERT_TRUE(watch.Player().Done());
    // Done means no further frame runs: the picture stays on the game's last frame.
    EXPECT_EQ(watch.Turn(now += 5 * dt), 0);
    const engine::JsonValue shown = GameStateSnapshot(watch.Runtime());
    for (const char* field : {"score", "board", "current", "nextType", "holdType"}) {
        EXPECT_EQ(shown[field], recorded[field]) << field;
    }
}

// The watcher's keys act once each: Space must not also press the focused Pause button, which
// would undo the pause it just made.
TEST(WindowReplayTest, SpacePausesAndResumesAndTheNumberKeysSetTheSpeed) {
    testing_support::TempDir dir;
    const std::string replay = RecordedGame(dir, "0.5 mode classic\n1 press down\n", Played(21, 8));

    WindowRunOptions options;
    options.window.audio = false;
    WindowReplay watch(LoadReplayFile(replay), options);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const double dt = watch.Loop().Step();
    double now = 100;
    watch.Turn(now);
    auto key = [](SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    // Two turns: one to read the key, one that would run frames if it did not pause.
    auto frames = [&](int turns) {
        int ran = 0;
        for (int i = 0; i < turns; ++i) ran += watch.Turn(now += 1.01 * dt);
        return ran;
    };
    EXPECT_GT(frames(2), 0);
    key(SDLK_SPACE);
    frames(1);
    EXPECT_EQ(frames(5), 0) << "Space did not pause the replay";
    key(SDLK_SPACE);
    frames(1);
    EXPECT_GE(frames(5), 4) << "Space did not resume the replay";
    key(SDLK_4);
    frames(1);
    EXPECT_EQ(frames(1), 4);
}

// The buttons on show that look pressable but do nothing when pressed.
void DeadControls(engine::Transform& t, std::vector<std::string>& found) {
    if (!t.Object().ActiveInHierarchy()) return;
    const auto* b = t.Object().GetComponent<engine::Button>();
    if (b && b->onClick && !b->interactable) found.push_back(t.Object().Name());
    for (int i = 0; i < t.ChildCount(); ++i) DeadControls(*t.GetChild(i), found);
}

// A replay that ends on the game-over panel stays there: the panel's own buttons, locked
// for the watcher, and the watcher's pause and speeds have nothing left to do; only Leave has.
TEST(WindowReplayTest, AReplayOverOffersOnlyLeave) {
    testing_support::TempDir dir;
    const std::string replay =
        RecordedGame(dir, "0.5 mode classic\n0.6 press down\n", Played(3, 13));

    WindowRunOptions options;
    options.window.audio = false;
    WindowReplay watch(LoadReplayFile(replay), options);
    double now = 100;
    watch.Turn(now);
    watch.Viewer().SetSpeed(4);
    for (int i = 0; i < 2000 && !watch.Player().Done(); ++i) watch.Turn(now += watch.Loop().Step());
    ASSERT_TRUE(watch.Player().Done());
    watch.Turn(now += watch.Loop().Step());
    const engine::SceneObject* over = watch.Runtime().Find("GameOverMenu");
    ASSERT_TRUE(over && over->ActiveInHierarchy()) << "the replay did not end on game over";

    std::vector<std::string> dead;
    for (engine::SceneObject* root : watch.Runtime().Roots())
        DeadControls(root->GetTransform(), dead);
    EXPECT_EQ(dead, std::vector<std::string>{});
    std::vector<std::string> idle;
    for (const char* name : {"replay-pause", "replay-1x", "replay-2x", "replay-4x"}) {
        const engine::SceneObject* o = watch.Runtime().Find(name);
        if (o && o->ActiveInHierarchy()) idle.push_back(name);
    }
    EXPECT_EQ(idle, std::vector<std::string>{});
    const engine::SceneObject* leave = watch.Runtime().Find("replay-leave");
    EXPECT_TRUE(leave && leave->ActiveInHierarchy());
}

// Clicks a control of the scene on show, as a finger on it would.
void ClickControl(engine::Runtime& rt, const char* name) {
    engine::SceneObject* o = rt.Find(name);
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << name << " is not on screen";
    o->GetComponent<engine::Button>()->Click();
}

// The window game on `dir`, whose best Classic game `script` played headless first; its
// frames are run at a real time of its own.
class WatchingWindow {
public:
    WatchingWindow(const testing_support::TempDir& dir, const std::string& script)
        : game([&] {
              RecordedGame(dir, script, Played(3, 13));
              WindowRunOptions options;
              options.session.dataDir = dir.Path();
              options.session.ads = "none";
              options.window.audio = false;
              return options;
          }()) {}

    void Turns(int n) {
        for (int i = 0; i < n && !game.Over(); ++i) game.Turn(now += 1.01 * game.Loop().Step());
    }
    // Home's Replays panel, then its Classic row's Watch.
    void WatchTheBestClassicGame() {
        Turns(3);
        ClickControl(game.Runtime(), controls::kReplays);
        Turns(1);
        ClickControl(game.Runtime(), controls::kWatchClassic);
        Turns(1);
    }

    WindowGame game;

private:
    double now = 100;
};

// The replay plays on a scratch folder of its own, but the watcher's ears and eyes are the
// player's: music switched off stays off, and reduced motion stays on.
TEST(WindowGameTest, AReplayIsShownAndHeardWithThePlayersOptions) {
    testing_support::TempDir dir;
    WatchingWindow w(
        dir,
        "0.2 options\n0.3 option-sound\n0.4 option-music\n0.5 option-shadow\n"
        "0.6 option-motion\n0.7 options-done\n1 mode classic\n1.1 press down\n12 home\n");
    w.WatchTheBestClassicGame();
    w.Turns(1);
    ASSERT_TRUE(w.game.Watching());
    ASSERT_NE(GameOptions::instance, nullptr);
    EXPECT_FALSE(GameOptions::instance->Sound());
    EXPECT_FALSE(GameOptions::instance->Music());
    EXPECT_FALSE(GameOptions::instance->Shadow());
    EXPECT_TRUE(GameOptions::instance->ReducedMotion());
}

TEST(WindowGameTest, WatchPlaysTheBestGameInItsOwnSessionAndLeaveComesBackToThePanel) {
    testing_support::TempDir dir;
    WatchingWindow w(dir, "0.5 mode classic\n0.6 press down\n12 home\n");
    WindowGame& game = w.game;
    const auto turns = [&w](int n) { w.Turns(n); };
    w.WatchTheBestClassicGame();
    ASSERT_TRUE(game.Watching());
    // The replay's session is on a scratch folder; the player's is closed meanwhile.
    EXPECT_NE(std::filesystem::path(game.Runtime().GetSettings().Path()).parent_path(), dir.Path());
    // It records nothing, and has no replays of its own to offer.
    EXPECT_FALSE(game.Runtime().Find(controls::kReplays)->ActiveSelf());
    game.Replay().Viewer().SetSpeed(4);
    for (int i = 0; i < 600 && !game.Replay().Player().Done(); ++i) turns(1);
    ASSERT_TRUE(game.Replay().Player().Done());
    EXPECT_EQ(GameStateSnapshot(game.Runtime())["score"], 88);

    game.Replay().Viewer().Leave();
    turns(1);
    ASSERT_FALSE(game.Watching());
    EXPECT_EQ(game.Main().DataDir(), dir.Path());
    const engine::SceneObject* panel = game.Runtime().Find("ReplaysMenu");
    EXPECT_TRUE(panel && panel->ActiveInHierarchy());
    // The game goes on in the window: a new game starts from the home screen.
    ClickControl(game.Runtime(), controls::kReplaysBack);
    ClickControl(game.Runtime(), controls::kModeClassic);
    turns(2);
    EXPECT_EQ(GameStateSnapshot(game.Runtime())["timeScale"], 1.0);

    // Closing the window during a replay closes the game, not only the replay.
    ClickControl(game.Runtime(), controls::kPause);
    turns(1);
    ClickControl(game.Runtime(), controls::kHome);
    turns(1);
    ClickControl(game.Runtime(), controls::kReplays);
    ClickControl(game.Runtime(), controls::kWatchClassic);
    turns(1);
    ASSERT_TRUE(game.Watching());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    turns(2);
    EXPECT_TRUE(game.Over());
}

TEST(RendererChoiceTest, SoftwareRendererWhereGlWouldRunOnTheCpu) {
    struct Case {
        const char* renderDriver;
        bool gpu;
        const char* libglSoftware;
        bool software;
    };
    const Case cases[] = {
        {nullptr, false, nullptr, true},     // no GPU: GL would be Mesa on the CPU
        {nullptr, true, nullptr, false},     // a GPU: accelerated
        {nullptr, true, "1", true},          // Mesa told to rasterise on the CPU
        {nullptr, true, "0", false},         // ... or told not to
        {"", false, nullptr, true},          // an empty hint is no choice
        {"opengl", false, nullptr, false},   // the player's choice stands
        {"software", true, nullptr, false},  // (SDL itself honours it)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sdl::PreferSoftwareRenderer(c.renderDriver, c.gpu, c.libglSoftware),
                  c.software)
            << (c.renderDriver ? c.renderDriver : "(none)") << " gpu=" << c.gpu;
    }
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                             "Gallium 0.4 on SWR", "Software Rasterizer"}) {
        EXPECT_TRUE(platform::sdl::SoftwareGlRenderer(name)) << name;
    }
    for (const char* name : {"", "AMD Radeon RX 6600 (radeonsi, navi23)",
                             "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}) {
        EXPECT_FALSE(platform::sdl::SoftwareGlRenderer(name)) << name;
    }
}

TEST(MixerTest, WithoutASoundDeviceTheGameIsSilentAndSaysSoOnce) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    {
        platform::sdl::MixerOutput out;
        EXPECT_FALSE(out.IsOpen());
        engine::Runtime rt;
        rt.SetAudioOutput(&out);
        engine::AudioClip clip{"beep", 0.1f, 8000, std::vector<int16_t>(800, 1000)};
        auto* source = rt.CreateObject("sound")->AddComponent<engine::AudioSource>();
        source->clip = &clip;
        source->Play();
        source->Stop();
        rt.SetAudioOutput(nullptr);
    }
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    int lines = 0;
    for (const auto& l : log.lines) lines += l.text.starts_with("audio: no sound device") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(MixerTest, ClipsAreConvertedOnceAndMusicLoopsOnItsOwnChannel) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    platform::sdl::MixerOutput out;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    ASSERT_TRUE(out.IsOpen());
    engine::Runtime rt;
    rt.SetAudioOutput(&out);
    engine::AudioClip beep{"beep", 1.0f, 22050, std::vector<int16_t>(22050, 2000)};
    engine::AudioClip song{"song", 1.0f, 44100, std::vector<int16_t>(44100, 1000)};
    auto* a = rt.CreateObject("a")->AddComponent<engine::AudioSource>();
    auto* b = rt.CreateObject("b")->AddComponent<engine::AudioSource>();
    auto* music = rt.CreateObject("music")->AddComponent<engine::AudioSource>();
    a->clip = b->clip = &beep;
    music->clip = &song;
    music->loop = true;
    a->Play();
    b->Play();
    music->Play();
    EXPECT_EQ(out.ConvertedClips(), 2);
    // A clip at the mixer's own rate plays from its samples; only the other is copied.
    EXPECT_EQ(out.HeldBytes(), 44100 * sizeof(int16_t));
    EXPECT_GE(out.ChannelOf(*a), 2);
    EXPECT_GE(out.ChannelOf(*b), 2);
    EXPECT_NE(out.ChannelOf(*a), out.ChannelOf(*b));
    EXPECT_GE(out.ChannelOf(*music), 0);
    EXPECT_LT(out.ChannelOf(*music), 2);
    // Stopping one sound leaves the others playing.
    a->Stop();
    EXPECT_EQ(out.ChannelOf(*a), -1);
    EXPECT_GE(out.ChannelOf(*b), 0);
    music->Stop();
    EXPECT_EQ(out.ChannelOf(*music), -1);
    rt.SetAudioOutput(nullptr);
}

TEST(ArtTest, EverySceneSpriteHasAPicture) {
    std::vector<std::string> names = {
        "backdrop",      "board",          "dim",           "panel",
        "button",        "button-accent",  "round-button",  "level-cell",
        "lock",          "newest",         "icon-left",     "icon-right",
        "icon-down",     "icon-rotate",    "icon-hold",     "icon-pause",
        "icon-sound-on", "icon-sound-off", "icon-music-on", "icon-music-off",
        "icon-home",     "icon-restart"};
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9}) names.push_back(fmt::format("cell-{}", c));
    for (int k : {0, 1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 19})
        names.push_back(fmt::format("mission-{}", k));
    for (const std::string& n : names) {
        const auto paint = platform::sdl::PaintArt(n, 48, 48, 1);
        ASSERT_TRUE(paint.has_value()) << n;
        EXPECT_EQ(paint->IsBlank(), n == "mission-0") << n;
    }
    for (const char* n : {"cell-0", "cell-8", "mission-18", "mission-6", "nothing"}) {
        EXPECT_FALSE(platform::sdl::PaintArt(n, 48, 48, 1).has_value()) << n;
    }
}

TEST(ArtTest, AFillPaintsWhatEveryPixelOfItsShapeGives) {
    // Fill skips the pixels a distance says are clear of the shape; each shape kind, thin and
    // small on a large picture where the skips are long, must come out as a pixel-by-pixel pass.
    using platform::sdl::Point;
    namespace sdf = platform::sdl::sdf;
    const std::array<Point, 5> star{{{40, 20}, {70, 60}, {30, 90}, {12, 70}, {25, 40}}};
    const std::vector<std::function<float(Point)>> shapes = {
        [](Point p) {
            return std::abs(sdf::Box(p, {150, 100}, {140, 90}, 20)) - 1;
        },
        [](Point p) {
            return sdf::Circle(p, {250, 40}, 3.3f);
        },
        [&](Point p) { return sdf::Polygon(p, star) - 0.4f; },
        [](Point p) {
            return sdf::Arc(p, {200, 140}, 30, 0.3f, 4.0f) - 1.5f;
        },
        [](Point p) {
            return sdf::Segment(p, {5, 190}, {290, 150}) - 0.7f;
        },
        [](Point p) {
            return std::min(sdf::Box(p, {100, 30}, {4, 2}, 1), sdf::Circle(p, {280, 180}, 8));
        },
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        platform::sdl::Paint filled(300, 200);
        platform::sdl::Paint expected(300, 200);
        const engine::Color c{200, 120, 40, 230};
        filled.Fill(shapes[i], c);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const float d =
                    shapes[i]({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0) expected.Blend(x, y, c, coverage);
            }
        }
        EXPECT_EQ(filled.Pixels(), expected.Pixels()) << "shape " << i;
        EXPECT_FALSE(filled.IsBlank()) << "shape " << i;
    }
}

TEST(ArtTest, EachCellColourCarriesAPatternOfItsOwn) {
    // Told apart without colour: compare where each cell's pattern is, ignoring hue.
    const std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7, 9};
    std::vector<std::vector<bool>> masks;
    for (int c : colours) {
        const auto paint = platform::sdl::PaintArt(fmt::format("cell-{}", c), 40, 40, 1);
        const engine::Color face = paint->At(8, 32);
        std::vector<bool> mask;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) {
                const engine::Color p = paint->At(x, y);
                mask.push_back(
                    std::abs(p.r - face.r) + std::abs(p.g - face.g) + std::abs(p.b - face.b) > 90);
            }
        }
        masks.push_back(mask);
    }
    for (size_t i = 0; i < masks.size(); ++i) {
        for (size_t j = i + 1; j < masks.size(); ++j) {
            int differ = 0;
            for (size_t k = 0; k < masks[i].size(); ++k)
                differ += masks[i][k] != masks[j][k] ? 1 : 0;
            EXPECT_GT(differ, 25) << "cell-" << colours[i] << " and cell-" << colours[j];
        }
    }
}

TEST(ArtTest, EveryGoalIconHasASilhouetteOfItsOwnAtAPhonesSize) {
    // 56 canvas pixels on a 360 x 640 screen; compared in grey, as a colour-blind player sees
    // them: where the icon is drawn and where it is bright.
    constexpr int kSide = 37;
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 19};
    std::vector<std::vector<int>> looks;
    for (int k : kinds) {
        const auto paint =
            platform::sdl::PaintArt(fmt::format("mission-{}", k), kSide, kSide, 2.0f / 3);
        ASSERT_TRUE(paint.has_value()) << k;
        std::vector<int> look;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const engine::Color p = paint->At(x, y);
                const int grey = (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
                look.push_back(p.a < 128 ? 0 : grey < 150 ? 1 : 2);
            }
        }
        looks.push_back(look);
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        for (size_t j = i + 1; j < looks.size(); ++j) {
            int differ = 0;
            for (size_t p = 0; p < looks[i].size(); ++p) differ += looks[i][p] != looks[j][p];
            EXPECT_GT(differ, 40) << "mission-" << kinds[i] << " and mission-" << kinds[j];
        }
    }
}

TEST(ArtTest, UnknownPictureIsAMagentaBoxLoggedOnce) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    platform::sdl::OffscreenScreen screen(64, 64);
    auto& art = screen.Scene().Art();
    const auto first = art.Get("no-such-picture", 10, 10);
    art.Get("no-such-picture", 10, 10);
    art.Get("no-such-picture", 20, 20);
    EXPECT_EQ(log.Count("art: no picture is named 'no-such-picture'; drawn as a magenta box"), 1);
    ASSERT_NE(first.texture, nullptr);
    SDL_Rect dst{0, 0, 10, 10};
    SDL_RenderCopy(screen.Renderer(), first.texture, nullptr, &dst);
    const engine::Color c = screen.PixelAt(5, 5);
    EXPECT_TRUE(Near(c, {255, 0, 255, 255}, 0));
}

TEST(ScreenshotTest, ScreenshotOfAHeadlessRunIsAPngOfTheLastFrame) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    testing_support::TempDir out;
    HeadlessRunOptions run;
    run.session.dataDir = out.Path() / "data";
    run.session.ads = "none";
    run.script = ParseScript("0.2 mode classic\n");
    run.seconds = 1;
    const std::string path = out.File("last.png");
    run.beforeQuit = [&](engine::Runtime& rt) { return platform::sdl::WriteScreenshot(rt, path); };
    EXPECT_EQ(RunHeadless(run), 0);
    platform::sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);

    // A phone's screen: the same frame scaled down to it.
    run.beforeQuit = [&](engine::Runtime& rt) {
        return platform::sdl::WriteScreenshot(rt, path, 360, 640);
    };
    EXPECT_EQ(RunHeadless(run), 0);
    png.reset(IMG_Load(path.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 360);
    EXPECT_EQ(png->h, 640);

    // A picture that cannot be written fails the run, and says why.
    run.beforeQuit = [&](engine::Runtime& rt) {
        return platform::sdl::WriteScreenshot(rt, out.File("no-such-dir/x.png"));
    };
    EXPECT_EQ(RunHeadless(run), 1);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error && l.text.starts_with("cannot write the picture");
    }));
}

TEST(IconTest, ProgramPaintsItsIconAsAPng) {
    testing_support::TempDir out;
    ASSERT_TRUE(platform::sdl::WriteIcon(out.File("icon.png"), 256));
    platform::sdl::SurfacePtr png(IMG_Load(out.File("icon.png").c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 256);
    EXPECT_EQ(png->h, 256);
}

TEST(IconTest, TheMaskableIconFillsItsSquareAndKeepsItsCellsInTheSafeCircle) {
    // A home screen cuts it to a circle, a squircle or a rounded square: nothing may show
    // through anywhere, and only the circle of four fifths of the side is sure to stay.
    for (const int size : {192, 512}) {
        SCOPED_TRACE(size);
        const platform::sdl::Paint icon = platform::sdl::PaintMaskableIcon(size);
        int seeThrough = 0;
        int drawn = 0;
        double farthest = 0;
        const double centre = size / 2.0;
        for (int y = 0; y < size; ++y) {
            const engine::Color ground = icon.At(0, y);
            for (int x = 0; x < size; ++x) {
                const engine::Color p = icon.At(x, y);
                if (p.a != 255) ++seeThrough;
                if (std::abs(p.r - ground.r) + std::abs(p.g - ground.g) +
                        std::abs(p.b - ground.b) <=
                    60)
                    continue;
                ++drawn;
                farthest = std::max(farthest, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
            }
        }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_GT(drawn, size * size / 8) << "the cells are drawn";
        EXPECT_LE(farthest, 0.4 * size);
    }
}

}  // namespace
}  // namespace platform_tests
