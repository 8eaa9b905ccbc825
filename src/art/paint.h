#pragma once
// A small CPU canvas the art is painted on; a backend makes a texture of it.
//
// Implements: straight-alpha ARGB pixels; anti-aliased shapes from signed distances (rounded
// boxes, circles, rings, arcs, segments, polygons) with a colour per pixel, so gradients and
// bevels are one call; compositing another image over it; the rows that come out opaque.
// Leaves out: text shaping (art that needs a glyph asks the fonts for a picture of it).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math.h"

namespace art {

struct Point {
    float x = 0;
    float y = 0;
};

// Signed distances in pixels: negative inside.
namespace sdf {
float Box(Point p, Point centre, Point half, float radius);
float Circle(Point p, Point centre, float radius);
float Segment(Point p, Point a, Point b);
float Polygon(Point p, std::span<const Point> corners);
// The part of a ring between two angles (radians, y down, counter-clockwise on screen).
float Arc(Point p, Point centre, float radius, float from, float to);
}  // namespace sdf

class Paint {
    static constexpr float kSkipMargin = 0.05f;

public:
    Paint(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<uint32_t>& Pixels() const { return pixels; }

    engine::Color At(int x, int y) const;
    // Lays `c` over the pixel with the given coverage (0..1).
    void Blend(int x, int y, engine::Color c, float coverage);
    void Set(int x, int y, engine::Color c);

    // Every pixel of the shape, anti-aliased on its edge; `shade(x, y)` gives the colour.
    // `distance` is a signed distance (it changes by at most a pixel per pixel, as those in sdf
    // and their unions, offsets and shells do): a pixel d away from the shape skips the next
    // d - 1 in its row, which keeps a thin rim or a small mark on a large picture cheap.
    template <class Distance, class Shade>
    void Fill(Distance&& distance, Shade&& shade) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float d = distance(p);
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage <= 0) {
                    // Rounding in the distance is far below the margin kept here.
                    const float clear = d - 0.5f - kSkipMargin;
                    if (clear >= 1)
                        x += static_cast<int>(std::min(clear, static_cast<float>(width)));
                    continue;
                }
                const engine::Color c = shade(p);
                if (coverage >= 1 && c.a == 255) {
                    Set(x, y, c);
                } else {
                    Blend(x, y, c, coverage);
                }
            }
        }
    }
    template <class Distance>
    void Fill(Distance&& distance, engine::Color c) {
        Fill(distance, [c](Point) { return c; });
    }

    // Lays a straight-alpha ARGB image over this one with its top left at (x, y).
    void Composite(const uint32_t* source, int sourceWidth, int sourceHeight, int pitchPixels,
                   int x, int y, uint8_t alpha = 255);

    // The longest run of rows whose every pixel is opaque: [first, end). Empty when none is.
    struct Band {
        int first = 0;
        int end = 0;
    };
    Band OpaqueRows() const;
    // The columns, around the middle one, that are the same as it in each of `rows`.
    Band SameColumns(Band rows) const;
    bool IsBlank() const;

private:
    int width;
    int height;
    std::vector<uint32_t> pixels;  // ARGB, straight alpha
};

// Colour helpers for the painters.
engine::Color Mix(engine::Color a, engine::Color b, float t);
engine::Color WithAlpha(engine::Color c, uint8_t alpha);

}  // namespace art
