/*
 * Turns text components into textures and keeps them between frames. `TextCache::Get` compares a
 * component with the values stored at its last painting and calls `Render` only when they differ.
 * `Render` tries a single line at its own size first; other texts, and lines that spill, go
 * through `SetInBox`, which breaks them and looks for a smaller size. All of them share the fonts
 * that `Fonts` keeps open. `Get` and `Sweep` must be given the same frame counter, since the age
 * of a picture is the difference between the two.
 */
#include "platform/sdl/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "art/paint.h"
#include "engine/log.h"

namespace platform::sdl {

namespace {

constexpr uint64_t kUnusedTextFrames = 3600;

// The shadow code reads pixels as 32-bit values with alpha on top, and updating a texture in place
// needs matching formats. Null passes through, and a failed conversion also gives null.
SurfacePtr AsArgb(SurfacePtr s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

SurfacePtr RenderLine(TTF_Font* font, const std::string& text, engine::Color color,
                      engine::TextAlign align) {
    const SDL_Color c{color.r, color.g, color.b, color.a};
    if (text.find('\n') == std::string::npos) {
        return AsArgb(SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), c)));
    }
    // Alignment is a setting of the font, which other texts share, so it is set again before each
    // multi-line rendering.
    TTF_SetFontWrappedAlign(font, align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap width of 0 breaks at newlines only, so the lines chosen by Wrapped are kept as they
    // are.
    return AsArgb(SurfacePtr(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, 0)));
}

Uint32 TextureFormat(SDL_Texture* texture) {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    return format;
}

int LineWidth(TTF_Font* font, const std::string& line) {
    int w = 0;
    int h = 0;
    // A line that cannot be measured counts as 0 wide, and so as fitting.
    return TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 ? w : 0;
}

// Calls `each` with every line of `text`, the newlines left out.
template <typename Each>
void ForEachLine(const std::string& text, Each each) {
    // The `<=` lets an empty text yield one empty line, and "a\n" yield "a" and then an empty
    // line. LinesHeight counts in the same way.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// The font's pixel size for the text before it is fitted to its box.
int OwnPixels(const engine::Text& text, float unit) {
    // At least 4 pixels: a font size of 10 at unit 0.25 rounds to 3 and is raised to 4.
    return std::max(4, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * unit)));
}

int WidestLine(TTF_Font* font, const std::string& text) {
    int widest = 0;
    ForEachLine(text,
                [&](const std::string& line) { widest = std::max(widest, LineWidth(font, line)); });
    return widest;
}

int LinesHeight(TTF_Font* font, const std::string& text) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    return static_cast<int>(lines) * TTF_FontLineSkip(font);
}

// Each line broken before the word that would take it past `box` pixels; a word wider than
// the box keeps a line of its own.
std::string Wrapped(TTF_Font* font, const std::string& text, float box) {
    // Newlines already in the text stay, and an empty paragraph stays as an empty line. Runs of
    // spaces shrink to one, and spaces at either end of a paragraph disappear.
    std::string out;
    bool first = true;
    ForEachLine(text, [&](const std::string& paragraph) {
        if (!first) out += '\n';
        first = false;
        std::string line;
        for (size_t start = 0; start < paragraph.size();) {
            const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            const std::string word = paragraph.substr(start, end - start);
            start = end + 1;
            if (word.empty()) continue;
            std::string longer = line;
            if (!longer.empty()) longer += ' ';
            longer += word;
            // With a box of 100, "one two" at 80 and "one two six" at 120, the line "one two" is
            // written out and "six" starts the next. A first word is taken at any width, so no
            // empty line comes before it.
            if (!line.empty() && static_cast<float>(LineWidth(font, longer)) > box) {
                out += line;
                out += '\n';
                line = word;
            } else {
                line = std::move(longer);
            }
        }
        out += line;
    });
    return out;
}

}  // namespace

