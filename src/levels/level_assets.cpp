/*
 * Moves levels between three forms: authored text, LevelInfo records and the JSON array on disk.
 * LevelFromText builds a record from a text through CreateMap, WriteLevelAssets saves a list of
 * records, and LoadLevelAssets reads such a list back. Board size, colours and mission kinds are
 * checked only on loading, so a record that has just been converted or written may still be
 * refused there. ParseLevelFileName works apart from these and derives a level's number and title
 * from its file name.
 */
#include "levels/level_assets.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/store/whole_file.h"
#include "levels/create_map.h"

namespace {

// The index counts from 0 but the message counts from 1, so index 6 is reported as "level 7".
std::string Describe(std::size_t index, const LevelInfo& level) {
    return fmt::format("level {} (\"{}\")", index + 1, level.levelName);
}

// The game places 19 rows of 11 cells and indexes its cell templates by colour, so anything
// else would fail only once the level is played.
void CheckPlayable(const std::filesystem::path& path, std::size_t index, const LevelInfo& level) {
    // Throws every time, so the first problem ends the check and the code after a call to it can
    // rely on the condition just tested.
    auto fail = [&](const std::string& problem) {
        throw LevelAssetError(
            fmt::format("{}: {}: {}", path.string(), Describe(index, level), problem));
    };
    if (level.rows.size() != static_cast<std::size_t>(kBoardHeight)) {
        fail(fmt::format("{} rows, a board has {}", level.rows.size(), kBoardHeight));
    }
    for (std::size_t r = 0; r < level.rows.size(); ++r) {
        const std::vector<BoxColor>& cells = level.rows[r].cells;
        if (cells.size() != static_cast<std::size_t>(kBoardWidth)) {
            fail(fmt::format("row {} has {} cells, a row has {}", r, cells.size(), kBoardWidth));
        }
        for (std::size_t x = 0; x < cells.size(); ++x) {
            // The cell is tested as an integer because an enum read from data can hold a number
            // that matches no enumerator.
            if (!IsBoxColor(static_cast<int32_t>(cells[x]))) {
                fail(fmt::format("row {} cell {} is {}, which names no colour", r, x,
                                 static_cast<int32_t>(cells[x])));
            }
        }
    }
    for (const auto& [mission, name] :
         {std::pair{&level.misson1, "misson1"}, std::pair{&level.misson2, "misson2"}}) {
        if (!IsMissonType(static_cast<int32_t>(mission->type))) {
            fail(fmt::format("{} kind {} names no mission", name,
                             static_cast<int32_t>(mission->type)));
        }
    }
}

}  // namespace

// Returns every level or throws; a partly read list never reaches the caller. All records are
// converted first and checked afterwards.
std::vector<LevelInfo> LoadLevelAssets(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw LevelAssetError(
            fmt::format("cannot open level data {}: {}", path.string(), std::strerror(errno)));
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file does not set bad() on the input, so it passes here and its empty text goes on
    // to the parser.
    if (in.bad()) throw LevelAssetError(fmt::format("cannot read level data {}", path.string()));

    std::vector<LevelInfo> levels;
    try {
        const engine::JsonValue value = engine::ParseJson(text.str());
        if (!value.is_array()) {
            throw LevelAssetError(
                fmt::format("{}: level data must be a JSON array of levels", path.string()));
        }
        engine::RequireWholeNumbers(value);  // a level holds integers and texts only
        levels.reserve(value.size());
        for (const engine::JsonValue& item : value) levels.push_back(item.get<LevelInfo>());
    } catch (const engine::JsonError& e) {
        throw LevelAssetError(fmt::format("{}: {}", path.string(), e.what()));
    } catch (const nlohmann::json::exception& e) {
        // A record is added only after it converts, so size() + 1 is the number of the one that
        // failed: with 4 levels stored, the message names level 5.
        throw LevelAssetError(
            fmt::format("{}: level {}: {}", path.string(), levels.size() + 1, e.what()));
    }
    for (std::size_t i = 0; i < levels.size(); ++i) CheckPlayable(path, i, levels[i]);
    return levels;
}

void WriteLevelAssets(const std::filesystem::path& path, const std::vector<LevelInfo>& levels) {
    // One level per line keeps a diff of the data readable.
    std::string text = "[\n";
    // JSON allows no comma after the last element, so the last level gets a bare line break. An
    // empty list gives just the two brackets.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        text += engine::ToJson(levels[i]);
        text += i + 1 < levels.size() ? ",\n" : "\n";
    }
    text += "]\n";

    try {
        // Level data is a file the build and the game read: a link is written through, a
        // device or a fifo is not a place for it.
        engine::WriteWholeFile(path, text, engine::OtherTargets::Refuse);
    } catch (const engine::FileWriteError& e) {
        throw LevelAssetError(
            fmt::format("cannot write level data {}: {}", path.string(), e.what()));
    }
}

LevelInfo LevelFromText(std::string_view name, std::string_view text) {
    const std::vector<int> missions = CreateMap::GetMission(text);
    const std::vector<std::vector<int>> map = CreateMap::GetMap(text);

    LevelInfo level;
    level.levelName = std::string(name);
    // GetMission returns kind, number, kind, number, so indexes 0 and 2 are the kinds. The casts
    // check nothing; an unknown kind stays in the record as it is.
    level.misson1 = {static_cast<MissonType>(missions[0]), missions[1]};
    level.misson2 = {static_cast<MissonType>(missions[2]), missions[3]};
    level.rows.reserve(map.size());
    for (const std::vector<int>& line : map) {
        Row& row = level.rows.emplace_back();
        row.cells.reserve(line.size());
        for (const int value : line) row.cells.push_back(static_cast<BoxColor>(value));
    }
    return level;
}

// The number must have exactly two digits, so it ranges from 0 to 99. Any directory part is
// dropped first.
std::optional<LevelFileName> ParseLevelFileName(std::string_view fileName) {
    if (const std::size_t slash = fileName.find_last_of('/'); slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    constexpr std::string_view kExtension = ".txt";
    // Two digits, a dash and the extension make 7 characters. This test must come before
    // fileName[0] to fileName[2] are read.
    if (fileName.size() < 3 + kExtension.size() || !fileName.ends_with(kExtension)) {
        return std::nullopt;
    }
    fileName.remove_suffix(kExtension.size());
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(fileName[0]) || !isDigit(fileName[1]) || fileName[2] != '-') return std::nullopt;

    LevelFileName result;
    result.number = (fileName[0] - '0') * 10 + (fileName[1] - '0');
    bool wordStart = true;
    for (const char c : fileName.substr(3)) {
        // std::isalnum and std::toupper are undefined for negative values, which a plain char can
        // hold for non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '-') {
            // Empty words ("a--b", a trailing dash) are a typo, not a name.
            if (wordStart) return std::nullopt;
            result.levelName += ' ';
            wordStart = true;
        } else if (std::isalnum(u)) {
            // Only the first character of a word is raised; the others keep their case, so "gAP"
            // becomes "GAP".
            result.levelName += wordStart ? static_cast<char>(std::toupper(u)) : c;
            wordStart = false;
        } else {
            return std::nullopt;
        }
    }
    // Still true when nothing follows the last dash. This catches "07-.txt", which passes the
    // length test, and "07-gap-.txt".
    if (wordStart) return std::nullopt;
    return result;
}
