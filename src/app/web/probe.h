#pragma once
// What the browser tests may read off the page: where a control is on screen, and the game's
// state as --state-out writes it. Read only: the tests play by touch, never through this.

#include "engine/runtime.h"
#include "platform/sdl/window.h"

namespace web_probe {

// The runtime and window the page's read-outs look at; null until the game has started.
void Attach(engine::Runtime* runtime, platform::sdl::SdlWindow* window);

}  // namespace web_probe