// `pixels` is set only at the end, so every early return leaves it 0, for an empty text as well as
// for a missing font.
TextSetting SetInBox(Fonts& fonts, const engine::Text& text, float unit) {
    TextSetting set;
    set.lines = text.GetText();
    if (set.lines.empty()) return set;
    int pixels = OwnPixels(text, unit);
    TTF_Font* font = fonts.Get(pixels, text.bold);
    if (!font) return set;
    const float boxWidth = text.size.x * unit;
    const float boxHeight = text.size.y * unit;
    // Breaks are chosen once, at the text's own size. Shrinking later keeps them and does not join
    // lines again.
    if (text.wrap && boxWidth > 0) set.lines = Wrapped(font, set.lines, boxWidth);
    // A text wider than its box (its widest line) is set smaller rather than spilling over its
    // neighbours; a wrapping one keeps within the box's height as well. Each measure shapes the
    // text anew, so the widest line is measured once per size.
    int widest = WidestLine(font, set.lines);
    // Uses the captured `widest`, so that value must belong to the font passed in. Height counts
    // only for wrapping texts.
    auto spills = [&](TTF_Font* f) {
        if (boxWidth > 0 && static_cast<float>(widest) > boxWidth) return true;
        return text.wrap && boxHeight > 0 &&
               static_cast<float>(LinesHeight(f, set.lines)) > boxHeight;
    };
    if (spills(font)) {
        // The tighter of the two ratios wins. At 24 pixels, a widest line of 200 in a box of 150
        // gives 0.75, and a height of 60 in a box of 50 gives about 0.83, so the first try is 18
        // pixels.
        float scale = 1;
        if (boxWidth > 0) scale = std::min(scale, boxWidth / static_cast<float>(widest));
        if (text.wrap && boxHeight > 0) {
            scale = std::min(scale, boxHeight / static_cast<float>(LinesHeight(font, set.lines)));
        }
        pixels = std::max(4, static_cast<int>(static_cast<float>(pixels) * scale));
        // Font and width change together, or `spills` would judge the new size by the old measure.
        auto resize = [&](int size) {
            font = fonts.Get(size, text.bold);
            widest = font ? WidestLine(font, set.lines) : 0;
        };
        resize(pixels);
        // Glyphs do not scale exactly with the size: step down until the text is inside.
        while (font && pixels > 4 && spills(font)) resize(--pixels);
        if (!font) return set;
    }
    set.pixels = pixels;
    set.width = widest;
    set.height = LinesHeight(font, set.lines);
    return set;
}

Fonts::Fonts(const std::string& family)
    : regularPath(FindFontFile(family, false)), boldPath(FindFontFile(family, true)) {
    // Without a bold file, bold text is drawn in the regular face.
    if (boldPath.empty()) boldPath = regularPath;
}

// The returned font belongs to `open`, which never drops an entry, so it is valid as long as this
// object; callers must not close it.
TTF_Font* Fonts::Get(int pixelSize, bool bold) {
    if (!Available()) return nullptr;
    // Clamped before the key is made, so requests for 600 and 512 share one font.
    pixelSize = std::clamp(pixelSize, 4, 512);
    // The lowest bit holds the face: 17 pixels gives 34 for regular and 35 for bold.
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto it = open.find(key); it != open.end()) return it->second.get();
    FontPtr font(TTF_OpenFont((bold ? boldPath : regularPath).c_str(), pixelSize));
    if (font) TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    TTF_Font* raw = font.get();
    // A failed opening is stored as null too, so the file is not tried again on each call.
    open.emplace(key, std::move(font));
    return raw;
}

TextCache::TextCache(SDL_Renderer* r, Fonts& f) : renderer(r), fonts(f) {
    entries.reserve(256);
}

bool TextCache::Matches(const Entry& e, const engine::Text& t, float unit) const {
    // Entries are keyed by address, and a new component can take the address of a destroyed one
    // with an equal revision; comparing the text itself tells them apart. It comes last, after the
    // cheaper tests.
    return e.revision == t.Revision() && e.fontSize == t.fontSize && e.bold == t.bold &&
           e.color == t.color && e.boxWidth == t.size.x && e.boxHeight == t.size.y &&
           e.wrap == t.wrap && e.unit == unit && e.text == t.GetText();
}

TextPicture TextCache::Get(const engine::Text& text, float unit, uint64_t frame) {
    auto it = entries.find(&text);
    if (it == entries.end()) {
        it = entries.emplace(&text, Entry{}).first;
        Render(it->second, text, unit);
    } else if (!Matches(it->second, text, unit)) {
        Render(it->second, text, unit);
    }
    Entry& e = it->second;
    e.lastUsed = frame;
    // The texture is only lent: a later repaint of this text, a Sweep or a Clear can destroy it.
    return {e.texture.get(), e.width, e.height};
}

void TextCache::Sweep(uint64_t frame) {
    std::erase_if(entries, [frame](const auto& item) {
        // A picture last used in frame 100 survives a sweep at 3700 and goes at 3701. The sum
        // avoids subtracting unsigned values, which would wrap if `lastUsed` were the larger.
        return item.second.lastUsed + kUnusedTextFrames < frame;
    });
}

void TextCache::Clear() {
    entries.clear();
}

