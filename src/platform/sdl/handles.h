#pragma once
// Owning handles for SDL, SDL_ttf and SDL_mixer objects, and the library start-up guard.
//
// Implements: unique_ptr deleters for every handle the backend keeps; a guard that starts
// SDL's events (and video and controllers for a window), SDL_ttf and SDL_image, and stops its
// share when it goes. Leaves out: audio start-up (the mixer output owns it, since it may fail on
// its own).

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace platform::sdl {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

template <class T>
using Owned = std::unique_ptr<T, SdlDeleter>;

using WindowPtr = Owned<SDL_Window>;
using RendererPtr = Owned<SDL_Renderer>;
using TexturePtr = Owned<SDL_Texture>;
using SurfacePtr = Owned<SDL_Surface>;
using FontPtr = Owned<TTF_Font>;
using ChunkPtr = Owned<Mix_Chunk>;
using ControllerPtr = Owned<SDL_GameController>;

// SDL's event queue, fonts and PNG writing; with `video`, also the display and game
// controllers (the offscreen and dummy video drivers need no display). Each holder starts
// and stops its own share, so windows, offscreen screens and tests can each hold one.
class SdlLibraries {
public:
    // Throws std::runtime_error with SDL's reason when a library cannot start.
    explicit SdlLibraries(bool video);
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;
    bool HasControllers() const { return controllers; }

private:
    Uint32 flags = 0;
    bool controllers = false;
};

std::string SdlErrorText();

}  // namespace platform::sdl
