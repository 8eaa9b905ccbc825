#pragma once
// Text through SDL_ttf, with the font the platform finds.
//
// Implements: the font file of a family (DejaVu Sans unless another is asked for) and its bold
// face, looked up through fontconfig on the desktop and shipped beside the page in a browser;
// fonts opened per pixel size; each Text component's picture kept as a texture and painted
// again only when its text (its revision) or its look changes; text wider than its box
// shrinks to fit; a wrapping text broken at spaces to the box's width, and shrunk to its
// height; a soft shadow under large bold titles.
// Leaves out: rich text, and breaking inside a word (a word wider than the box shrinks).

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/widgets.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/handles.h"

namespace platform::sdl {

// The font file of `family` (bold face when asked), or empty when there is none.
// Defined per platform: font_files.cpp here, and the browser's in platform/web.
std::string FindFontFile(const std::string& family, bool bold);

class Fonts {
public:
    explicit Fonts(const std::string& family = "DejaVu Sans");
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool Available() const { return !regularPath.empty(); }
    const std::string& RegularPath() const { return regularPath; }
    // The font at that pixel size, opened on first use; null without a font file.
    TTF_Font* Get(int pixelSize, bool bold);

private:
    std::string regularPath;
    std::string boldPath;
    std::unordered_map<int, FontPtr> open;  // key: size * 2 + bold
};

// How a text is set in its box at `unit` output pixels per canvas pixel.
struct TextSetting {
    std::string lines;  // the text as drawn, broken where it wraps
    int pixels = 0;     // the font's pixel size; 0 when there is no font
    int width = 0;      // its widest line, in pixels
    int height = 0;     // its lines, in pixels
};
TextSetting SetInBox(Fonts& fonts, const engine::Text& text, float unit);

struct TextPicture {
    SDL_Texture* texture = nullptr;  // null: nothing to draw
    int width = 0;                   // pixels
    int height = 0;
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, Fonts& fonts);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The picture of `text` at `unit` output pixels per canvas pixel.
    TextPicture Get(const engine::Text& text, float unit, uint64_t frame);
    // Forgets the pictures of texts not drawn for a while (pooled objects come and go).
    void Sweep(uint64_t frame);
    void Clear();
    int64_t RenderCount() const { return renders; }
    int Size() const { return static_cast<int>(entries.size()); }

private:
    struct Entry {
        uint32_t revision = 0;
        std::string text;
        int fontSize = 0;
        bool bold = false;
        engine::Color color{};
        float boxWidth = 0;
        float boxHeight = 0;
        bool wrap = false;
        float unit = 0;
        TexturePtr texture;
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
    };
    bool Matches(const Entry& e, const engine::Text& t, float unit) const;
    void Render(Entry& e, const engine::Text& t, float unit);

    SDL_Renderer* renderer;
    Fonts& fonts;
    std::unordered_map<const engine::Text*, Entry> entries;
    int64_t renders = 0;
    bool reportedNoFont = false;
};

}  // namespace platform::sdl
