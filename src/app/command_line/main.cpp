// stackfall: build the scene, run the loop, quit.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line/command_line.h"
#include "app/runs/game_run.h"
#include "app/scene/session.h"
#include "engine/log.h"
#ifdef STACKFALL_HAS_WINDOW
#include "platform/sdl/pref_path.h"
#include "platform/sdl/screenshot.h"
#endif

namespace {

// Everything the command line says, before it is checked.
struct CommandLine {
    GameRunRequest request;
    std::string dataDir;
    uint64_t seed = 0;
    std::string day;
    std::string iconOut;
    int iconSize = 256;
    bool iconMaskable = false;
    std::vector<int> screenshotSize;
    CLI::Option* screenshotSizeOption = nullptr;
    CLI::Option* dataDirOption = nullptr;
    CLI::Option* seedOption = nullptr;
    CLI::Option* dayOption = nullptr;
    // Options naming a file; empty would read as the option left out.
    std::vector<CLI::Option*> files;
    // What a game takes and a replay, which plays as it was recorded, cannot.
    std::vector<CLI::Option*> notForReplay;
};

// Returned by a step to go on to the next; anything else is the exit code.
constexpr int kGoOn = -1;

void DeclareOptions(CLI::App& cli, CommandLine& line) {
    HeadlessRunOptions& run = line.request.run;
    cli.add_flag("--headless", line.request.headless, "Run without a window, at a fixed time step");
    cli.set_version_flag("--version", [] { return command_line::VersionText("stackfall"); });
    line.dataDirOption =
        cli.add_option("--data-dir", line.dataDir, "Folder of the saved state and the log");
    line.seedOption = cli.add_option("--seed", line.seed,
                                     "Seed of the random pieces; default: a fresh one each run")
                          ->check(command_line::Seed());
    line.notForReplay.push_back(line.seedOption);
    line.notForReplay.push_back(
        cli.add_option("--scene", run.session.scene, "Scene to start: main or ad-test")
            ->check(CLI::IsMember({"main", "ad-test"})));
    line.notForReplay.push_back(
        cli.add_option("--ads", run.session.ads, "Ad network: simulated (the default) or none")
            ->check(CLI::IsMember({"simulated", "none"})));
    line.files.push_back(
        cli.add_option("--script", line.request.scriptPath, "Timed inputs for a headless run"));
    line.notForReplay.push_back(
        cli.add_option("--seconds", run.seconds, "Length of a headless run in simulated seconds")
            ->check(command_line::FiniteAtLeast(0, "seconds")));
    cli.add_option("--frame-dt", run.frameDt, "Time step of a headless run in seconds")
        ->check(command_line::FiniteRange(1e-4, 1.0, "seconds"));
    line.files.push_back(cli.add_option("--state-out", run.stateOut,
                                        "Write a JSON snapshot of the game at the end"));
    line.files.push_back(cli.add_option("--record", run.recordOut,
                                        "Write the replay of the run's last game to a file"));
    line.files.push_back(cli.add_option("--replay", line.request.replayPath,
                                        "Play a replay file instead of a game"));
    // The daily challenge of another day, for tests and for checking a day's pieces.
    line.dayOption = cli.add_option("--day", line.day,
                                    "Daily challenge of the day YYYY-MM-DD (UTC) instead of today");
    line.notForReplay.push_back(line.dayOption);
    line.files.push_back(cli.add_option("--screenshot", line.request.screenshot,
                                        "Write the last frame of a headless run as a PNG"));
    // Any count of values is taken here, so that one too few or too many is told plainly.
    line.screenshotSizeOption =
        cli.add_option(
               "--screenshot-size", line.screenshotSize,
               "Pixels W H of the --screenshot picture, as a phone's screen; default 540 960")
            ->expected(0, -1)
            ->check(CLI::Range(64, 4096));
    cli.add_flag("--fullscreen", line.request.fullscreen,
                 "Open the window full screen (F11 toggles)");
    line.notForReplay.push_back(
        cli.add_option("--level", run.session.startLevel,
                       "Play level N at once, on a scratch data folder (the player's is untouched)")
            ->check(command_line::CountingFromOne("level"))
            ->excludes(line.dataDirOption));
    // Draws the program's icon for the install step; not for players.
    cli.add_option("--write-icon", line.iconOut)->group("");
    cli.add_option("--icon-size", line.iconSize)->group("")->check(CLI::Range(16, 1024));
    cli.add_flag("--icon-maskable", line.iconMaskable)->group("");
}

// `text` as the day YYYYMMDD when it is a real date written YYYY-MM-DD (from 1970): a day that
// no calendar has (February 30) would be another day's challenge under a date of its own.
std::optional<int32_t> DayOf(const std::string& text) {
    const auto digits = [&text](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int y = digits(0, 4);
    const int m = digits(5, 2);
    const int d = digits(8, 2);
    if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    return y * 10000 + m * 100 + d;
}

// The checks CLI11 cannot make; each refusal is a message and exit code 2.
int CheckValues(CommandLine& line) {
    // Empty would fall back to the player's own folder, the one place a typo must not reach.
    if (line.dataDirOption->count() > 0 && line.dataDir.empty()) {
        std::fputs("stackfall: --data-dir is empty: name a folder, or leave the option out\n",
                   stderr);
        return 2;
    }
    if (const int code = command_line::RefuseEmptyFiles(line.files, "stackfall"); code >= 0) {
        return code;
    }
    if (!line.request.replayPath.empty()) {
        for (const CLI::Option* option : line.notForReplay) {
            if (option->count() == 0) continue;
            fmt::print(stderr,
                       "stackfall: --replay plays the game as it was recorded; it takes no {}\n",
                       "--" + option->get_lnames().front());
            return 2;
        }
    }
    if (line.request.run.session.startLevel > 0 && line.request.run.session.scene == "ad-test") {
        // The ad test screens stand in for the game at once: the level would never show.
        std::fputs(
            "stackfall: --level opens a level of the game; --scene ad-test shows the ad "
            "test screens instead\n",
            stderr);
        return 2;
    }
    if (line.dayOption->count() > 0) {
        const std::optional<int32_t> day = DayOf(line.day);
        if (!day) {
            fmt::print(stderr, "stackfall: --day {} is not a date as YYYY-MM-DD\n",
                       engine::PrintableText(line.day));
            return 2;
        }
        line.request.run.session.today = *day;
    }
    if (line.seedOption->count() > 0) line.request.run.session.seed = line.seed;
    if (line.screenshotSizeOption->count() > 0) {
        if (line.screenshotSize.size() != 2) {
            std::fputs(
                "stackfall: --screenshot-size takes a width and a height in pixels, as "
                "--screenshot-size 540 960\n",
                stderr);
            return 2;
        }
        line.request.screenshotWidth = line.screenshotSize[0];
        line.request.screenshotHeight = line.screenshotSize[1];
    }
    return kGoOn;
}

int WriteIcon(const CommandLine& line) {
#ifdef STACKFALL_HAS_WINDOW
    return platform::sdl::WriteIcon(line.iconOut, line.iconSize, line.iconMaskable) ? 0 : 1;
#else
    (void)line;
    std::fputs("stackfall: this build has no window; use --headless\n", stderr);
    return 2;
#endif
}

// The folder named, else a level's own scratch folder, else the player's.
int ChooseDataDir(CommandLine& line, std::optional<ScratchDataDir>& scratch) {
    SessionOptions& session = line.request.run.session;
    session.dataDir = line.dataDir;
    // A level played from the command line gets a data folder of its own.
    if (session.startLevel > 0) {
        try {
            scratch.emplace();
        } catch (const std::runtime_error& e) {
            fmt::print(stderr, "stackfall: {}\n", engine::PrintableText(e.what()));
            return 1;
        }
        session.dataDir = scratch->Path();
        return kGoOn;
    }
#ifdef STACKFALL_HAS_WINDOW
    // Asking SDL for the folder makes it, so only a run that uses it asks.
    if (line.dataDir.empty()) session.dataDir = platform::sdl::PrefPath();
#endif
    return kGoOn;
}

}  // namespace

// What can escape (a failure to set up the command line itself) ends the program with its
// message, which is all a program can do before it has a log.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // --- the command line ---
    CLI::App cli{"stackfall: a falling-block puzzle game"};
    CommandLine line;
    DeclareOptions(cli, line);
    if (const int code = command_line::Parse(cli, argc, argv, "stackfall"); code >= 0) return code;
    if (const int code = CheckValues(line); code != kGoOn) return code;

    // --- the icon for the install step, which needs no data folder ---
    if (!line.iconOut.empty()) return WriteIcon(line);

    // --- the data folder ---
    std::optional<ScratchDataDir> scratch;
    if (const int code = ChooseDataDir(line, scratch); code != kGoOn) return code;

    // --- the loop, then quit ---
    return RunGame(line.request, "stackfall");
}
