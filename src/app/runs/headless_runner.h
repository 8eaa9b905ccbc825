#pragma once
// `stackfall --headless`: the scene with no window, a fixed step, timed inputs from a script.

#include <functional>
#include <string>
#include <vector>

#include "app/runs/script.h"
#include "app/scene/session.h"
#include "platform/headless/headless_backend.h"

struct HeadlessRunOptions {
    SessionOptions session;
    std::vector<ScriptAction> script;
    double seconds = 0;  // 0: until the script quits, or one second after its last action
    double frameDt = 1.0 / 60.0;
    std::string stateOut;
    // Where to write the replay of the run's last Classic or HardMode game; empty: nowhere.
    std::string recordOut;
    // Called with the runtime after the last frame, before the game quits (the screenshot);
    // false makes the run fail.
    std::function<bool(engine::Runtime&)> beforeQuit;
    // Called with the replay's runtime on the last frame of each replay a Watch plays.
    std::function<void(engine::Runtime&)> watched;
};

// Delivers one script action through the scene's controls, as the player would.
void PerformAction(platform::headless::HeadlessBackend& backend, const ScriptAction& action);

// Runs the whole game; returns the process exit code.
int RunHeadless(const HeadlessRunOptions& options);
