// Game after game across the three modes in one run of the app, with the ads on: nothing
// crashes, and neither the scene nor the heap keeps growing once the pools have their size.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <random>
#include <string>

#include "app/runs/headless_runner.h"
#include "game/control_game.h"
#include "save/level_manager.h"
#include "stress/stress_support.h"
#include "support/session_fixture.h"
#include "ui/ingame/ui_ingame.h"

namespace {

bool Shown(const engine::SceneObject* o) {
    return o && o->ActiveInHierarchy();
}

class SoakTest : public testing_support::SessionTest {
protected:
    // A player in a hurry: drops pieces, gives up or revives at a loss, watches or closes ads,
    // and starts the next game in the next mode.
    void Decide() {
        auto on = [&](const char* control) { return Backend().FindOnScreen(control) != nullptr; };
        auto act = [&](std::string action, std::string arg = "") {
            ScriptAction a;
            a.action = std::move(action);
            a.arg = std::move(arg);
            PerformAction(Backend(), a);
        };
        if (on("ad-reward") || on("ad-close")) {
            act(rng() % 3 ? "ad-close" : "ad-reward");
        } else if (on("give-up")) {
            act(rng() % 5 ? "give-up" : "revival");
        } else if (on("next-level")) {
            act(rng() % 2 ? "next-level" : "home");
        } else if (Shown(UIIngame::instance->gameOverMenu)) {
            act(rng() % 3 ? "home" : "restart");
        } else if (on("mode-classic")) {
            static const char* kModes[] = {"classic", "hard", "level"};
            act("mode", kModes[nextMode++ % 3]);
        } else if (on("back")) {
            const int unlocked = static_cast<int>(LevelManager::instance->levels.size());
            if (rng() % 3 == 0) {
                act("back");
            } else {
                act("level",
                    std::to_string(1 + static_cast<int>(rng() % static_cast<unsigned>(unlocked))));
            }
        } else {
            static const char* kPlay[] = {"rotate", "hold", "left", "right"};
            const char* control = kPlay[rng() % 4];
            if (control == std::string("left") || control == std::string("right")) {
                Backend().Press(control);
                Backend().Release(control);
            } else {
                act(control);
            }
            if (!downHeld) Backend().Press("down");
            downHeld = true;
            return;
        }
        if (downHeld) Backend().Release("down");
        downHeld = false;
    }

    std::mt19937 rng{2024};
    int nextMode = 0;
    bool downHeld = false;
};

TEST_F(SoakTest, GamesAcrossTheModesLeaveTheSceneAndTheHeapAsTheyFoundThem) {
    const int games = stress::Runs(300, 10000);
    const int warmUp = std::max(20, games / 10);
    SessionOptions options;
    options.seed = 77;
    Launch(options);

    std::array<int, 3> perMode{};  // by GameMode: Level, HardMode, Classic
    int played = 0;
    bool over = false;
    int objectsAfterWarmUp = 0;
    size_t heapAfterWarmUp = 0;
    int mostObjects = 0;
    size_t mostHeap = 0;
    for (int64_t frame = 0; played < games; ++frame) {
        ASSERT_LT(frame, int64_t{games} * 60 * 120) << "the player got stuck after " << played;
        if (frame % 6 == 0) Decide();
        Frames(1);
        const bool ended =
            Shown(UIIngame::instance->gameOverMenu) || Shown(UIIngame::instance->winMenu);
        if (ended && !over) {
            ++played;
            ++perMode[static_cast<size_t>(ControlGame::instance->gameMode)];
            // The captured log and the clips heard are the test's records, not the game's.
            log.Clear();
            Backend().ClearPlayed();
            if (played == warmUp) {
                objectsAfterWarmUp = Rt().ObjectCount();
                heapAfterWarmUp = stress::LiveHeapBytes();
            } else if (played > warmUp) {
                mostObjects = std::max(mostObjects, Rt().ObjectCount());
                mostHeap = std::max(mostHeap, stress::LiveHeapBytes());
            }
        }
        over = ended;
    }
    std::cout << "[ soak     ] " << played << " games (" << perMode[2] << " Classic, " << perMode[1]
              << " HardMode, " << perMode[0] << " Level); after " << warmUp << ": "
              << objectsAfterWarmUp << " objects, " << heapAfterWarmUp / 1024
              << " KiB live; most since: " << mostObjects << " objects, " << mostHeap / 1024
              << " KiB\n";
    for (const int n : perMode) EXPECT_GE(n, games / 10);
    // Pools grow when a game needs more cells at once than any before, never per game: a board's
    // worth more is the most a new peak can add.
    EXPECT_LE(mostObjects, objectsAfterWarmUp + kBoardWidth * kBoardHeight);
    EXPECT_LE(mostHeap, heapAfterWarmUp + size_t{512} * 1024);
}

}  // namespace
