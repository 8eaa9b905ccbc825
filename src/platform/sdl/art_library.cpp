/*
 * Paints named pictures in memory, uploads them as SDL textures and caches them by name and size.
 * Get is the way in: it returns a cached picture or has Make paint one. PrepareLater lists
 * pictures to come, and PaintAhead sends them through Get in small time slices, so that a later
 * Get finds them ready. Each cached Variant owns its textures while the Picture handed out holds
 * plain pointers to them, so pictures obtained before Clear or a changed SetUnit must not be used
 * afterwards.
 */
#include "platform/sdl/art_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "art/painters.h"
#include "engine/log.h"

namespace platform::sdl {

using art::Paint;
using art::Point;
using engine::Color;

TexturePtr MakeTexture(SDL_Renderer* renderer, const Paint& paint) {
    return MakeTexture(renderer, paint, {0, paint.Height()});
}

// The band is half-open: rows 10 to 30 of a picture 100 wide start at pixel 1000 and make a
// texture 20 high. The result is null if SDL cannot create the texture.
TexturePtr MakeTexture(SDL_Renderer* renderer, const Paint& paint, Paint::Band rows) {
    TexturePtr texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, paint.Width(),
                                         rows.end - rows.first));
    if (!texture) return texture;
    SDL_UpdateTexture(texture.get(), nullptr,
                      paint.Pixels().data() + static_cast<ptrdiff_t>(rows.first) * paint.Width(),
                      paint.Width() * 4);
    return texture;
}

namespace {

// A band's slice of the columns that are all the same: narrow enough to hold little, wide
// enough that copying it along a panel's face takes few copies.
constexpr int kSlice = 32;

// Rows `rows` of the picture with its columns `middle` cut to their first `slice`.
TexturePtr MakeSlicedTexture(SDL_Renderer* renderer, const Paint& paint, Paint::Band rows,
                             Paint::Band middle, int slice) {
    const int w = paint.Width();
    // The left edge, one slice and the right edge remain. With w = 300, a middle of 20 to 280 and
    // a slice of 32, that is 20 + 32 + 20 = 72 columns.
    const int kept = middle.first + slice + (w - middle.end);
    TexturePtr texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, kept, rows.end - rows.first));
    if (!texture) return texture;
    const uint32_t* first = paint.Pixels().data() + static_cast<ptrdiff_t>(rows.first) * w;
    // Copies `count` columns over the band's full height. The pitch stays that of the whole
    // picture, so each row starts one full source row further on. An edge of zero width is
    // skipped.
    auto put = [&](int to, int from, int count) {
        if (count <= 0) return;
        const SDL_Rect rect{to, 0, count, rows.end - rows.first};
        SDL_UpdateTexture(texture.get(), &rect, first + from, w * 4);
    };
    put(0, 0, middle.first);
    put(middle.first, middle.first, slice);
    put(middle.first + slice, middle.end, w - middle.end);
    return texture;
}

}  // namespace

SurfacePtr MakeSurface(const Paint& paint) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, paint.Width(), paint.Height(), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return surface;
    SDL_LockSurface(surface.get());
    // Copied row by row because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < paint.Height(); ++y) {
        std::copy_n(paint.Pixels().data() + static_cast<ptrdiff_t>(y) * paint.Width(),
                    paint.Width(),
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * surface->pitch));
    }
    SDL_UnlockSurface(surface.get());
    return surface;
}

ArtLibrary::ArtLibrary(SDL_Renderer* r, bool split) : renderer(r), splitBands(split) {
    families.reserve(64);
}

// Pictures are painted for one unit, so a change makes the whole cache stale. Clear also empties
// the PrepareLater list, so set the unit before filling it.
void ArtLibrary::SetUnit(float u) {
    if (u == unit) return;
    unit = u;
    Clear();
}

void ArtLibrary::Clear() {
    families.clear();
    later.clear();
    nextLater = 0;
}

void ArtLibrary::PrepareLater(std::string_view name, int w, int h) {
    later.push_back({std::string(name), w, h});
}

// Returns true while pictures remain. Time is checked only between pictures, so the last one
// started may overrun the budget; a budget of zero paints nothing.
bool ArtLibrary::PaintAhead(double seconds) {
    if (nextLater == later.size()) return false;
    const Uint64 start = SDL_GetPerformanceCounter();
    const auto budget =
        static_cast<Uint64>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
    while (nextLater < later.size() && SDL_GetPerformanceCounter() - start < budget) {
        const Later& next = later[nextLater++];
        Get(next.name, next.width, next.height);
    }
    if (nextLater < later.size()) return true;
    // Painted entries stay in the list until the end, because nextLater is an index into it. More
    // can be added between calls without disturbing that position.
    later = {};
    nextLater = 0;
    return false;
}

