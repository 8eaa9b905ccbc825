// The level importer on any bytes: a level text becomes a LevelInfo or a LevelFormatError; a
// level data file loads as playable levels, which write back to the same levels, or fails with
// a LevelAssetError.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "levels/create_map.h"
#include "levels/level_assets.h"
#include "scratch_dir.h"

namespace {

using fuzzing::Scratch;

std::string Dump(const std::vector<LevelInfo>& levels) {
    std::string all;
    for (const LevelInfo& level : levels) all += engine::ToJson(level) + "\n";
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const LevelInfo level = LevelFromText("fuzzed", bytes);
        for (const Row& row : level.rows) {
            for (const BoxColor cell : row.cells) {
                const auto value = static_cast<int32_t>(cell);
                if (value < 0 || value > 9) __builtin_trap();
            }
        }
    } catch (const LevelFormatError&) {
    }

    const std::filesystem::path file = Scratch() / "levels.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<LevelInfo> levels;
    try {
        levels = LoadLevelAssets(file);
    } catch (const LevelAssetError&) {
        return 0;
    }
    for (const LevelInfo& level : levels) {
        if (level.rows.size() != static_cast<size_t>(kBoardHeight)) __builtin_trap();
        for (const Row& row : level.rows) {
            if (row.cells.size() != static_cast<size_t>(kBoardWidth)) __builtin_trap();
        }
    }
    WriteLevelAssets(file, levels);
    if (Dump(LoadLevelAssets(file)) != Dump(levels)) __builtin_trap();
    return 0;
}
