#pragma once
// The level data the game loads: a JSON array of LevelInfo records, made at build time from
// the authored level texts.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "game/types/level_records.h"

ENGINE_JSON_RECORD(Mission, type, number)
ENGINE_JSON_RECORD(Row, cells)
ENGINE_JSON_RECORD(LevelInfo, levelName, rows, misson1, misson2)

// The level data cannot be read, or holds a level the game cannot lay out.
class LevelAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every level is checked: 19 rows of 11 cells, known colours and mission kinds.
std::vector<LevelInfo> LoadLevelAssets(const std::filesystem::path& path);

// Writes whole or not at all (the old data stays in place), through a symlink to its file;
// refuses a target that is not a regular file. Throws LevelAssetError saying why.
void WriteLevelAssets(const std::filesystem::path& path, const std::vector<LevelInfo>& levels);

// Board line k of the text fills rows[k - 2]; the values are taken as they are read.
// A text that cannot be read is a LevelFormatError.
LevelInfo LevelFromText(std::string_view name, std::string_view text);

// "07-triple-gap.txt" -> 7 and "Triple Gap"; nothing for a name without the number and dash.
struct LevelFileName {
    int number = 0;
    std::string levelName;
};
std::optional<LevelFileName> ParseLevelFileName(std::string_view fileName);
