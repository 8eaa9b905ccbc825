#pragma once
// Implements: the per-user folder for the game's data, as the platform defines it.
// Leaves out: creating it (the session does).

#include <filesystem>

namespace platform::sdl {

// Empty when the platform cannot tell.
std::filesystem::path PrefPath();

}  // namespace platform::sdl
