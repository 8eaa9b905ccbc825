/*
 * Turns the scene's view into SDL draw calls and avoids work where a frame repeats. Layout fits
 * the view to the output, builds the item list and returns a hash of what would show;
 * DrawIfChanged compares it with the last drawn hash and either paints ahead or calls Render.
 * Render redraws the whole frame or one changed rectangle, and can take a still background under a
 * modal from a kept texture. Layout must run before Render, because it sets the unit, the view and
 * the ring that drawing reads. SetClip, currentClip, clipMissed and partialNow together limit
 * where each item may draw.
 */
#include "platform/sdl/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

namespace {

// A renderer that can't be queried counts as not software, which leaves only the software
// shortcuts unused.
bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Mixes in one byte at a time by xor and multiply, so the order of the Add calls matters: the same
// values added in another order give another hash.
struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (i * 8)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    // Hashes the exact bits, so the smallest move of an edge counts as a change.
    void Add(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Add(uint64_t{bits});
    }
    // The length follows the bytes so that neighbouring strings don't run together: "ab" then "c"
    // hashes differently from "a" then "bc".
    void Add(std::string_view s) {
        for (char c : s) {
            value ^= static_cast<unsigned char>(c);
            value *= 1099511628211ull;
        }
        Add(uint64_t{s.size()});
    }
    void Add(engine::Color c) {
        Add(uint64_t{c.r} | uint64_t{c.g} << 8 | uint64_t{c.b} << 16 | uint64_t{c.a} << 24);
    }
};

// The focus ring: the game's accent, bright on every face and panel.
constexpr engine::Color kFocusRing{255, 196, 64, 255};

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* r, const std::string& fontFamily)
    : renderer(r), software(IsSoftware(r)), fonts(fontFamily), art(r, software), texts(r, fonts) {}

// Walks the transform tree with its own stack instead of recursion. Sizes are rounded to output
// pixels as DrawItem rounds them, so that drawing finds the picture already painted; one shown at
// another size is painted when it is first drawn.
void SceneRenderer::Prepare(engine::Runtime& runtime) {
    // Paints every picture the scene holds, shown or not, so that opening a menu later costs
    // no painting: before the first frame, or after it in still frames.
    auto prepare = [this](const std::string& name, int w, int h) {
        // Queued pictures are painted by DrawIfChanged in frames that didn't change; otherwise
        // they are all painted here, before the frame is drawn.
        if (paintAhead) {
            art.PrepareLater(name, w, h);
        } else {
            art.Prepare(name, w, h);
        }
    };
    std::vector<engine::Transform*> stack;
    for (engine::SceneObject* root : runtime.Roots()) stack.push_back(&root->GetTransform());
    const float ppu = view.PixelsPerUnit();
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        for (const auto& c : t->Object().Components()) {
            if (auto* image = engine::As<const engine::Image>(c.get());
                image && image->sprite.IsSet()) {
                // One positive side is enough to use the image's own size; only when neither is
                // positive does the sprite's size stand in.
                const engine::Vec2 size =
                    image->size.x > 0 || image->size.y > 0 ? image->size : image->sprite.size;
                prepare(image->sprite.name, static_cast<int>(std::lround(size.x * unit)),
                        static_cast<int>(std::lround(size.y * unit)));
            } else if (auto* sprite = engine::As<const engine::SpriteRenderer>(c.get());
                       sprite && sprite->sprite.IsSet()) {
                // A negative scale mirrors the sprite but not its pixel size. A sprite 2 units
                // wide at scale -1.5, with 100 view pixels per unit and a unit of 2, needs 2 * 1.5
                // * 100 * 2 = 600 pixels.
                const engine::Vec3 scale = t->LossyScale();
                prepare(sprite->sprite.name,
                        static_cast<int>(
                            std::lround(sprite->sprite.size.x * std::abs(scale.x) * ppu * unit)),
                        static_cast<int>(
                            std::lround(sprite->sprite.size.y * std::abs(scale.y) * ppu * unit)));
            }
        }
        for (engine::Transform* child : t->Children()) stack.push_back(child);
    }
}

// Renders even when nothing changed, and always whole. The hash is still kept, so that a following
// DrawIfChanged can skip an equal frame.
void SceneRenderer::Draw(engine::Runtime& runtime) {
    drawnHash = Layout(runtime);
    drawn = true;
    Render(false);
}

