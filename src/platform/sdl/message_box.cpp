#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdio>

namespace platform::sdl {

void TellPlayer(const std::string& title, const std::string& message) {
    fmt::print(stderr, "{}: {}\n", title, message);
    // Fails where no display can show it (the dummy driver, a headless machine); stderr has it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr);
}

}  // namespace platform::sdl
