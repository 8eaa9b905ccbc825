#pragma once
// `--record` and `--replay`: a run's game written out as a replay file, and a replay file played
// headless (its last frame then drawn or snapshotted like any headless run). A replay plays in
// a session of its own on a scratch folder, so the player's store is never touched.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/runtime.h"
#include "replay/replay.h"

// Throws ReplayError (unreadable file, bad text, other rules).
Replay LoadReplayFile(const std::filesystem::path& path);
// Throws engine::FileWriteError when the file cannot be written whole.
void WriteReplayFile(const std::filesystem::path& path, const Replay& replay);

struct ReplayRunOptions {
    Replay replay;
    double frameDt = 1.0 / 60.0;
    std::string stateOut;
    // Called with the runtime on the replay's last frame (the screenshot); false fails the run.
    std::function<bool(engine::Runtime&)> beforeQuit;
};

// Returns the process exit code.
int RunReplayHeadless(const ReplayRunOptions& options);
