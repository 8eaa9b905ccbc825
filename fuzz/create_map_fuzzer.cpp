// The level text reader on any text: a LevelFormatError or lists that keep the reader's word.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "levels/create_map.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);  // every bad board field is a log line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 0;
    try {
        lines = CreateMap::LoadFile(text).size();
    } catch (const LevelFormatError&) {
        return 0;
    }
    try {
        if (CreateMap::GetMission(text).size() != 4) __builtin_trap();
    } catch (const LevelFormatError&) {
    }
    try {
        const auto map = CreateMap::GetMap(text);
        // One row per board line, and a cell is one digit.
        if (map.size() + 2 != lines) __builtin_trap();
        for (const auto& row : map) {
            for (const int cell : row) {
                if (cell < 0 || cell > 9) __builtin_trap();
            }
        }
    } catch (const LevelFormatError&) {
    }
    return 0;
}
