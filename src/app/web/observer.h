#pragma once
// A part linked into the page that follows the game on screen: the browser tests' read-outs
// (tests/app/web). The shipped page links none.

namespace engine {
class Runtime;
}
namespace platform::sdl {
class SdlWindow;
}

namespace web_page {

// Told of each runtime and window the page shows, and of none (null) once the game is over.
using Observer = void (*)(engine::Runtime* runtime, platform::sdl::SdlWindow* window);

// Set by the part's own static initialiser, before main runs.
void SetObserver(Observer observer);

}  // namespace web_page
