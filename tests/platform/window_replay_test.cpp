// Replays in the real window: the watcher's speeds, pause and Leave, and Watch from the game,
// which swaps the player's session for the replay's and back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "app/runs/state_out.h"
#include "app/runs/window_runner.h"
#include "support/runtime_fixture.h"
#include "ui/control_names.h"
#include "ui/game_options.h"

namespace platform_tests {
namespace {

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

}  // namespace
}  // namespace platform_tests