void TextCache::Render(Entry& e, const engine::Text& t, float unit) {
    ++renders;
    // The inputs are recorded before any drawing, so a text that fails to render is not tried
    // again each frame, only after one of the compared values changes.
    e.revision = t.Revision();
    e.text = t.GetText();
    e.fontSize = t.fontSize;
    e.bold = t.bold;
    e.color = t.color;
    e.boxWidth = t.size.x;
    e.boxHeight = t.size.y;
    e.wrap = t.wrap;
    e.unit = unit;
    // A texture of the same size and kind takes the new picture in place: a score that
    // changes by a few points keeps its width.
    TexturePtr kept = std::move(e.texture);
    const int keptWidth = e.width;
    const int keptHeight = e.height;
    // With the texture moved out and the size zeroed, every early return below leaves an entry
    // that draws nothing.
    e.width = e.height = 0;
    if (e.text.empty()) return;

    SurfacePtr surface;
    // A single line that fits its box at its own size needs no measuring first: the picture's
    // width is the line's. Only one that spills is set in its box.
    if (!t.wrap && e.text.find('\n') == std::string::npos) {
        if (TTF_Font* font = fonts.Get(OwnPixels(t, unit), t.bold)) {
            surface = RenderLine(font, e.text, t.color, t.align);
            const float boxWidth = t.size.x * unit;
            // Too wide for its box: the picture is dropped and the general path below sets the
            // text smaller.
            if (surface && boxWidth > 0 && static_cast<float>(surface->w) > boxWidth) {
                surface.reset();
            }
        }
    }
    if (!surface) {
        const TextSetting set = SetInBox(fonts, t, unit);
        // The text is not empty here, so 0 means no font could be had. The warning is given once
        // per cache.
        if (set.pixels == 0) {
            if (!reportedNoFont) {
                engine::Log::Warning("text: no font found; texts are not drawn");
                reportedNoFont = true;
            }
            return;
        }
        TTF_Font* font = fonts.Get(set.pixels, t.bold);
        if (!font) return;
        surface = RenderLine(font, set.lines, t.color, t.align);
        if (!surface) return;
    }

    // The test uses the size asked for, not the fitted one, so a title shrunk to its box keeps its
    // shadow. If the lock fails, the text is drawn without one.
    if (t.bold && t.fontSize >= 40 && SDL_LockSurface(surface.get()) == 0) {
        // Titles sit on busy backgrounds; a soft drop shadow keeps them crisp.
        const int offset = std::max(1, static_cast<int>(std::lround(3 * unit)));
        art::Paint paint(surface->w + offset, surface->h + offset);
        const auto* src = static_cast<const uint32_t*>(surface->pixels);
        // Converted from bytes to pixels. Source rows may be padded while `shadow` has none, hence
        // the two different strides.
        const int pitch = surface->pitch / 4;
        std::vector<uint32_t> shadow(static_cast<size_t>(surface->w) *
                                     static_cast<size_t>(surface->h));
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                const uint32_t a = src[static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                                       static_cast<size_t>(x)] >>
                                   24;
                // The glyph's alpha is scaled by 110/255 and put over a fixed dark colour: 255
                // becomes 110 and 128 becomes 55, so soft edges stay soft.
                shadow[static_cast<size_t>(y) * static_cast<size_t>(surface->w) +
                       static_cast<size_t>(x)] = ((a * 110 / 255) << 24) | 0x050814u;
            }
        }
        // The shadow goes down first so that the letters, drawn at the origin, cover it.
        paint.Composite(shadow.data(), surface->w, surface->h, surface->w, offset, offset);
        paint.Composite(src, surface->w, surface->h, pitch, 0, 0);
        SDL_UnlockSurface(surface.get());
        e.texture = MakeTexture(renderer, paint);
        e.width = paint.Width();
        e.height = paint.Height();
    } else if (kept && keptWidth == surface->w && keptHeight == surface->h &&
               surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface) &&
               TextureFormat(kept.get()) == SDL_PIXELFORMAT_ARGB8888 &&
               SDL_UpdateTexture(kept.get(), nullptr, surface->pixels, surface->pitch) == 0) {
        // Reached only once the pixels have been copied into the old texture. A failed copy falls
        // to the branch below, and the old texture is then freed when `kept` goes out of scope.
        e.texture = std::move(kept);
        e.width = surface->w;
        e.height = surface->h;
    } else {
        e.texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
        e.width = surface->w;
        e.height = surface->h;
    }
    // Needed for the transparent parts around the letters to let the scene show through.
    if (e.texture) SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
}

}  // namespace platform::sdl
