// stackfall-levels: reads, checks, shows, solves and imports the authored level texts.
//
//   read FILE                     what the reader makes of one level, as JSON
//   check FILE...                 every problem as FILE:LINE: message, and every file name
//                                 or number that import refuses as FILE: message
//   show FILE                     the board as text, with its missions, then its problems
//   solve FILE... [--games N] [--seed S] [--markdown]
//                                 the bot plays each level N times (seeds S, S+1, ...) and
//                                 prints its win rate, median pieces and median time to win
//   import --out DATA LEVEL...    the level data the game loads (refuses what check refuses)
//   play FILE [--headless ...]    the game opens that level at once, in the window or headless,
//                                 on a scratch data folder: the player's store is untouched
//
// Exit codes: 0 clean, 1 a level is refused, 2 bad usage or a file that cannot be read or
// written.

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line/command_line.h"
#include "app/runs/game_run.h"
#include "bot/solve.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#include "levels/create_map.h"
#include "levels/level_assets.h"
#include "levels/level_check.h"

namespace {

constexpr int kClean = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// A level is under a kilobyte; a file far larger is not one (and `/dev/zero` never ends).
constexpr size_t kMaxLevelBytes = 1u << 20;

// Messages quote the file's own bytes and its name: neither must clear the author's terminal.
std::string Shown(std::string_view message) {
    return engine::PrintableText(message);
}

std::optional<std::string> ReadText(const std::string& path) {
    // Byte for byte: the reader sees the CRs too.
    try {
        return engine::ReadWholeFile(path, kMaxLevelBytes);
    } catch (const engine::FileReadError& e) {
        fmt::print(stderr, "stackfall-levels: cannot read {}: {}\n", Shown(path), Shown(e.what()));
        return std::nullopt;
    }
}

void PrintProblems(std::FILE* to, const std::string& path,
                   const std::vector<LevelTextProblem>& problems) {
    for (const LevelTextProblem& p : problems) {
        fmt::print(to, "{}:{}: {}\n", Shown(path), p.line, Shown(p.message));
    }
}

// ---- read -----------------------------------------------------------------------------------

int Read(const std::string& path) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) return kUsage;
    engine::JsonValue result;
    // The reader logs each bad field, quoting it: on stderr as the log would, written out.
    engine::Log::SetStderr(false);
    engine::CapturingLog readerLog;
    const auto printLogged = [&readerLog] {
        for (const engine::LogLine& logged : readerLog.lines) {
            fmt::print(stderr, "[{}] {}\n", engine::LogLevelName(logged.level), Shown(logged.text));
        }
    };
    try {
        result["missions"] = CreateMap::GetMission(*text);
        result["map"] = CreateMap::GetMap(*text);
    } catch (const LevelFormatError& e) {
        printLogged();
        fmt::print(stderr, "{}:{}: {}\n", Shown(path), e.Line(), Shown(e.Problem()));
        return kRefused;
    }
    printLogged();
    fmt::print("{}\n", engine::DumpJson(result));
    return kClean;
}

// ---- check ----------------------------------------------------------------------------------

// What the build's import refuses in the file names of a set of levels, given in level order:
// names that do not read as NN-words.txt, and numbers that repeat or go back.
std::vector<std::pair<std::string, std::string>> FileNameProblems(
    const std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::string>> problems;
    std::optional<int> previousNumber;
    for (const std::string& path : paths) {
        const std::optional<LevelFileName> name = ParseLevelFileName(path);
        if (!name) {
            problems.emplace_back(path,
                                  "a level file is named NN-words.txt, such as "
                                  "01-first-steps.txt: the number orders the levels, the words "
                                  "name the level");
            continue;
        }
        if (previousNumber && name->number <= *previousNumber) {
            problems.emplace_back(
                path, fmt::format("level number {:02} after {:02}: levels are imported in the "
                                  "order of their file names, each number once",
                                  name->number, *previousNumber));
        }
        previousNumber = name->number;
    }
    return problems;
}

void PrintFileNameProblems(std::FILE* to,
                           const std::vector<std::pair<std::string, std::string>>& problems) {
    for (const auto& [path, message] : problems) {
        fmt::print(to, "{}: {}\n", Shown(path), Shown(message));
    }
}

