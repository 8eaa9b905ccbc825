#pragma once
// A message to the player before (or instead of) a window: the desktop's own message box, and
// stderr where there is none.

#include <string>

namespace platform::sdl {

void TellPlayer(const std::string& title, const std::string& message);

}  // namespace platform::sdl
