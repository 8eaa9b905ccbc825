/*
 * Holds a CPU pixel canvas and the distance functions its shapes are drawn from. Fill, in the
 * header, turns each distance into a coverage and hands the pixel to Set when it is fully covered
 * and opaque, or to Blend otherwise; Composite sends a whole image through Blend too. Both store
 * pixels with Pack, alpha in the top byte, and the queries at the end read those packed words
 * directly.
 */
#include "art/paint.h"

#include <numbers>

namespace art {

namespace sdf {

// Shrinks the box by the radius and grows it back, which rounds the corners. With half 10 and
// radius 2, a point 13 right of the centre has qx 5 and qy -8, giving 5 + 0 - 2 = 3; the centre
// itself gives 0 - 8 - 2 = -10.
float Box(Point p, Point c, Point half, float radius) {
    const float qx = std::abs(p.x - c.x) - half.x + radius;
    const float qy = std::abs(p.y - c.y) - half.y + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(Point p, Point c, float radius) {
    return std::hypot(p.x - c.x, p.y - c.y) - radius;
}

float Segment(Point p, Point a, Point b) {
    const float px = p.x - a.x, py = p.y - a.y;
    const float bx = b.x - a.x, by = b.y - a.y;
    const float len = bx * bx + by * by;
    // Holding the nearest point between the two ends rounds the caps of a stroke; a segment of no
    // length measures from a.
    const float h = len > 0 ? std::clamp((px * bx + py * by) / len, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * h, py - by * h);
}

// Works in squared distances until the end. Corners may run either way round, but neighbouring
// ones must differ, since an edge's squared length is a divisor.
float Polygon(Point p, std::span<const Point> v) {
    const size_t n = v.size();
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = p.x - v[i].x, wy = p.y - v[i].y;
        const float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        // Each edge that crosses the point's row on one side of it flips the sign, so an odd
        // number of crossings leaves it negative, inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Arc(Point p, Point c, float radius, float from, float to) {
    // Angles grow counter-clockwise on screen, where y points down.
    float a = std::atan2(c.y - p.y, p.x - c.x);
    constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
    auto wrap = [&](float x) { return x - kTwoPi * std::floor(x / kTwoPi); };
    // Wrapping makes angles comparable across zero. From -50 to 210 degrees the span is 260: a
    // point at 180 is 230 along and on the arc, one at 250 is 300 along and measures to the nearer
    // end.
    const float span = wrap(to - from);
    if (wrap(a - from) <= span) return std::abs(std::hypot(p.x - c.x, p.y - c.y) - radius);
    const Point e0{c.x + radius * std::cos(from), c.y - radius * std::sin(from)};
    const Point e1{c.x + radius * std::cos(to), c.y - radius * std::sin(to)};
    return std::min(std::hypot(p.x - e0.x, p.y - e0.y), std::hypot(p.x - e1.x, p.y - e1.y));
}

}  // namespace sdf

namespace {

uint32_t Pack(engine::Color c) {
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}

engine::Color Unpack(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
            static_cast<uint8_t>(v >> 24)};
}

uint8_t Byte(float v) {
    // Clamped to 0..255 first, so adding a half and truncating rounds correctly here.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

engine::Color Mix(engine::Color a, engine::Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](uint8_t x, uint8_t y) {
        return Byte(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

engine::Color WithAlpha(engine::Color c, uint8_t alpha) {
    c.a = alpha;
    return c;
}

// Sizes below 1 become 1, so a canvas has at least one pixel; it starts out transparent.
Paint::Paint(int w, int h)
    : width(std::max(1, w)),
      height(std::max(1, h)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

// Not range-checked, unlike Set and Blend: the caller keeps x and y on the canvas.
engine::Color Paint::At(int x, int y) const {
    return Unpack(
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
}

void Paint::Set(int x, int y, engine::Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = Pack(c);
}

void Paint::Blend(int x, int y, engine::Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t& slot =
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    const engine::Color d = Unpack(slot);
    const float sa = static_cast<float>(c.a) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    const float da = static_cast<float>(d.a) / 255.0f;
    const float oa = sa + da * (1 - sa);
    // The colour is divided by the result's alpha, so nothing over nothing must leave here. White
    // at coverage 0.5 gives 128 in each channel over opaque black, but stays 255 with alpha 128 on
    // an empty pixel.
    if (oa <= 0) return;
    auto channel = [&](uint8_t s, uint8_t dst) {
        return Byte((static_cast<float>(s) * sa + static_cast<float>(dst) * da * (1 - sa)) / oa);
    };
    slot = Pack({channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), Byte(oa * 255.0f)});
}

// Parts that hang over the edge are dropped by Blend's range check.
void Paint::Composite(const uint32_t* source, int sw, int sh, int pitch, int x, int y,
                      uint8_t alpha) {
    for (int j = 0; j < sh; ++j) {
        for (int i = 0; i < sw; ++i) {
            const engine::Color c =
                Unpack(source[static_cast<size_t>(j) * static_cast<size_t>(pitch) +
                              static_cast<size_t>(i)]);
            if (c.a) Blend(x + i, y + j, c, static_cast<float>(alpha) / 255.0f);
        }
    }
}

Paint::Band Paint::OpaqueRows() const {
    Band best;
    int runStart = -1;
    // Goes one row past the last, where no pixel is read and opaque is false, to close a run that
    // touches the bottom: rows 3 to 9 of 10 give {3, 10}.
    for (int y = 0; y <= height; ++y) {
        bool opaque = y < height;
        for (int x = 0; opaque && x < width; ++x) {
            opaque = (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                             static_cast<size_t>(x)] >>
                      24) == 255;
        }
        if (opaque && runStart < 0) runStart = y;
        if (!opaque && runStart >= 0) {
            if (y - runStart > best.end - best.first) best = {runStart, y};
            runStart = -1;
        }
    }
    return best;
}

// Widens from the middle while whole pixels match and stops, on each side, at the first column
// that differs. An empty band compares nothing and yields the full width.
Paint::Band Paint::SameColumns(Band rows) const {
    const int middle = width / 2;
    auto same = [&](int x) {
        for (int y = rows.first; y < rows.end; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            if (pixels[row + static_cast<size_t>(x)] != pixels[row + static_cast<size_t>(middle)]) {
                return false;
            }
        }
        return true;
    };
    Band columns{middle, middle + 1};
    if (width == 0) return {};
    while (columns.first > 0 && same(columns.first - 1)) --columns.first;
    while (columns.end < width && same(columns.end)) ++columns.end;
    return columns;
}

bool Paint::IsBlank() const {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0; });
}

}  // namespace art
