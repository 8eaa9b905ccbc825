#include "platform/sdl/handles.h"

#include <SDL_image.h>

#include <stdexcept>

namespace platform::sdl {

namespace {
// SDL and SDL_ttf count their own starts; SDL_image does not, so it is counted here.
int g_imageUsers = 0;
}  // namespace

std::string SdlErrorText() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

SdlLibraries::SdlLibraries(bool video) {
    const Uint32 wanted = video ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(wanted) != 0) {
        throw std::runtime_error(
            std::string(video ? "cannot open the display: " : "cannot start SDL: ") +
            SdlErrorText());
    }
    flags = wanted;
    // Controllers are a nicety: a machine without them still plays.
    if (video && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        flags |= SDL_INIT_GAMECONTROLLER;
        controllers = true;
    }
    if (TTF_Init() != 0) {
        SDL_QuitSubSystem(flags);
        throw std::runtime_error("cannot start SDL_ttf: " + SdlErrorText());
    }
    if (g_imageUsers++ == 0) IMG_Init(IMG_INIT_PNG);
}

SdlLibraries::~SdlLibraries() {
    if (--g_imageUsers == 0) IMG_Quit();
    TTF_Quit();
    SDL_QuitSubSystem(flags);
}

}  // namespace platform::sdl