// False means nothing was rendered and the last picture still stands. A true result may have
// touched only part of the output, so the rest must still hold the previous frame.
bool SceneRenderer::DrawIfChanged(engine::Runtime& runtime) {
    const uint64_t hash = Layout(runtime);
    if (drawn && hash == drawnHash) {
        // A still frame has time to spare for the pictures not shown yet.
        constexpr double kPaintAheadSeconds = 0.004;
        art.PaintAhead(kPaintAheadSeconds);
        return false;
    }
    drawnHash = hash;
    drawn = true;
    Render(true);
    return true;
}

// Besides returning the hash it updates the state the frame is drawn from. The order matters: the
// unit must be settled and the view built before Prepare and HashRange, which use both.
uint64_t SceneRenderer::Layout(engine::Runtime& runtime) {
    engine::Screen& screen = runtime.GetApp().screen;
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // The game fills the window edge to edge, whatever its shape: no bars.
    screen.FitView(ow, oh);
    // At least 1, since the scale below divides by these and a logical size of 0 would turn SDL's
    // logical scaling off.
    const int lw = std::max(1, screen.ViewWidth());
    const int lh = std::max(1, screen.ViewHeight());
    int currentW = 0;
    int currentH = 0;
    SDL_RenderGetLogicalSize(renderer, &currentW, &currentH);
    if (currentW != lw || currentH != lh) SDL_RenderSetLogicalSize(renderer, lw, lh);
    // Output pixels per view pixel, by the tighter side: 2560x1440 output for a 1280x720 view
    // gives 2. The floor of 0.05 keeps later divisions by unit finite when the output has no size.
    const float u = std::max(0.05f, std::min(static_cast<float>(ow) / static_cast<float>(lw),
                                             static_cast<float>(oh) / static_cast<float>(lh)));
    if (std::abs(u - unit) > 1e-4f) {
        // A new pixel density (the window moved to another screen or was resized): paint again.
        unit = u;
        // Everything made at the old density goes, including the list of drawn items, so the next
        // frame can't be partial. The drawn flag needs no reset: HashRange starts from the unit,
        // so the frame hash changes by itself.
        art.SetUnit(u);
        texts.Clear();
        layer.reset();
        layerValid = false;
        prepared = false;
        drawnItemsValid = false;
    }

    view.Build(runtime);
    if (!prepared) {
        Prepare(runtime);
        prepared = true;
    }
    // The ring is part of what the frame shows: a focus that moved is a changed frame.
    const ViewItem* ring = runtime.GetFocus().Ring(view);
    // The ring is copied out of the view because CollectDrawn and DrawFocusRing read it later,
    // during Render.
    ringShown = ring != nullptr;
    if (ring) {
        ringRect = ring->rect;
        ringClip = ring->clip;
    }
    Hasher h;
    h.Add(HashRange(0, static_cast<int>(view.Items().size())));
    h.Add(uint64_t{ringShown});
    if (ringShown) {
        h.Add(ringRect.x);
        h.Add(ringRect.y);
        h.Add(ringRect.w);
        h.Add(ringRect.h);
    }
    // Width goes in the upper 32 bits and height in the lower, so 800x600 and 600x800 differ.
    h.Add(uint64_t(static_cast<uint32_t>(ow)) << 32 | static_cast<uint32_t>(oh));
    h.Add(uint64_t(static_cast<uint32_t>(lw)) << 32 | static_cast<uint32_t>(lh));
    return h.value;
}

