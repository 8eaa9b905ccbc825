// stackfall: build the scene, run the loop, quit.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/script.h"
#include "app/session.h"
#ifdef STACKFALL_HAS_WINDOW
#include "app/window_runner.h"
#include "platform/sdl/pref_path.h"
#include "platform/sdl/screenshot.h"
#endif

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
    std::string screenshot;
    std::string iconOut;
    bool fullscreen = false;
    cli.add_option("--screenshot", screenshot, "Write the last frame of a headless run as a PNG");
    cli.add_flag("--fullscreen", fullscreen, "Open the window full screen (F11 toggles)");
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
    run.session.dataDir = dataDir;
    if (seedOption->count() > 0) run.session.seed = seed;
#ifdef STACKFALL_HAS_WINDOW
    if (dataDir.empty()) run.session.dataDir = platform::sdl::PrefPath();
#endif

#ifdef STACKFALL_HAS_WINDOW
    if (!iconOut.empty()) return platform::sdl::WriteIcon(iconOut, iconSize) ? 0 : 1;
    if (!headless && !screenshot.empty()) {
        std::fputs("stackfall: --screenshot draws the end of a --headless run\n", stderr);
        return 2;
    }
    if (!headless) {
        WindowRunOptions window;
        window.session = run.session;
        window.session.withSoundSamples = true;
        window.window.fullscreen = fullscreen;
        try {
            return RunWindow(window);
        } catch (const SessionError& e) {
            fmt::print(stderr, "stackfall: {}\n", e.what());
            return 2;
        } catch (const std::runtime_error& e) {
            fmt::print(stderr, "stackfall: {}\n", e.what());
            return 1;
        }
    }
    if (!screenshot.empty()) {
        run.beforeQuit = [screenshot](engine::Runtime& runtime) {
            return platform::sdl::WriteScreenshot(runtime, screenshot);
        };
    }
#else
    if (!headless || !screenshot.empty() || !iconOut.empty()) {
        std::fputs("stackfall: this build has no window; use --headless\n", stderr);
        return 2;
    }
#endif
    try {
        if (!scriptPath.empty()) run.script = LoadScript(scriptPath);
    } catch (const ScriptError& e) {
        fmt::print(stderr, "stackfall: {}\n", e.what());
        return 2;
    }

    // --- the loop, then quit ---
    try {
        return RunHeadless(run);
    } catch (const SessionError& e) {
        fmt::print(stderr, "stackfall: {}\n", e.what());
        return 2;
    }
}
