#pragma once
// `--record` and `--replay`: a run's game written out as a replay file, and a replay file played
// headless (its last frame then drawn or snapshotted like any headless run). A replay plays in
// a session of its own on a scratch folder, so the player's store is never touched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "replay/replay.h"

// Throws ReplayError (unreadable file, bad text, other rules).
Replay LoadReplayFile(const std::filesystem::path& path);
// Throws engine::FileWriteError when the file cannot be written whole.
void WriteReplayFile(const std::filesystem::path& path, const Replay& replay);
// `--record`: the run's last game written to `path`; false, with the reason in the log, when no
// game was recorded or the file cannot be written.
bool WriteRecordedGame(const Replay* latest, const std::string& path);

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
