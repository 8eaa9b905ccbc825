#pragma once
// Draws the scene with an SDL renderer: the window's, or a software one on a surface.
//
// Implements: the portrait canvas letterboxed into whatever the output is (black bars, nothing
// drawn outside); world sprites through the camera, then canvas widgets, each tinted by its
// colour; pictures painted at the output's pixel density so full HD stays sharp; on the
// software renderer, opaque rows copied rather than blended, and the scene beneath an open menu
// kept as one texture while it stands still (a paused game under its dim); the keyboard and
// controller focus as a ring around its button, once keys or a controller are in use.
// Leaves out: presenting (the window does that) and any effect the scene does not ask for.

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/runtime.h"
#include "engine/scene_view.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/handles.h"
#include "platform/sdl/text.h"

namespace platform::sdl {

// What is drawn and what a pointer hits are the engine's, shared with the headless backend.
using engine::Rect;
using engine::SceneView;
using engine::ViewItem;

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const std::string& fontFamily);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the scene as it is now into the renderer's output; does not present.
    void Draw(engine::Runtime& runtime);
    // Draws only when the picture would differ from the last one drawn (something moved,
    // changed colour or text, or the output changed size); returns whether it drew.
    bool DrawIfChanged(engine::Runtime& runtime);
    // Whether the scene's pictures that are not on screen are painted in still frames after
    // the first one shows instead of all before it.
    void SetPaintAhead(bool later) { paintAhead = later; }
    // Whether a changed frame may draw only the part of the picture that differs from the last
    // one drawn, over what the output still shows (a canvas that keeps its picture).
    void SetPartialRedraw(bool on) { partialRedraw = on; }
    // Changed frames drawn in part, and in full.
    int64_t PartialFrames() const { return partialFrames; }
    int64_t FullFrames() const { return fullFrames; }

    const SceneView& View() const { return view; }
    ArtLibrary& Art() { return art; }
    TextCache& Texts() { return texts; }
    Fonts& GetFonts() { return fonts; }
    // Output pixels per logical pixel.
    float Unit() const { return unit; }
    bool Software() const { return software; }
    // Frames whose menu background came from the kept texture, and times it was redrawn.
    int64_t LayerReuses() const { return layerReuses; }
    int64_t LayerBuilds() const { return layerBuilds; }

private:
    void Prepare(engine::Runtime& runtime);
    // Lays the scene out for the output as it is now; returns the whole picture's hash.
    uint64_t Layout(engine::Runtime& runtime);
    void Render(bool mayBePartial);
    // What each drawn thing looks like and where it covers, for the next frame to compare.
    struct Drawn {
        uint64_t hash;
        Rect bounds;
    };
    void CollectDrawn(std::vector<Drawn>& out);
    uint64_t ItemHash(const ViewItem& item) const;
    // The part of the picture that differs from the last frame, in whole canvas pixels; false
    // when it had better be drawn whole.
    bool FindChange(SDL_Rect& out);
    void DrawRange(int first, int end);
    void DrawItem(const ViewItem& item);
    void DrawFocusRing();
    void DrawPicture(const Picture& picture, const SDL_FRect& dst, engine::Color tint);
    void SetClip(int clip);
    // The software renderer truncates each edge of a float rectangle to a whole pixel: a hair
    // over the pixel keeps an edge computed a float's error short of it from falling one short
    // (a seam, or a picture stretched by a pixel at a screen size that does not divide evenly).
    float Hair() const { return software ? 1.0f / 64 : 0.0f; }
    uint64_t HashRange(int first, int end) const;
    bool DrawLayer(int end, uint64_t hash);

    SDL_Renderer* renderer;
    bool software = false;
    Fonts fonts;
    ArtLibrary art;
    TextCache texts;
    SceneView view;
    float unit = 0;
    bool prepared = false;
    bool paintAhead = false;
    bool partialRedraw = false;
    // This frame draws only inside `changed`; a clip that misses it draws nothing.
    bool partialNow = false;
    SDL_Rect changed{};
    bool clipMissed = false;
    std::vector<Drawn> drawnItems;
    std::vector<Drawn> nowItems;
    bool drawnItemsValid = false;
    int drawnW = 0;
    int drawnH = 0;
    int64_t partialFrames = 0;
    int64_t fullFrames = 0;
    int currentClip = -1;
    uint64_t frame = 0;

    TexturePtr layer;
    int layerWidth = 0;
    int layerHeight = 0;
    bool layerValid = false;
    uint64_t layerHash = 0;
    uint64_t lastHash = 0;
    uint64_t drawnHash = 0;
    // Where the focus ring goes this frame, as the layout found it.
    bool ringShown = false;
    Rect ringRect;
    int ringClip = -1;
    bool drawn = false;
    int64_t layerReuses = 0;
    int64_t layerBuilds = 0;
};

}  // namespace platform::sdl
