// stackfall-levels: reads, checks and imports the authored level texts.
//
//   read FILE                     what the reader makes of one level, as JSON
//   check FILE...                 every problem as FILE:LINE: message
//   import --out DATA LEVEL...    the level data the game loads (refuses what check refuses)
//
// Exit codes: 0 clean, 1 a level is refused, 2 bad usage or a file that cannot be read or
// written.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "levels/create_map.h"
#include "levels/level_assets.h"
#include "levels/level_check.h"

namespace {

constexpr int kClean = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

std::optional<std::string> ReadText(const std::string& path) {
    // Binary: the reader sees the CRs too.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (!in.bad()) return text.str();
    }
    fmt::print(stderr, "stackfall-levels: cannot read {}: {}\n", path, std::strerror(errno));
    return std::nullopt;
}

void PrintProblems(std::FILE* to, const std::string& path,
                   const std::vector<LevelTextProblem>& problems) {
    for (const LevelTextProblem& p : problems)
        fmt::print(to, "{}:{}: {}\n", path, p.line, p.message);
}

// ---- read -----------------------------------------------------------------------------------

int Read(const std::string& path) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) return kUsage;
    engine::JsonValue result;
    try {
        result["missions"] = CreateMap::GetMission(*text);
        result["map"] = CreateMap::GetMap(*text);  // bad fields are logged on stderr
    } catch (const LevelFormatError& e) {
        fmt::print(stderr, "{}:{}: {}\n", path, e.Line(), e.Problem());
        return kRefused;
    }
    fmt::print("{}\n", engine::DumpJson(result));
    return kClean;
}

// ---- check ----------------------------------------------------------------------------------

int Check(const std::vector<std::string>& paths) {
    // The reader's log lines come back as problems with their line; no second copy on stderr.
    engine::Log::SetStderr(false);
    int code = kClean;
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

// ---- import ---------------------------------------------------------------------------------

int Import(const std::string& out, const std::vector<std::string>& paths) {
    engine::Log::SetStderr(false);
    std::vector<LevelInfo> levels;
    int code = kClean;
    std::optional<int> previousNumber;
    for (const std::string& path : paths) {
        const std::optional<LevelFileName> name = ParseLevelFileName(path);
        if (!name) {
            fmt::print(stderr,
                       "{}: a level file is named NN-words.txt, such as 01-first-steps.txt: the "
                       "number orders the levels, the words name the level\n",
                       path);
            code = std::max(code, kRefused);
            continue;
        }
        if (previousNumber && name->number <= *previousNumber) {
            fmt::print(stderr,
                       "{}: level number {:02} after {:02}: levels are imported in the order of "
                       "their file names, each number once\n",
                       path, name->number, *previousNumber);
            code = std::max(code, kRefused);
        }
        previousNumber = name->number;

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
        fmt::print(stderr, "stackfall-levels: {}\n", e.what());
        return kUsage;
    }
    return kClean;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads, checks and imports the level texts of stackfall."};
    app.require_subcommand(1);

    std::string readPath;
    CLI::App* read = app.add_subcommand("read", "Print what the reader makes of a level, as JSON");
    read->add_option("FILE", readPath, "Level text")->required();

    std::vector<std::string> checkPaths;
    CLI::App* check = app.add_subcommand("check", "Print every problem of the levels");
    check->add_option("FILE", checkPaths, "Level texts")->required();

    std::string out;
    std::vector<std::string> importPaths;
    CLI::App* import = app.add_subcommand("import", "Write the level data the game loads");
    import->add_option("--out", out, "Level data to write (JSON)")->required();
    import->add_option("LEVEL", importPaths, "Level texts, in level order")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kClean : kUsage;
    }

    if (*read) return Read(readPath);
    if (*check) return Check(checkPaths);
    return Import(out, importPaths);
}
