// A browser has no font lookup of its own: the page ships the game's face beside its data.

#include "platform/sdl/text.h"

namespace platform::sdl {

std::string FindFontFile(const std::string&, bool bold) {
    return bold ? "/assets/fonts/DejaVuSans-Bold.ttf" : "/assets/fonts/DejaVuSans.ttf";
}

}  // namespace platform::sdl