// Draws what the last Layout set up. With mayBePartial false the frame is drawn whole, whatever
// changed.
void SceneRenderer::Render(bool mayBePartial) {
    ++frame;
    const float lw = view.Width();
    const float lh = view.Height();
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const auto& items = view.Items();
    const int count = static_cast<int>(items.size());

    // Skip the clear only where the first picture already covers every pixel. The view has the
    // output's shape, but the renderer fits it in whole pixels: a sliver of a pixel at an edge
    // is cleared to the backdrop's darkest.
    const bool bars = std::abs(lw * unit - static_cast<float>(ow)) > 0.01f ||
                      std::abs(lh * unit - static_cast<float>(oh)) > 0.01f;
    bool covered = false;
    // Only the first item can replace the clear, as it is drawn before the others. It must be an
    // untransparent sprite reaching all four edges, and its picture must itself be opaque; the
    // size asked for is the one DrawItem will ask for.
    if (software && !bars && count > 0 && items[0].kind == ViewItem::Kind::Sprite) {
        const auto* s = static_cast<const engine::SpriteRenderer*>(items[0].component);
        const Rect& r = items[0].rect;
        if (s->color.a == 255 && r.x <= 0 && r.y <= 0 && r.x + r.w >= lw && r.y + r.h >= lh) {
            covered = art.Get(s->sprite.name, static_cast<int>(std::lround(r.w * unit)),
                              static_cast<int>(std::lround(r.h * unit)))
                          .opaque;
        }
    }
    partialNow = false;
    if (partialRedraw) {
        // Collected on whole frames too, so that the next frame has something to compare with.
        CollectDrawn(nowItems);
        // A menu's kept background is drawn to a texture of its own: such frames are whole.
        partialNow = mayBePartial && drawnItemsValid && ow == drawnW && oh == drawnH &&
                     view.TopModal() < 0 && FindChange(changed);
        // This frame's list becomes the one to compare against, and the old list's storage is
        // reused for the next.
        std::swap(drawnItems, nowItems);
        drawnItemsValid = true;
        drawnW = ow;
        drawnH = oh;
        ++(partialNow ? partialFrames : fullFrames);
    }
    // -2 matches neither a clip index nor -1 (no clip), so the next SetClip can't return early and
    // must set the renderer's clip.
    currentClip = -2;
    SetClip(-1);
    if (partialNow) {
        // A filled rectangle instead of a clear, because SDL_RenderClear ignores the clip and
        // would wipe the part that is being kept.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer, &changed);
    } else if (!covered) {
        if (bars) {
            SDL_SetRenderDrawColor(renderer, 8, 11, 30, 255);
        } else {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        }
        SDL_RenderClear(renderer);
    }

    int first = 0;
    const int top = view.TopModal();
    if (top >= 0) {
        // The background is items 0 to top inclusive: with top 4, items 0 to 4 come from the layer
        // and drawing goes on at 5. The first frame under a menu is drawn directly, the second
        // with the same hash builds the layer and later ones reuse it. If the layer can't be made,
        // first stays 0 and everything is drawn directly.
        const uint64_t hash = HashRange(0, top + 1);
        const bool stable = hash == lastHash;
        lastHash = hash;
        // Only a background that held still since the last frame is worth keeping.
        if (stable && DrawLayer(top + 1, hash)) first = top + 1;
    } else {
        lastHash = 0;
    }
    DrawRange(first, count);
    DrawFocusRing();
    // Must be cleared before SetClip(-1), which would otherwise leave the clip on the changed
    // rectangle instead of removing it.
    partialNow = false;
    currentClip = -2;
    SetClip(-1);
    // The counter moves only when something is rendered, so still frames don't bring the sweep
    // nearer.
    if (frame % 600 == 0) texts.Sweep(frame);
}

// Covers what makes an item look as it does. The clip enters only as an index, so callers must add
// the clip rectangles themselves, as HashRange and CollectDrawn do.
uint64_t SceneRenderer::ItemHash(const ViewItem& item) const {
    Hasher h;
    // The component's address keeps two items that look alike apart.
    h.Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item.component)));
    h.Add(item.rect.x);
    h.Add(item.rect.y);
    h.Add(item.rect.w);
    h.Add(item.rect.h);
    h.Add(uint64_t(static_cast<uint32_t>(item.clip)));
    h.Add(uint64_t{item.alpha});
    switch (item.kind) {
        case ViewItem::Kind::Sprite: {
            const auto& s = *static_cast<const engine::SpriteRenderer*>(item.component);
            h.Add(s.sprite.name);
            h.Add(s.color);
            break;
        }
        case ViewItem::Kind::Image: {
            const auto& image = *static_cast<const engine::Image*>(item.component);
            h.Add(image.sprite.name);
            h.Add(image.color);
            break;
        }
        case ViewItem::Kind::Text: {
            const auto& t = *static_cast<const engine::Text*>(item.component);
            // The revision stands in for the text itself, which isn't hashed here.
            h.Add(uint64_t{t.Revision()});
            h.Add(t.color);
            h.Add(uint64_t(static_cast<uint32_t>(t.fontSize)) << 1 | (t.bold ? 1u : 0u));
            h.Add(uint64_t(static_cast<uint32_t>(t.align)));
            break;
        }
        case ViewItem::Kind::Hit:
            break;
    }
    return h.value;
}

