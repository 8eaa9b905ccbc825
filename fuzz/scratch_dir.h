#pragma once
// A folder of this fuzzing process's own, gone when it exits.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

struct ScratchDir {
    ScratchDir() {
        std::string name = std::filesystem::temp_directory_path() / "stackfall-fuzz-XXXXXX";
        if (!mkdtemp(name.data())) __builtin_trap();
        path = name;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

inline const std::filesystem::path& Scratch() {
    static const ScratchDir dir;
    return dir.path;
}

}  // namespace fuzzing
