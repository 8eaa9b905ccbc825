// stackfall: build the scene, run the loop, quit.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/game_run.h"
#include "app/session.h"
#ifdef STACKFALL_HAS_WINDOW
#include "platform/sdl/pref_path.h"
#include "platform/sdl/screenshot.h"
#endif

// What can escape (a failure to set up the command line itself) ends the program with its
// message, which is all a program can do before it has a log.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // --- the command line ---
    CLI::App cli{"stackfall: a falling-block puzzle game"};
    bool headless = false;
    HeadlessRunOptions run;
    std::string dataDir;
    std::string scriptPath;
    uint64_t seed = 0;
    cli.add_flag("--headless", headless, "Run without a window, at a fixed time step");
    cli.set_version_flag("--version", [] { return command_line::VersionText("stackfall"); });
    CLI::Option* dataDirOption =
        cli.add_option("--data-dir", dataDir, "Folder of the saved state and the log");
    CLI::Option* seedOption =
        cli.add_option("--seed", seed, "Seed of the random pieces; default: a fresh one each run")
            ->check(command_line::Seed());
    cli.add_option("--scene", run.session.scene, "Scene to start: main or ad-test")
        ->check(CLI::IsMember({"main", "ad-test"}));
    cli.add_option("--ads", run.session.ads, "Ad network: simulated (the default) or none")
        ->check(CLI::IsMember({"simulated", "none"}));
    cli.add_option("--script", scriptPath, "Timed inputs for a headless run");
    cli.add_option("--seconds", run.seconds, "Length of a headless run in simulated seconds")
        ->check(command_line::FiniteAtLeast(0, "seconds"));
    cli.add_option("--frame-dt", run.frameDt, "Time step of a headless run in seconds")
        ->check(command_line::FiniteRange(1e-4, 1.0, "seconds"));
    cli.add_option("--state-out", run.stateOut, "Write a JSON snapshot of the game at the end");
    cli.add_option("--record", run.recordOut, "Write the replay of the run's last game to a file");
    std::string replayPath;
    cli.add_option("--replay", replayPath, "Play a replay file instead of a game");
    // The daily challenge of another day, for tests and for checking a day's pieces.
    std::string day;
    cli.add_option("--day", day, "Daily challenge of the day YYYY-MM-DD (UTC) instead of today")
        ->group("");
    std::string screenshot;
    std::string iconOut;
    bool fullscreen = false;
    cli.add_option("--screenshot", screenshot, "Write the last frame of a headless run as a PNG");
    cli.add_flag("--fullscreen", fullscreen, "Open the window full screen (F11 toggles)");
    cli.add_option("--level", run.session.startLevel,
                   "Play level N at once, on a scratch data folder (the player's is untouched)")
        ->check(CLI::PositiveNumber)
        ->excludes(dataDirOption);
    // Draws the program's icon for the install step; not for players.
    int iconSize = 256;
    cli.add_option("--write-icon", iconOut)->group("");
    cli.add_option("--icon-size", iconSize)->group("")->check(CLI::Range(16, 1024));
    if (const int code = command_line::Parse(cli, argc, argv); code >= 0) return code;
    // Empty would fall back to the player's own folder, the one place a typo must not reach.
    if (dataDirOption->count() > 0 && dataDir.empty()) {
        std::fputs("stackfall: --data-dir is empty: name a folder, or leave the option out\n",
                   stderr);
        return 2;
    }
    if (!day.empty()) {
        int y = 0, m = 0, d = 0;
        char tail = 0;
        if (std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 1970 ||
            y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
            fmt::print(stderr, "stackfall: --day {} is not a date as YYYY-MM-DD\n", day);
            return 2;
        }
        run.session.today = y * 10000 + m * 100 + d;
    }
    run.session.dataDir = dataDir;
    if (seedOption->count() > 0) run.session.seed = seed;
#ifdef STACKFALL_HAS_WINDOW
    // Asking SDL for the folder makes it: not for a level played on a scratch folder.
    if (dataDir.empty() && run.session.startLevel == 0) {
        run.session.dataDir = platform::sdl::PrefPath();
    }
#endif

#ifdef STACKFALL_HAS_WINDOW
    if (!iconOut.empty()) return platform::sdl::WriteIcon(iconOut, iconSize) ? 0 : 1;
#else
    if (!iconOut.empty()) {
        std::fputs("stackfall: this build has no window; use --headless\n", stderr);
        return 2;
    }
#endif

    // A level played from the command line gets a data folder of its own.
    std::optional<ScratchDataDir> scratch;
    if (run.session.startLevel > 0) {
        try {
            scratch.emplace();
        } catch (const std::runtime_error& e) {
            fmt::print(stderr, "stackfall: {}\n", e.what());
            return 1;
        }
        run.session.dataDir = scratch->Path();
    }

    // --- the loop, then quit ---
    GameRunRequest request;
    request.headless = headless;
    request.run = run;
    request.scriptPath = scriptPath;
    request.screenshot = screenshot;
    request.fullscreen = fullscreen;
    request.replayPath = replayPath;
    return RunGame(request, "stackfall");
}