// Everything import would refuse, so that a set that passes check builds. The files are taken
// in the order of their names, as the build imports them.
int Check(std::vector<std::string> paths) {
    // The reader's log lines come back as problems with their line; no second copy on stderr.
    engine::Log::SetStderr(false);
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::path(a).filename() < std::filesystem::path(b).filename();
    });
    const auto nameProblems = FileNameProblems(paths);
    PrintFileNameProblems(stdout, nameProblems);
    int code = nameProblems.empty() ? kClean : kRefused;
    for (const std::string& path : paths) {
        const std::optional<std::string> text = ReadText(path);
        if (!text) {
            code = kUsage;
            continue;
        }
        const std::vector<LevelTextProblem> problems = CheckLevelText(*text);
        PrintProblems(stdout, path, problems);
        if (!problems.empty() && code == kClean) code = kRefused;
    }
    return code;
}

// ---- show -----------------------------------------------------------------------------------

std::string LevelName(const std::string& path) {
    if (const std::optional<LevelFileName> name = ParseLevelFileName(path)) return name->levelName;
    return std::filesystem::path(path).stem().string();
}

std::string DescribeMission(const Mission& m) {
    return fmt::format("{} {}", MissonTypeName(m.type), m.number);
}

std::string DescribeMissions(const LevelInfo& level) {
    std::string text = DescribeMission(level.misson1);
    if (level.misson2.type != MissonType::None) text += " + " + DescribeMission(level.misson2);
    return text;
}

// A level the tool can play: clean under check, or nothing (its problems are printed).
std::optional<LevelInfo> PlayableLevel(const std::string& path, int& code) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) {
        code = std::max(code, kUsage);
        return std::nullopt;
    }
    const std::vector<LevelTextProblem> problems = CheckLevelText(*text);
    if (!problems.empty()) {
        PrintProblems(stderr, path, problems);
        code = std::max(code, kRefused);
        return std::nullopt;
    }
    return LevelFromText(LevelName(path), *text);
}

// What the reader makes of the level, even one that check refuses: seeing the board is how an
// author finds what is wrong with it. The problems follow on stderr.
int Show(const std::string& path) {
    engine::Log::SetStderr(false);
    const std::optional<std::string> text = ReadText(path);
    if (!text) return kUsage;
    LevelInfo level;
    try {
        level = LevelFromText(LevelName(path), *text);
    } catch (const LevelFormatError& e) {
        fmt::print(stderr, "{}:{}: {}\n", Shown(path), e.Line(), Shown(e.Problem()));
        return kRefused;
    }
    fmt::print("{}\nmissions: {}\n", Shown(level.levelName), DescribeMissions(level));
    fmt::print("   +{}+\n", std::string(kBoardWidth, '-'));
    for (std::size_t j = 0; j < level.rows.size(); ++j) {
        std::string cells;
        for (const BoxColor c : level.rows[j].cells) {
            cells += c == BoxColor::Space ? '.' : static_cast<char>('0' + static_cast<int>(c));
        }
        fmt::print("{:>2} |{}|\n", kBoardHeight - 1 - static_cast<int>(j), cells);
    }
    fmt::print("   +{}+\n    ", std::string(kBoardWidth, '-'));
    for (int x = 0; x < kBoardWidth; ++x) fmt::print("{}", x % 10);
    fmt::print(
        "\ncolours: 1 Blue1, 2 Blue2, 3 Green, 4 Orange, 5 Purple, 6 Red, 7 Yellow, 9 Grey\n");
    const std::vector<LevelTextProblem> problems = CheckLevelText(*text);
    PrintProblems(stderr, path, problems);
    return problems.empty() ? kClean : kRefused;
}

// ---- solve ----------------------------------------------------------------------------------

class ProgressBar {
public:
    explicit ProgressBar(int total) : total(total), shown(::isatty(::fileno(stdout)) != 0) {}