// Lists each visible item as a hash and the area it covers, in view pixels. The area must take in
// everything the item draws: whatever lies outside it would be left stale by a partial frame.
void SceneRenderer::CollectDrawn(std::vector<Drawn>& out) {
    out.clear();
    const auto& clips = view.Clips();
    for (const ViewItem& item : view.Items()) {
        if (item.kind == ViewItem::Kind::Hit) continue;
        uint64_t hash = ItemHash(item);
        Rect bounds = item.rect;
        if (item.kind == ViewItem::Kind::Text) {
            // A text's picture may be wider or taller than its box: it covers what it shows.
            const auto& text = *static_cast<const engine::Text*>(item.component);
            // Placed by the same formulas as in DrawItem, and the two must stay in step. A centred
            // picture 80 wide in a box at 100 that is 50 wide starts at 85, so the bounds run from
            // 85 to 165.
            const TextPicture picture = texts.Get(text, unit, frame);
            const float w = static_cast<float>(picture.width) / unit;
            const float h = static_cast<float>(picture.height) / unit;
            const Rect& r = item.rect;
            float x = r.x + (r.w - w) / 2;
            if (text.align == engine::TextAlign::Left) x = r.x;
            if (text.align == engine::TextAlign::Right) x = r.x + r.w - w;
            const float y = r.y + (r.h - h) / 2;
            const float x0 = std::min(r.x, x);
            const float y0 = std::min(r.y, y);
            bounds = {x0, y0, std::max(r.x + r.w, x + w) - x0, std::max(r.y + r.h, y + h) - y0};
        }
        if (item.clip >= 0) {
            // The clip rectangle joins the hash so that an item whose clip moves counts as
            // changed, and the bounds shrink to the part that can be seen.
            const Rect& c = clips[static_cast<size_t>(item.clip)];
            Hasher h;
            h.Add(hash);
            h.Add(c.x);
            h.Add(c.y);
            h.Add(c.w);
            h.Add(c.h);
            hash = h.value;
            bounds = bounds.Intersect(c);
        }
        out.push_back({hash, bounds});
    }
    if (ringShown) {
        Hasher h;
        h.Add(ringRect.x);
        h.Add(ringRect.y);
        h.Add(ringRect.w);
        h.Add(ringRect.h);
        h.Add(uint64_t(static_cast<uint32_t>(ringClip)));
        // Must cover the gap and width in DrawFocusRing, 3 + 4 = 7, with one to spare; widen it if
        // those grow.
        constexpr float kReach = 8;
        out.push_back({h.value,
                       {ringRect.x - kReach, ringRect.y - kReach, ringRect.w + 2 * kReach,
                        ringRect.h + 2 * kReach}});
    }
}

