#pragma once
// `--replay` headless: a replay file's game played through (its last frame then drawn or
// snapshotted like any headless run). A replay plays in a session of its own on a scratch
// folder, so the player's store is never touched.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "replay/replay.h"

struct ReplayRunOptions {
    Replay replay;
    double frameDt = 1.0 / 60.0;
    std::string stateOut;
    // Written into the replay's scratch store first: the player's options it is shown with.
    std::vector<std::pair<std::string, int32_t>> storedInts;
    // Called with the runtime on the replay's last frame (the screenshot); false fails the run.
    std::function<bool(engine::Runtime&)> beforeQuit;
};

// Returns the process exit code.
int RunReplayHeadless(const ReplayRunOptions& options);
