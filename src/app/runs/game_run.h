#pragma once
// One run as the command line asks for it: the window, or headless with its script, screenshot
// and state snapshot. Shared by `stackfall` and the level tool's `play`.

#include <filesystem>
#include <string>

#include "app/runs/headless_runner.h"

struct GameRunRequest {
    bool headless = false;
    HeadlessRunOptions run;  // the session's options too
    std::string scriptPath;
    std::string screenshot;
    int screenshotWidth = 0;  // 0: the canvas size
    int screenshotHeight = 0;
    bool fullscreen = false;
    std::string replayPath;  // play this replay instead of a game
};

// Prints what goes wrong as "<program>: ..." on stderr; returns the exit code.
int RunGame(GameRunRequest request, const std::string& program);

// A data folder of a run's own under the system temp folder, removed with all it holds when the
// run is over: a level played from the command line never touches the player's store.
class ScratchDataDir {
public:
    ScratchDataDir();  // throws std::runtime_error when none can be made
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};