// Finds one rectangle, in whole view pixels, around all that differs between the last frame and
// this one. False means the frame must be drawn whole. Both lists are left sorted by hash, so
// their drawing order is lost.
bool SceneRenderer::FindChange(SDL_Rect& out) {
    auto byHash = [](const Drawn& a, const Drawn& b) { return a.hash < b.hash; };
    std::sort(drawnItems.begin(), drawnItems.end(), byHash);
    std::sort(nowItems.begin(), nowItems.end(), byHash);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool any = false;
    auto add = [&](const Rect& r) {
        // Items clipped away entirely have empty bounds and must not stretch the rectangle.
        if (r.w <= 0 || r.h <= 0) return;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
        any = true;
    };
    // What was drawn and is no longer, and what is drawn anew.
    size_t i = 0;
    size_t j = 0;
    // Walks both sorted lists together; equal hashes cancel in pairs. Old 3, 5, 9 against new 3,
    // 7, 9 adds the bounds of 5, to erase it, and of 7, to draw it. An item that moved has a new
    // hash, so both its old and new places are added.
    while (i < drawnItems.size() || j < nowItems.size()) {
        if (j == nowItems.size() ||
            (i < drawnItems.size() && drawnItems[i].hash < nowItems[j].hash)) {
            add(drawnItems[i++].bounds);
        } else if (i == drawnItems.size() || nowItems[j].hash < drawnItems[i].hash) {
            add(nowItems[j++].bounds);
        } else {
            ++i;
            ++j;
        }
    }
    // Nothing came or went, yet the picture changed (an order, a clip): drawn whole.
    if (!any) return false;
    const float lw = view.Width();
    const float lh = view.Height();
    // A margin for edges snapped to output pixels.
    constexpr float kMargin = 2;
    // Rounded outwards, then held inside the view: edges at 10.4 and 50.2 become 8 and 53.
    const int left = std::max(0, static_cast<int>(std::floor(x0 - kMargin)));
    const int top = std::max(0, static_cast<int>(std::floor(y0 - kMargin)));
    const int right =
        std::min(static_cast<int>(std::ceil(lw)), static_cast<int>(std::ceil(x1 + kMargin)));
    const int bottom =
        std::min(static_cast<int>(std::ceil(lh)), static_cast<int>(std::ceil(y1 + kMargin)));
    // The change lies wholly outside the view.
    if (right <= left || bottom <= top) return false;
    // Most of the picture: drawing it whole costs hardly more.
    if (static_cast<float>((right - left) * (bottom - top)) > 0.6f * lw * lh) return false;
    out = {left, top, right - left, bottom - top};
    return true;
}

// Four opaque bars outside the item. For an item from 100 to 150 the ring runs from 93 to 157, and
// its inner edge at 97 leaves the gap of 3. It follows the focused item's own clip.
void SceneRenderer::DrawFocusRing() {
    if (!ringShown) return;
    SetClip(ringClip);
    if (clipMissed) return;
    constexpr float kGap = 3;
    constexpr float kWidth = 4;
    const Rect& r = ringRect;
    const float x0 = r.x - kGap - kWidth, y0 = r.y - kGap - kWidth;
    const float w = r.w + 2 * (kGap + kWidth), h = r.h + 2 * (kGap + kWidth);
    const SDL_FRect edges[] = {{x0, y0, w, kWidth},
                               {x0, y0 + h - kWidth, w, kWidth},
                               {x0, y0, kWidth, h},
                               {x0 + w - kWidth, y0, kWidth, h}};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, kFocusRing.r, kFocusRing.g, kFocusRing.b, 255);
    SDL_RenderFillRectsF(renderer, edges, 4);
}

void SceneRenderer::DrawRange(int first, int end) {
    const auto& items = view.Items();
    for (int i = first; i < end; ++i) DrawItem(items[static_cast<size_t>(i)]);
}

