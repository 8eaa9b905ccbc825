/*
 * Asks SDL for the folder, copies the answer into a path and frees SDL's string.
 */
#include "platform/sdl/pref_path.h"

#include <SDL.h>

namespace platform::sdl {

std::filesystem::path PrefPath() {
    char* path = SDL_GetPrefPath("", "stackfall");
    if (!path) return {};
    std::filesystem::path result(path);
    SDL_free(path);
    return result;
}

}  // namespace platform::sdl
