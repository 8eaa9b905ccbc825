#pragma once
// Replay files: `--record` writes a run's game out as one, `--replay` and the watchers read one.

#include <filesystem>
#include <string>

#include "replay/replay.h"

// Throws ReplayError (unreadable file, bad text, other rules).
Replay LoadReplayFile(const std::filesystem::path& path);
// Throws engine::FileWriteError when the file cannot be written whole.
void WriteReplayFile(const std::filesystem::path& path, const Replay& replay);
// `--record`: the run's last game written to `path`; false, with the reason in the log, when no
// game was recorded or the file cannot be written.
bool WriteRecordedGame(const Replay* latest, const std::string& path);
