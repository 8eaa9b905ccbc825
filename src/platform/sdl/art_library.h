#pragma once
// The painted pictures as textures of the SDL renderer.
//
// Implements: each picture the scene asks for, painted by src/art at the exact pixel size it is
// shown at and kept as textures; which rows of each come out opaque, so the software renderer
// can copy those instead of blending them; a plain magenta box, logged once, for a name it does
// not know.
// Leaves out: the painting itself (src/art).

#include <SDL.h>

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "art/paint.h"
#include "platform/sdl/handles.h"

namespace platform::sdl {

// A picture ready to draw.
struct Picture {
    // The whole picture; null for a fill, a blank picture, or one kept in strips.
    SDL_Texture* texture = nullptr;
    int width = 0;  // pixels
    int height = 0;
    bool fill = false;      // a flat colour given by the tint alone (the dim behind menus)
    bool blank = false;     // nothing to draw at all
    bool opaque = false;    // every pixel opaque
    art::Paint::Band band;  // opaque rows, for the split copy
    // For the software renderer, a picture with opaque rows and others is kept as three strips
    // instead, each row held once: the rows above the band and those below it (null when
    // there are none) are blended, the band is copied. Switching one texture between blending
    // and copying makes the software renderer rebuild (and allocate) its blit, so the band
    // blends only when the picture is drawn faded.
    SDL_Texture* above = nullptr;
    SDL_Texture* bandTexture = nullptr;
    SDL_Texture* below = nullptr;
    // Where the band's columns [middle.first, middle.end) are all the same (a panel's face),
    // the band texture holds the columns before them, a slice `slice` columns wide of them,
    // and the columns after: the slice is copied along the middle. 0: the band is whole.
    art::Paint::Band middle;
    int slice = 0;
};

class ArtLibrary {
public:
    // `splitBands`: keep a picture that is partly opaque as strips (the software renderer's
    // split copy).
    ArtLibrary(SDL_Renderer* renderer, bool splitBands = false);
    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    // The picture of `name` at that pixel size, painted the first time it is asked for.
    Picture Get(std::string_view name, int pixelWidth, int pixelHeight);
    // Paints one of the scene's pictures ahead of need.
    void Prepare(std::string_view name, int pixelWidth, int pixelHeight) {
        Get(name, pixelWidth, pixelHeight);
    }
    // Keeps it for PaintAhead instead.
    void PrepareLater(std::string_view name, int pixelWidth, int pixelHeight);
    // Paints kept pictures until `seconds` have passed; whether any are left.
    bool PaintAhead(double seconds);
    void SetUnit(float pixelsPerCanvasPixel);
    float Unit() const { return unit; }
    // Drops every texture (the pixel scale changed).
    void Clear();
    int TextureCount() const;

private:
    struct Variant {
        int width;
        int height;
        Picture picture;
        // What the picture's textures point into.
        TexturePtr texture;
        TexturePtr above;
        TexturePtr bandTexture;
        TexturePtr below;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Picture Make(std::string_view name, int w, int h, Variant& owner);

    SDL_Renderer* renderer;
    bool splitBands;
    float unit = 1;
    std::unordered_map<std::string, std::vector<Variant>, NameHash, std::equal_to<>> families;
    std::set<std::string, std::less<>> reportedUnknown;
    struct Later {
        std::string name;
        int width;
        int height;
    };
    std::vector<Later> later;
    size_t nextLater = 0;
};

// Straight-alpha ARGB pixels as a texture (blend mode left to the caller); rows [first, end)
// only when given.
TexturePtr MakeTexture(SDL_Renderer* renderer, const art::Paint& paint);
TexturePtr MakeTexture(SDL_Renderer* renderer, const art::Paint& paint, art::Paint::Band rows);
// The same pixels as a surface, for writing a PNG.
SurfacePtr MakeSurface(const art::Paint& paint);

}  // namespace platform::sdl