// Sets the renderer's clip only when it differs from the current one; -1 means none, or just the
// changed rectangle in a partial frame. Callers must check clipMissed afterwards and draw nothing
// when it is set. The early return leaves clipMissed as it was, so later items under the same clip
// are skipped too.
void SceneRenderer::SetClip(int clip) {
    if (clip == currentClip) return;
    currentClip = clip;
    clipMissed = false;
    if (clip < 0) {
        SDL_RenderSetClipRect(renderer, partialNow ? &changed : nullptr);
        return;
    }
    const Rect& r = view.Clips()[static_cast<size_t>(clip)];
    SDL_Rect rect{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                  static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
    if (partialNow) {
        SDL_Rect both{};
        // An empty clip would draw everywhere: what falls outside the change is not drawn.
        if (!SDL_IntersectRect(&rect, &changed, &both)) {
            // The renderer still has the previous clip at this point, so drawing now would land in
            // the wrong area.
            clipMissed = true;
            return;
        }
        rect = both;
    }
    SDL_RenderSetClipRect(renderer, &rect);
}

void SceneRenderer::DrawItem(const ViewItem& item) {
    if (item.kind == ViewItem::Kind::Hit) return;
    SetClip(item.clip);
    if (clipMissed) return;
    const Rect& r = item.rect;
    // Edges snap to output pixels so neighbouring cells tile without seams.
    const float hair = Hair();
    // Rounds to an output pixel and goes back to view pixels. At unit 1.5, 10.3 is 15.45 output
    // pixels, which rounds to 15 and gives 10, leaving hair aside.
    auto snap = [this, hair](float v) { return (std::round(v * unit) + hair) / unit; };
    if (item.kind == ViewItem::Kind::Text) {
        const auto& text = *static_cast<const engine::Text*>(item.component);
        const TextPicture picture = texts.Get(text, unit, frame);
        if (!picture.texture) return;
        // The size comes from the picture, not the box, so the text is shown pixel for pixel and
        // never stretched.
        const float w = (static_cast<float>(picture.width) + hair) / unit;
        const float h = (static_cast<float>(picture.height) + hair) / unit;
        float x = r.x + (r.w - w) / 2;
        if (text.align == engine::TextAlign::Left) x = r.x;
        if (text.align == engine::TextAlign::Right) x = r.x + r.w - w;
        const SDL_FRect dst{snap(x), snap(r.y + (r.h - h) / 2), w, h};
        SDL_SetTextureAlphaMod(picture.texture, item.alpha);
        SDL_RenderCopyF(renderer, picture.texture, nullptr, &dst);
        return;
    }
    const std::string* name = nullptr;
    engine::Color tint;
    if (item.kind == ViewItem::Kind::Sprite) {
        const auto& s = *static_cast<const engine::SpriteRenderer*>(item.component);
        name = &s.sprite.name;
        tint = s.color;
    } else {
        const auto& image = *static_cast<const engine::Image*>(item.component);
        name = &image.sprite.name;
        tint = image.color;
        // Faded with what is fading in above it.
        tint.a = static_cast<uint8_t>(tint.a * item.alpha / 255);
    }
    if (tint.a == 0) return;
    // At least one pixel, so that a very thin item still shows. The target below is built from
    // these sizes rather than from r, which gives the picture one row per output row, as the
    // strips in DrawPicture need.
    const int pw = std::max(1, static_cast<int>(std::lround(r.w * unit)));
    const int ph = std::max(1, static_cast<int>(std::lround(r.h * unit)));
    const Picture picture = art.Get(*name, pw, ph);
    const SDL_FRect dst{snap(r.x), snap(r.y), (static_cast<float>(pw) + hair) / unit,
                        (static_cast<float>(ph) + hair) / unit};
    DrawPicture(picture, dst, tint);
}

// Handles the forms a Picture can take: blank, flat fill, one whole texture, or strips around an
// opaque band.
void SceneRenderer::DrawPicture(const Picture& picture, const SDL_FRect& dst, engine::Color tint) {
    if (picture.blank) return;
    if (picture.fill) {
        SDL_SetRenderDrawBlendMode(renderer,
                                   tint.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, tint.r, tint.g, tint.b, tint.a);
        SDL_RenderFillRectF(renderer, &dst);
        return;
    }
    const bool faded = tint.a < 255;
    if (SDL_Texture* texture = picture.texture) {
        // Items with the same picture name and size share a texture, so tint, alpha and blending
        // are set for each draw; otherwise the last item's would stay on.
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        SDL_SetTextureBlendMode(
            texture, picture.opaque && !faded ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        return;
    }
    if (!picture.bandTexture) return;
    // Blending is what the software renderer is slow at: the strips above and below the
    // opaque band blend, the band is copied unless the picture is faded.
    // The strips are placed in output pixels (the picture has one row per output row), so
    // that they meet exactly at any scale.
    const art::Paint::Band band = picture.band;
    // Gets the whole output row back from the snapped position, dropping any fraction.
    const float top = std::floor(dst.y * unit);
    const float hair = Hair();
    // Draws picture rows row0 up to but not including row1. With a band of 10 to 90 in a picture
    // 100 high, the three strips are 0 to 10, 10 to 90 and 90 to 100.
    auto strip = [&](SDL_Texture* texture, int row0, int row1) {
        if (!texture || row1 <= row0) return;
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        const SDL_FRect to{dst.x, (top + static_cast<float>(row0) + hair) / unit, dst.w,
                           (static_cast<float>(row1 - row0) + hair) / unit};
        SDL_RenderCopyF(renderer, texture, nullptr, &to);
    };
    strip(picture.above, 0, band.first);
    SDL_SetTextureBlendMode(picture.bandTexture, faded ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (picture.slice == 0) {
        strip(picture.bandTexture, band.first, band.end);
    } else {
        // The band's edges, and its slice along the middle, placed in output pixels too.
        SDL_SetTextureColorMod(picture.bandTexture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(picture.bandTexture, tint.a);
        const float left = std::floor(dst.x * unit);
        const float y = (top + static_cast<float>(band.first) + hair) / unit;
        const float h = (static_cast<float>(band.end - band.first) + hair) / unit;
        // Here from is a column in the band texture, while col0 and col1 are columns of the full
        // picture; the two part ways after the middle, which the texture holds only as a slice.
        auto columns = [&](int from, int col0, int col1) {
            if (col1 <= col0) return;
            const SDL_Rect src{from, 0, col1 - col0, band.end - band.first};
            const SDL_FRect to{(left + static_cast<float>(col0) + hair) / unit, y,
                               (static_cast<float>(col1 - col0) + hair) / unit, h};
            SDL_RenderCopyF(renderer, picture.bandTexture, &src, &to);
        };
        const art::Paint::Band middle = picture.middle;
        columns(0, 0, middle.first);
        // With a width of 200, a middle of 20 to 180 and a slice of 64, copies start at 20, 84 and
        // 148, the last cut to 32 columns. The right edge then comes from texture column 20 + 64 =
        // 84 and goes to 180.
        for (int x = middle.first; x < middle.end; x += picture.slice) {
            columns(middle.first, x, std::min(middle.end, x + picture.slice));
        }
        columns(middle.first + picture.slice, middle.end, picture.width);
    }
    strip(picture.below, band.end, picture.height);
}

// Hashes items in drawing order, so two that swap places change the result. Hit items are left out
// as they show nothing. Every clip rectangle of the view goes in, even one that no item in the
// range uses.
uint64_t SceneRenderer::HashRange(int first, int end) const {
    Hasher h;
    h.Add(unit);
    const auto& items = view.Items();
    for (int i = first; i < end; ++i) {
        const ViewItem& item = items[static_cast<size_t>(i)];
        if (item.kind != ViewItem::Kind::Hit) h.Add(ItemHash(item));
    }
    for (const Rect& c : view.Clips()) {
        h.Add(c.x);
        h.Add(c.y);
        h.Add(c.w);
        h.Add(c.h);
    }
    return h.value;
}

// Shows items 0 up to end from a kept texture, redrawing it only when the hash differs. Returns
// false, with nothing drawn to the output, when the texture can't be made or drawn into; Render
// then draws the items itself.
bool SceneRenderer::DrawLayer(int end, uint64_t hash) {
    const float lw = view.Width();
    const float lh = view.Height();
    if (!layerValid || layerHash != hash) {
        const int w = std::max(1, static_cast<int>(std::lround(lw * unit)));
        const int h = std::max(1, static_cast<int>(std::lround(lh * unit)));
        if (!layer || layerWidth != w || layerHeight != h) {
            layer.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, w, h));
            layerWidth = w;
            layerHeight = h;
        }
        if (!layer || SDL_SetRenderTarget(renderer, layer.get()) != 0) {
            layer.reset();
            return false;
        }
        // A texture target starts without the window's logical size, so the scale is set by hand
        // for view coordinates to land on the layer's pixels.
        SDL_RenderSetScale(renderer, unit, unit);
        const int clip = currentClip;
        // Switching targets also switches the renderer's clip, so the remembered one no longer
        // holds. The same is done after switching back, before the earlier clip is set again.
        currentClip = -2;
        SetClip(-1);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        DrawRange(0, end);
        SetClip(-1);
        SDL_SetRenderTarget(renderer, nullptr);
        currentClip = -2;
        SetClip(clip);
        layerValid = true;
        layerHash = hash;
        ++layerBuilds;
    } else {
        ++layerReuses;
    }
    // The layer was cleared to opaque black before drawing, so it can be copied over the output
    // without blending.
    SDL_SetTextureBlendMode(layer.get(), SDL_BLENDMODE_NONE);
    const SDL_FRect dst{0, 0, lw, lh};
    SDL_RenderCopyF(renderer, layer.get(), nullptr, &dst);
    return true;
}

}  // namespace platform::sdl
