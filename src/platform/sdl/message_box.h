#pragma once
// A message to the player before (or instead of) a window: the desktop's own message box, and
// stderr where there is none.
//
// Implements: stderr always; the system's message box; where SDL cannot show one (on X it draws
// with the server's core fonts, which many servers lack; on Wayland it needs a dialog program),
// a small window of the game's own with the message and an OK button, closed by OK, Return,
// Escape or the window's close button.
// Leaves out: more than one button, and any answer but "seen".

#include <string>

namespace platform::sdl {

void TellPlayer(const std::string& title, const std::string& message);

}  // namespace platform::sdl