    void Update(const std::string& label, int done) {
        if (!shown) return;
        constexpr int kWidth = 30;
        const int filled = total > 0 ? done * kWidth / total : kWidth;
        fmt::print("\r{:<28.28} [{}{}] {}/{}", label, std::string(static_cast<size_t>(filled), '#'),
                   std::string(static_cast<size_t>(kWidth - filled), '.'), done, total);
        std::fflush(stdout);
    }
    void Clear() {
        if (!shown) return;
        fmt::print("\r\x1b[2K");
        std::fflush(stdout);
    }

private:
    int total;
    bool shown;
};

std::string Number(const std::optional<double>& value, const char* unit = "") {
    return value ? fmt::format("{:.0f}{}", *value, unit) : std::string("-");
}

int Solve(const std::vector<std::string>& paths, int games, uint64_t seed, double frameDt,
          bool markdown) {
    engine::Log::SetStderr(false);
    bot::GameOptions options;
    options.frameDt = frameDt;
    int code = kClean;
    if (markdown) {
        fmt::print("| # | level | missions | bot win rate | median pieces |\n");
        fmt::print("|---|---|---|---|---|\n");
    } else {
        fmt::print("{:<28} {:<26} {:>8} {:>7} {:>7}\n", "level", "missions", "win rate", "pieces",
                   "time");
    }
    for (const std::string& path : paths) {
        const std::optional<LevelInfo> level = PlayableLevel(path, code);
        if (!level) continue;
        const std::string label = Shown(std::filesystem::path(path).filename().string());
        ProgressBar bar(games);
        bar.Update(label, 0);
        const bot::LevelReport report = bot::SolveLevel(*level, games, seed, options,
                                                        [&](int done) { bar.Update(label, done); });
        bar.Clear();
        const std::string rate = fmt::format("{:.0f}%", 100 * report.WinRate());
        if (markdown) {
            const std::optional<LevelFileName> name = ParseLevelFileName(path);
            fmt::print("| {} | {} | {} | {} | {} |\n", name ? fmt::format("{}", name->number) : "",
                       Shown(level->levelName), DescribeMissions(*level), rate,
                       Number(report.MedianPieces()));
        } else {
            fmt::print("{:<28} {:<26} {:>8} {:>7} {:>7}\n", label, DescribeMissions(*level), rate,
                       Number(report.MedianPieces()), Number(report.MedianSeconds(), " s"));
        }
        std::fflush(stdout);
    }
    return code;
}

// ---- play -----------------------------------------------------------------------------------

int Play(const std::string& path, GameRunRequest request) {
    int code = kClean;
    const std::optional<LevelInfo> level = PlayableLevel(path, code);
    if (!level) return code;
    engine::Log::SetStderr(true);
    std::optional<ScratchDataDir> scratch;
    try {
        scratch.emplace();
    } catch (const std::runtime_error& e) {
        fmt::print(stderr, "stackfall-levels: {}\n", Shown(e.what()));
        return kUsage;
    }
    request.run.session.dataDir = scratch->Path();
    request.run.session.levels = std::vector<LevelInfo>{*level};
    request.run.session.startLevel = 1;
    return RunGame(request, "stackfall-levels");
}

// ---- import ---------------------------------------------------------------------------------

int Import(const std::string& out, const std::vector<std::string>& paths) {
    engine::Log::SetStderr(false);
    std::vector<LevelInfo> levels;
    int code = kClean;
    const auto nameProblems = FileNameProblems(paths);
    PrintFileNameProblems(stderr, nameProblems);
    if (!nameProblems.empty()) code = kRefused;
    for (const std::string& path : paths) {
        const std::optional<LevelFileName> name = ParseLevelFileName(path);
        if (!name) continue;
        const std::optional<std::string> text = ReadText(path);
        if (!text) {
            code = kUsage;
            continue;
        }
        const std::vector<LevelTextProblem> problems = CheckLevelText(*text);
        if (!problems.empty()) {
            PrintProblems(stderr, path, problems);
            code = std::max(code, kRefused);
            continue;
        }
        levels.push_back(LevelFromText(name->levelName, *text));
    }
    if (code != kClean) return code;
    try {
        WriteLevelAssets(out, levels);
    } catch (const LevelAssetError& e) {
        fmt::print(stderr, "stackfall-levels: {}\n", Shown(e.what()));
        return kUsage;
    }
    return kClean;
}

}  // namespace

