#pragma once
// The watcher's controls over a replay in the window, along the bottom where the game's own
// controls were: pause, 1x / 2x / 4x and leave, with a line saying what is playing. Space, 1,
// 2, 4 and Esc do the same from the keyboard.

#include <functional>
#include <string>

#include "app/replay/replay_player.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

class ReplayViewer {
public:
    // `setSpeed` changes how many frames the loop runs per frame of real time.
    ReplayViewer(engine::Runtime& runtime, const ReplayPlayer& player,
                 std::function<void(int)> setSpeed);

    void TogglePause();
    void SetSpeed(int factor);
    void Leave();
    // Once a turn: the status line, and the stop at the replay's last frame.
    void Update();

    bool Paused() const { return paused; }
    // The watcher left (rather than closing the game).
    bool Left() const { return left; }
    int Speed() const { return speed; }

private:
    engine::Runtime& runtime;
    const ReplayPlayer& player;
    std::function<void(int)> setSpeed;
    engine::Text* status = nullptr;
    engine::SceneObject* leave = nullptr;
    engine::Text* pauseCaption = nullptr;
    bool paused = false;
    bool over = false;
    bool left = false;
    int speed = 1;
};