int ArtLibrary::TextureCount() const {
    int n = 0;
    for (const auto& [name, variants] : families) n += static_cast<int>(variants.size());
    return n;
}

Picture ArtLibrary::Get(std::string_view name, int w, int h) {
    // Clamped before the lookup, so sizes 0 x 0 and 1 x 1 share one entry.
    w = std::max(1, w);
    h = std::max(1, h);
    auto it = families.find(name);
    if (it == families.end())
        it = families.emplace(std::string(name), std::vector<Variant>{}).first;
    for (const Variant& v : it->second) {
        if (v.width == w && v.height == h) return v.picture;
    }
    Variant variant{w, h, {}, {}, {}, {}, {}};
    variant.picture = Make(name, w, h, variant);
    // The result is stored even if Make got no texture, so that size is not tried again until
    // Clear. Moving the variant does not move the SDL textures, so the pointers in its picture
    // stay valid.
    it->second.push_back(std::move(variant));
    return it->second.back().picture;
}

// Puts the textures into `owner` and returns a picture pointing at them. Fill art and blank
// pictures return early with only their flag set and need no texture.
Picture ArtLibrary::Make(std::string_view name, int w, int h, Variant& owner) {
    Picture picture;
    if (art::IsFillArt(name)) {
        picture.fill = true;
        return picture;
    }
    std::optional<Paint> paint = art::PaintArt(name, w, h, unit);
    if (!paint) {
        // insert reports success only the first time, so an unknown name is logged once however
        // many sizes are asked for. Clear does not reset this.
        if (reportedUnknown.insert(std::string(name)).second) {
            engine::Log::Warning(
                fmt::format("art: no picture is named '{}'; drawn as a magenta box", name));
        }
        paint.emplace(w, h);
        paint->Fill([](Point) { return -1.0f; }, Color{255, 0, 255, 255});
    }
    if (paint->IsBlank()) {
        picture.blank = true;
        return picture;
    }
    const Paint::Band band = paint->OpaqueRows();
    const bool opaque = band.first == 0 && band.end == h;
    // Splitting lets the opaque rows be drawn without blending. With h = 100 and a band of 10 to
    // 90, rows 0 to 10 and 90 to 100 are blended and the 80 between are plainly copied.
    if (splitBands && !opaque && band.end > band.first) {
        auto strip = [&](TexturePtr& to, int first, int end, SDL_BlendMode mode) {
            if (end > first) {
                to = MakeTexture(renderer, *paint, {first, end});
                if (to) SDL_SetTextureBlendMode(to.get(), mode);
            }
            return to.get();
        };
        picture.above = strip(owner.above, 0, band.first, SDL_BLENDMODE_BLEND);
        const Paint::Band middle = paint->SameColumns(band);
        // Below 64 equal columns, the band is uploaded at full width instead. From 64 on, one
        // slice stands for the whole run, and `middle` and `slice` tell the drawing code which
        // columns were cut.
        if (middle.end - middle.first >= 2 * kSlice) {
            owner.bandTexture = MakeSlicedTexture(renderer, *paint, band, middle, kSlice);
            if (owner.bandTexture)
                SDL_SetTextureBlendMode(owner.bandTexture.get(), SDL_BLENDMODE_NONE);
            picture.bandTexture = owner.bandTexture.get();
            picture.middle = middle;
            picture.slice = kSlice;
        } else {
            picture.bandTexture =
                strip(owner.bandTexture, band.first, band.end, SDL_BLENDMODE_NONE);
        }
        picture.below = strip(owner.below, band.end, h, SDL_BLENDMODE_BLEND);
        // A null strip is a failure only if it should have had rows: a band starting at row 0 has
        // nothing above it. After a failure an empty picture is returned, never one with a part
        // missing.
        if (!picture.bandTexture || (band.first > 0 && !picture.above) ||
            (band.end < h && !picture.below)) {
            return {};
        }
    } else {
        owner.texture = MakeTexture(renderer, *paint);
        if (!owner.texture) return picture;
        picture.texture = owner.texture.get();
        SDL_SetTextureBlendMode(picture.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    picture.width = w;
    picture.height = h;
    picture.band = band;
    picture.opaque = opaque;
    return picture;
}

}  // namespace platform::sdl