// What can escape (a failure to set up the command line itself) ends the tool with its message.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    CLI::App app{"Reads, checks and imports the level texts of stackfall."};
    app.require_subcommand(1);
    app.set_version_flag("--version", [] { return command_line::VersionText("stackfall-levels"); });

    std::string readPath;
    CLI::App* read = app.add_subcommand("read", "Print what the reader makes of a level, as JSON");
    read->add_option("FILE", readPath, "Level text")->required();

    std::vector<std::string> checkPaths;
    CLI::App* check = app.add_subcommand("check", "Print every problem of the levels");
    check->add_option("FILE", checkPaths, "Level texts")->required();

    std::string showPath;
    CLI::App* show = app.add_subcommand("show", "Print the board as text, with its missions");
    show->add_option("FILE", showPath, "Level text")->required();

    std::vector<std::string> solvePaths;
    int games = 10;
    uint64_t seed = 1;
    double frameDt = 1.0 / 60.0;
    bool markdown = false;
    CLI::App* solve = app.add_subcommand("solve", "Let the bot play the levels and say how it did");
    solve->add_option("FILE", solvePaths, "Level texts")->required();
    solve->add_option("--games", games, "Games per level (seeds S, S+1, ...)")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    solve->add_option("--seed", seed, "Seed of the first game")
        ->check(command_line::Seed())
        ->capture_default_str();
    solve->add_option("--frame-dt", frameDt, "Time step of the simulated frames, in seconds")
        ->check(command_line::FiniteRange(0.001, 0.1, "seconds"));
    solve->add_flag("--markdown", markdown,
                    "Print a Markdown table: number, level, missions, win rate, pieces");

    std::string playPath;
    GameRunRequest playRequest;
    uint64_t playSeed = 0;
    CLI::App* play =
        app.add_subcommand("play", "Play a level in the game at once, on a scratch data folder");
    play->add_option("FILE", playPath, "Level text")->required();
    play->add_flag("--headless", playRequest.headless,
                   "Run without a window, at a fixed time step");
    CLI::Option* playSeedOption =
        play->add_option("--seed", playSeed, "Seed of the random pieces; default: a fresh one")
            ->check(command_line::Seed());
    play->add_option("--ads", playRequest.run.session.ads, "Ad network: simulated or none")
        ->check(CLI::IsMember({"simulated", "none"}));
    std::vector<CLI::Option*> playFiles;
    playFiles.push_back(
        play->add_option("--script", playRequest.scriptPath, "Timed inputs for a headless run"));
    play->add_option("--seconds", playRequest.run.seconds, "Length of a headless run")
        ->check(command_line::FiniteAtLeast(0, "seconds"));
    play->add_option("--frame-dt", playRequest.run.frameDt, "Time step of a headless run")
        ->check(command_line::FiniteRange(1e-4, 1.0, "seconds"));
    playFiles.push_back(play->add_option("--state-out", playRequest.run.stateOut,
                                         "Write a JSON snapshot of the game at the end"));
    playFiles.push_back(play->add_option("--screenshot", playRequest.screenshot,
                                         "Write the last frame of a headless run as a PNG"));
    play->add_flag("--fullscreen", playRequest.fullscreen, "Open the window full screen");

    std::string out;
    std::vector<std::string> importPaths;
    CLI::App* import = app.add_subcommand("import", "Write the level data the game loads");
    import->add_option("--out", out, "Level data to write (JSON)")->required();
    import->add_option("LEVEL", importPaths, "Level texts, in level order")->required();

    if (const int code = command_line::Parse(app, argc, argv, "stackfall-levels"); code >= 0)
        return code;

    if (*read) return Read(readPath);
    if (*check) return Check(checkPaths);
    if (*show) return Show(showPath);
    if (*solve) return Solve(solvePaths, games, seed, frameDt, markdown);
    if (*play) {
        if (const int code = command_line::RefuseEmptyFiles(playFiles, "stackfall-levels");
            code >= 0) {
            return code;
        }
        if (playSeedOption->count() > 0) playRequest.run.session.seed = playSeed;
        return Play(playPath, playRequest);
    }
    return Import(out, importPaths);
}
