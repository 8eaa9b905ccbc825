#pragma once
// Which key and which controller button does what, in the window and the page: arrows move
// (down held for the fast fall), up or X rotates, C or Shift holds, Esc goes back or pauses,
// P pauses, Enter or Space presses, F11 toggles full screen; the d-pad, A, B, the shoulders and
// Start on a controller.

#include "platform/sdl/input.h"

platform::sdl::InputTable GameInputTable();
