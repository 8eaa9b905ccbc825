/*
 * Turns a name and a size into a finished picture, drawn from distances rather than loaded.
 * PaintArt tries the plain fill, then the numbered families (cells, shadows, missions), then a
 * table of painters; the chosen painter lays its layers on the canvas in order, later ones over
 * earlier ones. Proportions come mostly from the canvas size, while `unit` scales line widths and
 * keeps them from getting too thin. Buttons and icons share the face painters, and mission icons
 * and app icons reuse the cell painter on small canvases of their own. Nothing changeable is kept
 * between calls.
 */
#include "art/painters.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "art/palette.h"

namespace art {

namespace {

using engine::Color;

// --- the palette every picture shares: dark navy, a warm accent, cool ink ---
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kNavyTop{24, 32, 72, 255};
constexpr Color kNavyBottom{8, 11, 30, 255};
using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;
constexpr Color kAccentTop{255, 164, 72, 255};
constexpr Color kAccentBottom{226, 102, 40, 255};
constexpr Color kAccentLip{150, 60, 24, 255};
constexpr Color kButtonTop{70, 88, 168, 255};
constexpr Color kButtonBottom{46, 60, 126, 255};
constexpr Color kButtonLip{24, 32, 76, 255};
constexpr Color kButtonRim{138, 158, 236, 255};
constexpr Color kPanelTop{32, 41, 86, 255};
constexpr Color kPanelBottom{20, 26, 60, 255};
constexpr Color kPanelRim{78, 96, 170, 255};
constexpr Color kWell{12, 16, 38, 255};
constexpr Color kGrid{24, 31, 64, 255};
constexpr Color kWellRim{70, 88, 156, 255};
// The lock tile's face starts from this colour and the keyhole is drawn in it, so the keyhole
// looks cut through the padlock.
constexpr Color kLocked{26, 32, 64, 255};
constexpr Color kOff{236, 84, 92, 255};

constexpr float kPi = std::numbers::pi_v<float>;

float Deg(float d) {
    return d * kPi / 180.0f;
}

// A canvas's size in the forms painters need: integers for pixel loops, floats for distances.
struct Shape {
    int w;
    int h;
    float fw;
    float fh;
    Point c;
    float d;  // the shorter side
};

// The centre is in the coordinates Fill samples, where a pixel's middle is at a half: a canvas 5
// wide has its centre at 2.5, the middle of pixel 2.
Shape ShapeOf(const Paint& p) {
    const float fw = static_cast<float>(p.Width());
    const float fh = static_cast<float>(p.Height());
    return {p.Width(), p.Height(), fw, fh, {fw / 2, fh / 2}, std::min(fw, fh)};
}

// A vertical gradient between two colours over [top, bottom].
auto Vertical(Color top, Color bottom, float y0, float y1) {
    // A fill walks its rows pixel by pixel: the row's colour is mixed once.
    return [=, row = -1.0f, colour = top](Point p) mutable {
        // Sample rows sit at y + 0.5, so the starting row of -1 matches none and the first sample
        // is mixed. The cache belongs to one gradient object, so each fill makes its own.
        if (p.y != row) {
            row = p.y;
            // The divisor is at least 1, so a gradient of no height does not divide by zero. Mix
            // clamps the fraction, so rows above y0 keep the top colour and rows below y1 the
            // bottom one.
            colour = Mix(top, bottom, (p.y - y0) / std::max(1.0f, y1 - y0));
        }
        return colour;
    };
}

// --- cells: a bevelled square in its colour, with the colour's own pattern ---

struct CellLook {
    Color base;
    int pattern;  // the colour value picks its pattern
};

// Gives the look for a colour value, or none for 0, 8 and everything beyond 9. The case numbers
// are part of the art names, and IsMissionKind accepts the same set shifted by ten, so a new
// colour has to be added in both places.
std::optional<CellLook> CellOf(int colour) {
    switch (colour) {
        case 1:
            return CellLook{{86, 198, 255, 255}, 1};  // light blue: dot
        case 2:
            return CellLook{{52, 98, 232, 255}, 2};  // deep blue: stripe
        case 3:
            return CellLook{{80, 204, 110, 255}, 3};  // green: cross
        case 4:
            return CellLook{{255, 148, 46, 255}, 4};  // orange: ring
        case 5:
            return CellLook{{170, 96, 238, 255}, 5};  // purple: diamond
        case 6:
            return CellLook{{238, 70, 84, 255}, 6};  // red: triangle
        case 7:
            return CellLook{{252, 212, 62, 255}, 7};  // yellow: hollow square
        case 9:
            return CellLook{{128, 136, 154, 255}, 9};  // grey: X
        default:
            return std::nullopt;
    }
}

// Distance to a pattern around c, where r is its nominal radius. Shapes are joined by taking the
// smaller distance and hollowed by taking the absolute distance less half the line's thickness;
// both keep the result a distance that Fill can skip by.
float PatternDistance(int pattern, Point p, Point c, float r) {
    switch (pattern) {
        case 1:
            return sdf::Circle(p, c, r * 0.62f);
        case 2:
            return sdf::Box(p, c, {r * 1.05f, r * 0.32f}, r * 0.16f);
        case 3:
            return std::min(sdf::Box(p, c, {r * 1.0f, r * 0.28f}, 0),
                            sdf::Box(p, c, {r * 0.28f, r * 1.0f}, 0));
        case 4:
            // The outline lies at 0.74 r and is 0.25 r thick to each side, so the ring covers 0.49
            // r to 0.99 r.
            return std::abs(sdf::Circle(p, c, r * 0.74f)) - r * 0.25f;
        case 5: {
            const std::array<Point, 4> v{{{c.x, c.y - r * 1.1f},
                                          {c.x + r * 1.1f, c.y},
                                          {c.x, c.y + r * 1.1f},
                                          {c.x - r * 1.1f, c.y}}};
            return sdf::Polygon(p, v);
        }
        case 6: {
            const std::array<Point, 3> v{{{c.x, c.y - r * 1.05f},
                                          {c.x + r * 1.1f, c.y + r * 0.85f},
                                          {c.x - r * 1.1f, c.y + r * 0.85f}}};
            return sdf::Polygon(p, v);
        }
        case 7:
            return std::abs(sdf::Box(p, c, {r * 0.8f, r * 0.8f}, r * 0.12f)) - r * 0.21f;
        case 9:
            return std::min(sdf::Segment(p, {c.x - r * 0.8f, c.y - r * 0.8f},
                                         {c.x + r * 0.8f, c.y + r * 0.8f}),
                            sdf::Segment(p, {c.x + r * 0.8f, c.y - r * 0.8f},
                                         {c.x - r * 0.8f, c.y + r * 0.8f})) -
                   r * 0.24f;
        default:
            // Far from every pixel, so Fill finds no coverage and skips each row at once.
            return 1e9f;
    }
}

// Perceived brightness from 0 to 1, with green weighing most. PaintCell uses it to choose dark or
// light ink.
float Luminance(Color c) {
    return (0.299f * static_cast<float>(c.r) + 0.587f * static_cast<float>(c.g) +
            0.114f * static_cast<float>(c.b)) /
           255.0f;
}

// Sets each pixel to an opaque colour first, then blends the gloss and the pattern over it, so the
// whole cell stays opaque. It fills the canvas it is given, so a cell that is part of a larger
// picture is painted on its own canvas and composited.
void PaintCell(Paint& paint, const CellLook& look, float unit) {
    const Shape s = ShapeOf(paint);
    // At least a pixel wide, so small cells still show a dark edge between neighbours. A 40 pixel
    // cell at unit 1 gets a gap of 1.4 and a bevel of 5.6, so its face starts 7 pixels in.
    const float gap = std::max(1.0f, 0.035f * s.d);
    const float bevel = std::max(1.5f * unit, 0.14f * s.d);
    const Color rim = Mix(look.base, kBlack, 0.6f);
    const Color top = Mix(look.base, kWhite, 0.45f);
    const Color left = Mix(look.base, kWhite, 0.22f);
    const Color right = Mix(look.base, kBlack, 0.22f);
    const Color bottom = Mix(look.base, kBlack, 0.42f);
    const Color faceTop = Mix(look.base, kWhite, 0.12f);
    const Color faceBottom = Mix(look.base, kBlack, 0.06f);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float l = px, t = py, r = s.fw - px, b = s.fh - py;
            // The distance to the nearest side decides the layer: rim, then bevel, then face.
            const float m = std::min(std::min(l, t), std::min(r, b));
            Color c;
            if (m < gap) {
                c = rim;
            } else if (m < gap + bevel) {
                // The nearest side gives the bevel its shade, light from the top left. Comparing
                // floats for equality is sound here because m is a copy of one of the four. Ties
                // on the corner diagonals go to the earlier test, so pixel (3, 3), 3.5 from both
                // top and left, takes the top shade.
                c = m == t ? top : m == l ? left : m == r ? right : bottom;
            } else {
                // The divisor is kept at 1 or more for cells so small that their bevels meet.
                c = Mix(faceTop, faceBottom,
                        (py - gap - bevel) / std::max(1.0f, s.fh - 2 * (gap + bevel)));
            }
            paint.Set(x, y, c);
        }
    }
    // A soft gloss on the upper face.
    const float inner = gap + bevel;
    // The box covers the upper 70 percent of the face's top half: in a 40 pixel cell it runs from
    // 7 down to 16.1.
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, {s.c.x, inner + (s.fh / 2 - inner) * 0.35f},
                            {s.fw / 2 - inner, (s.fh / 2 - inner) * 0.35f}, 0);
        },
        WithAlpha(kWhite, 28));
    // Ink contrasts with the base. Yellow has a luminance of about 0.81 and gets dark ink, deep
    // blue about 0.39 and gets light; purple and grey, at about 0.53, fall just on the light side.
    const Color ink = Luminance(look.base) > 0.55f ? Mix(look.base, {16, 20, 44, 255}, 0.62f)
                                                   : Mix(look.base, kWhite, 0.62f);
    // Patterns reach at most 1.1 radii across or down, so 8.8 pixels from the centre of a 40 pixel
    // cell, whose face reaches 13.
    const float radius = 0.2f * s.d;
    paint.Fill([&](Point p) { return PatternDistance(look.pattern, p, s.c, radius); }, ink);
}

// The landing shadow: the cell's outline in its colour over a faint wash, so the well's grid
// still shows through.
void PaintShadow(Paint& paint, const CellLook& look, float unit) {
    const Shape s = ShapeOf(paint);
    const float inset = std::max(1.0f, 0.06f * s.d);
    const float width = std::max(1.5f * unit, 0.1f * s.d);
    const Point half{s.fw / 2 - inset, s.fh / 2 - inset};
    paint.Fill([&](Point p) { return sdf::Box(p, s.c, half, 0.12f * s.d); },
               WithAlpha(look.base, 44));
    // The box is drawn in by half the line's width, so the outline's outer edge falls on the edge
    // of the wash instead of spilling past it.
    paint.Fill(
        [&](Point p) {
            return std::abs(
                       sdf::Box(p, s.c, {half.x - width / 2, half.y - width / 2}, 0.12f * s.d)) -
                   width / 2;
        },
        WithAlpha(Mix(look.base, kWhite, 0.2f), 235));
}

// --- faces: buttons, round buttons, cards ---

void RoundedFace(Paint& paint, float unit, Color top, Color bottom, Color lip, float radius) {
    // Paints lip, face and rim in that order. The face is shorter than the canvas by lipH and sits
    // at the top, so the lip shows only along the bottom: at unit 1, a button 60 tall has its face
    // from 0 to 57 and 3 pixels of lip.
    const Shape s = ShapeOf(paint);
    const float lipH = std::max(1.0f, 3 * unit);
    // The lip under the face gives it depth; both span the full width so the middle rows stay
    // opaque and copy fast.
    paint.Fill([&](Point p) { return sdf::Box(p, s.c, {s.fw / 2, s.fh / 2}, radius); }, lip);
    const Point faceCentre{s.c.x, s.c.y - lipH / 2};
    const Point faceHalf{s.fw / 2, s.fh / 2 - lipH / 2};
    paint.Fill([&](Point p) { return sdf::Box(p, faceCentre, faceHalf, radius); },
               Vertical(top, bottom, 0, s.fh - lipH));
    // The rim's centre line lies one rim width inside the face, so the whole line stays on it.
    const float rimWidth = std::max(0.8f, 1.2f * unit);
    paint.Fill(
        [&](Point p) {
            return std::abs(sdf::Box(p, faceCentre, {faceHalf.x - rimWidth, faceHalf.y - rimWidth},
                                     std::max(0.0f, radius - rimWidth))) -
                   rimWidth / 2;
        },
        [&](Point p) {
            // The rim catches light at the top and fades out at six sevenths of the height. The
            // clamp matters: below that point the value is negative, which must not be converted
            // to an unsigned byte.
            return WithAlpha(kButtonRim, static_cast<uint8_t>(std::clamp(
                                             120.0f - 140.0f * p.y / s.fh, 0.0f, 120.0f)));
        });
}

// The round counterpart of RoundedFace, with the lip as a second circle lower down. At 40 pixels
// and unit 1 the radius is 18: the face spans 0.5 to 36.5 and the lip ends at 39.5, which leaves
// half a pixel for the soft edge at both ends.
void RoundFace(Paint& paint, float unit, Color top, Color bottom) {
    const Shape s = ShapeOf(paint);
    const float lipH = std::max(1.0f, 3 * unit);
    const float radius = s.d / 2 - lipH / 2 - 0.5f;
    const Point faceCentre{s.c.x, s.c.y - lipH / 2};
    paint.Fill(
        [&](Point p) {
            return sdf::Circle(p, {s.c.x, s.c.y + lipH / 2}, radius);
        },
        WithAlpha(kButtonLip, 230));
    paint.Fill([&](Point p) { return sdf::Circle(p, faceCentre, radius); },
               Vertical(top, bottom, faceCentre.y - radius, faceCentre.y + radius));
    const float rimWidth = std::max(0.8f, 1.2f * unit);
    paint.Fill(
        [&](Point p) {
            return std::abs(sdf::Circle(p, faceCentre, radius - rimWidth)) - rimWidth / 2;
        },
        [&](Point p) {
            // Fades like the rim of a rounded face, but measured from the top of the circle rather
            // than of the canvas.
            return WithAlpha(
                kButtonRim,
                static_cast<uint8_t>(std::clamp(
                    130.0f - 150.0f * (p.y - faceCentre.y + radius) / (2 * radius), 0.0f, 130.0f)));
        });
}

// --- icons: a round button with a glyph drawn as shapes ---

struct Glyph {
    Point c;  // centre of the face
    float g;  // glyph size
};

// Paints the round button and returns where its glyph goes. The centre is raised by half the lip,
// as RoundFace raises its face, so a change to the lip's height has to be made in both. `dim`
// darkens the face for icons that show something switched off.
Glyph IconFace(Paint& paint, float unit, bool dim = false) {
    RoundFace(paint, unit, dim ? Mix(kButtonTop, kBlack, 0.25f) : kButtonTop,
              dim ? Mix(kButtonBottom, kBlack, 0.25f) : kButtonBottom);
    const Shape s = ShapeOf(paint);
    // An 80 pixel icon at unit 1 gives a glyph centre at y 38.5 and a glyph size of 40. The icons
    // measure themselves in parts of that size.
    return {{s.c.x, s.c.y - std::max(1.0f, 3 * unit) / 2}, s.d * 0.5f};
}

// Subtracting `round` grows the triangle outwards by that much and rounds its corners, so the
// finished shape is larger than the corners given.
void Triangle(Paint& paint, Point a, Point b, Point c, float round, Color colour) {
    const std::array<Point, 3> v{{a, b, c}};
    paint.Fill([&](Point p) { return sdf::Polygon(p, v) - round; }, colour);
}

// The ends are round and reach half the width past a and b, so strokes that share an end point
// join without a notch.
void Stroke(Paint& paint, Point a, Point b, float width, Color colour) {
    paint.Fill([&](Point p) { return sdf::Segment(p, a, b) - width / 2; }, colour);
}

// `end` is the middle of the head's base, not its tip, which lies `size` further along dir. Both
// dir and normal are expected to have length 1 and be at right angles, or the head comes out
// skewed.
void ArrowHead(Paint& paint, Point end, Point dir, Point normal, float size, Color colour) {
    Triangle(paint, {end.x + dir.x * size, end.y + dir.y * size},
             {end.x + normal.x * size * 0.85f, end.y + normal.y * size * 0.85f},
             {end.x - normal.x * size * 0.85f, end.y - normal.y * size * 0.85f}, 0.5f, colour);
}

// A circular arrow; clockwise when `clockwise`, its head at the end it travels to.
void CircularArrow(Paint& paint, Glyph f, bool clockwise, Color colour) {
    const float r = f.g * 0.44f;
    const float width = f.g * 0.15f;
    // Both directions sweep 260 degrees and leave the opening near the bottom: clockwise from 210
    // to 310, the other from 230 to 330. The two are turned a little so the head has room in the
    // gap.
    const float from = clockwise ? Deg(-50) : Deg(-30);
    const float to = clockwise ? Deg(210) : Deg(230);
    paint.Fill([&](Point p) { return sdf::Arc(p, f.c, r, from, to) - width / 2; }, colour);
    // Screen coordinates: y down, so an angle a sits at (cos a, -sin a).
    const float at = clockwise ? from : to;
    const Point end{f.c.x + r * std::cos(at), f.c.y - r * std::sin(at)};
    const Point radial{std::cos(at), -std::sin(at)};
    // Travel direction: clockwise on screen is decreasing angle.
    const Point dir =
        clockwise ? Point{std::sin(at), std::cos(at)} : Point{-std::sin(at), -std::cos(at)};
    // The radius at the arc's end is at right angles to the direction of travel, so it serves as
    // the head's normal.
    ArrowHead(paint, end, dir, radial, f.g * 0.26f, colour);
}

void Speaker(Paint& paint, Glyph f, Point offset, Color colour) {
    const float g = f.g;
    const float x = f.c.x + offset.x, y = f.c.y + offset.y;
    // Corners in order round the outline: a small box at the back, 0.17 g to each side of the
    // middle, that flares to 0.4 g at the front.
    const std::array<Point, 6> v{{{x - 0.46f * g, y - 0.17f * g},
                                  {x - 0.22f * g, y - 0.17f * g},
                                  {x + 0.02f * g, y - 0.4f * g},
                                  {x + 0.02f * g, y + 0.4f * g},
                                  {x - 0.22f * g, y + 0.17f * g},
                                  {x - 0.46f * g, y + 0.17f * g}}};
    paint.Fill([&](Point p) { return sdf::Polygon(p, v) - 0.03f * g; }, colour);
}

void Note(Paint& paint, Glyph f, Color colour) {
    const float g = f.g;
    const Point head{f.c.x - 0.14f * g, f.c.y + 0.28f * g};
    paint.Fill(
        [&](Point p) {
            // A tilted oval head: squash the distance along one diagonal.
            const float dx = p.x - head.x, dy = p.y - head.y;
            // Turns the offset by about 30 degrees and divides the long axis by 1.25, so the head
            // is 0.15 g by about 0.19 g. Dividing keeps the value from growing much faster than
            // one per pixel, which Fill's skipping relies on.
            const float u = (dx * 0.87f + dy * 0.5f) / 1.25f, v = -dx * 0.5f + dy * 0.87f;
            return std::hypot(u, v) - 0.15f * g;
        },
        colour);
    // The stem rises from the head's own height near its right end, so its lower cap is hidden in
    // the head.
    const float stemX = head.x + 0.16f * g;
    Stroke(paint, {stemX, head.y}, {stemX, f.c.y - 0.42f * g}, 0.09f * g, colour);
    Stroke(paint, {stemX, f.c.y - 0.42f * g}, {stemX + 0.26f * g, f.c.y - 0.2f * g}, 0.1f * g,
           colour);
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first is at 90
// degrees, so a point faces up; the sine is subtracted because y grows downwards.
void Star(Paint& paint, Point c, float outer, float inner, Color colour) {
    std::array<Point, 10> v{};
    for (int i = 0; i < 10; ++i) {
        const float a = Deg(90.0f + 36.0f * static_cast<float>(i));
        const float r = i % 2 == 0 ? outer : inner;
        v[static_cast<size_t>(i)] = {c.x + r * std::cos(a), c.y - r * std::sin(a)};
    }
    paint.Fill([&](Point p) { return sdf::Polygon(p, v); }, colour);
}

using Painter = void (*)(Paint&, float);

void PaintBackdrop(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    const Point glow{s.fw * 0.5f, s.fh * 0.16f};
    const float glowRadius = s.fw * 0.95f;
    // One dot sits in the middle of each tile of 28 units. The unit has to be above zero, since
    // the tile size is a divisor.
    const float dot = 28.0f * unit;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            Color c = Mix(kNavyTop, kNavyBottom, py / s.fh);
            const float g =
                std::max(0.0f, 1.0f - std::hypot(px - glow.x, py - glow.y) / glowRadius);
            // Squaring softens the glow's falloff: 28 percent of the lighter colour at its centre,
            // 7 percent halfway out and none at the radius.
            c = Mix(c, {66, 70, 150, 255}, 0.28f * g * g);
            // A faint dot grid, the kind of texture a well-made menu has.
            const float gx = std::fmod(px, dot) - dot / 2, gy = std::fmod(py, dot) - dot / 2;
            // Dots have a radius of 1.2 units and a soft edge a pixel wide; pixels further away
            // keep the background.
            const float cover = std::clamp(1.2f * unit - std::hypot(gx, gy), 0.0f, 1.0f);
            if (cover > 0) c = Mix(c, {120, 140, 220, 255}, 0.1f * cover);
            paint.Set(x, y, c);
        }
    }
}

// Draws the empty well as 11 columns by 19 rows, stretched to the canvas. Cells need not be whole
// pixels, so lines are found from distances rather than by stepping.
void PaintBoard(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    const float cw = s.fw / 11.0f;
    const float ch = s.fh / 19.0f;
    const float line = std::max(1.0f, unit);
    const float rim = std::max(1.5f, 2.0f * unit);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            Color c = Mix(kWell, Mix(kWell, kBlack, 0.35f), py / s.fh);
            const float gx = std::fmod(px, cw), gy = std::fmod(py, ch);
            // Measures to the nearest grid line from either side. At 440 pixels a column is 40
            // wide and a line falls between samples 39.5 and 40.5, half a pixel from both; the
            // extra quarter lets both pass the strict test, where a line one pixel wide would
            // otherwise vanish.
            if (std::min(gx, cw - gx) < line / 2 + 0.25f ||
                std::min(gy, ch - gy) < line / 2 + 0.25f)
                c = kGrid;
            // Tested last, so the rim covers the grid lines that run into it.
            if (std::min(std::min(px, py), std::min(s.fw - px, s.fh - py)) < rim) c = kWellRim;
            paint.Set(x, y, c);
        }
    }
}

void PaintPanel(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    // The quarter of the shorter side keeps small panels from turning into pills.
    const float radius = std::min(26.0f * unit, s.d * 0.25f);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, s.c, {s.fw / 2, s.fh / 2}, radius);
        },
        Vertical(kPanelTop, kPanelBottom, 0, s.fh));
    const float rimWidth = std::max(1.0f, 2.0f * unit);
    paint.Fill(
        [&](Point p) {
            return std::abs(sdf::Box(p, s.c, {s.fw / 2 - rimWidth, s.fh / 2 - rimWidth},
                                     radius - rimWidth)) -
                   rimWidth / 2;
        },
        [&](Point p) {
            // Runs from 200 at the top to 80 at the bottom, so it needs no clamp while p.y stays
            // within the canvas.
            return WithAlpha(kPanelRim, static_cast<uint8_t>(200 - 120 * p.y / s.fh));
        });
    // A warm strip across the top edge ties the cards to the accent.
    paint.Fill(
        [&](Point p) {
            // The strip is 36 percent of the width and runs from 3.4 to 6.6 units below the top,
            // clear of the rim.
            return sdf::Box(p, {s.c.x, 5.0f * unit}, {s.fw * 0.18f, 1.6f * unit}, 1.6f * unit);
        },
        WithAlpha(kAccent, 220));
}

void PaintButton(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    // The corner grows with the height up to a limit: at unit 1 a button 60 tall gets 18, one 100
    // tall gets 22 instead of 30.
    RoundedFace(paint, unit, kButtonTop, kButtonBottom, kButtonLip,
                std::min(s.fh * 0.3f, 22 * unit));
}

void PaintAccentButton(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    RoundedFace(paint, unit, kAccentTop, kAccentBottom, kAccentLip,
                std::min(s.fh * 0.3f, 22 * unit));
}

void PaintRoundButton(Paint& paint, float unit) {
    RoundFace(paint, unit, kButtonTop, kButtonBottom);
}

void PaintLevelCell(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    // PaintLock uses the same radius so that it covers this cell exactly; change the two together.
    RoundedFace(paint, unit, kButtonTop, kButtonBottom, kButtonLip, s.d * 0.2f);
}

void PaintLock(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    // Covers the cell it locks, in the cell's own shape; the padlock sits low, so the cell's
    // number drawn over it stays readable.
    RoundedFace(paint, unit, kLocked, Mix(kLocked, kBlack, 0.2f), Mix(kLocked, kBlack, 0.5f),
                s.d * 0.2f);
    // The padlock's own scale. On a cell of 100 pixels it is 72, and the padlock runs from about
    // 10.6 to 44.4 pixels below the centre, so the upper half stays clear.
    const float d = 0.72f * s.d;
    const Point body{s.c.x, s.c.y + 0.3f * s.d};
    paint.Fill(
        [&](Point p) {
            // From 0 to pi is the upper half of the ring, as angles grow counter-clockwise on
            // screen.
            return sdf::Arc(p, {s.c.x, body.y - 0.12f * d}, 0.12f * d, 0, kPi) - 0.03f * d;
        },
        kMuted);
    // The legs stand at the arc's radius and have its thickness, so they continue its ends; their
    // lower ends disappear into the body, whose top is 0.08 d above body.y.
    Stroke(paint, {s.c.x - 0.12f * d, body.y - 0.12f * d}, {s.c.x - 0.12f * d, body.y}, 0.06f * d,
           kMuted);
    Stroke(paint, {s.c.x + 0.12f * d, body.y - 0.12f * d}, {s.c.x + 0.12f * d, body.y}, 0.06f * d,
           kMuted);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, {body.x, body.y + 0.06f * d}, {0.19f * d, 0.14f * d}, 0.04f * d);
        },
        kMuted);
    paint.Fill(
        [&](Point p) {
            return sdf::Circle(p, {body.x, body.y + 0.05f * d}, 0.035f * d);
        },
        kLocked);
    Stroke(paint, {body.x, body.y + 0.06f * d}, {body.x, body.y + 0.12f * d}, 0.035f * d, kLocked);
}

void PaintNewest(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    paint.Fill(
        [&](Point p) {
            // A radius of half the height makes the ends semicircles. This holds for a canvas at
            // least as wide as it is tall.
            return sdf::Box(p, s.c, {s.fw / 2 - unit, s.fh / 2 - unit}, s.fh / 2 - unit);
        },
        Vertical(kAccent, kAccentBottom, 0, s.fh));
}

void PaintIconLeft(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    // With the rounding added, the arrow reaches 0.40 g to the left and 0.28 g to the right, which
    // places its visual weight near the centre. PaintIconRight mirrors these numbers.
    Triangle(paint, {f.c.x - 0.34f * f.g, f.c.y}, {f.c.x + 0.22f * f.g, f.c.y - 0.36f * f.g},
             {f.c.x + 0.22f * f.g, f.c.y + 0.36f * f.g}, 0.06f * f.g, kInk);
}

void PaintIconRight(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    Triangle(paint, {f.c.x + 0.34f * f.g, f.c.y}, {f.c.x - 0.22f * f.g, f.c.y - 0.36f * f.g},
             {f.c.x - 0.22f * f.g, f.c.y + 0.36f * f.g}, 0.06f * f.g, kInk);
}

void PaintIconDown(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    Triangle(paint, {f.c.x, f.c.y + 0.34f * f.g}, {f.c.x - 0.36f * f.g, f.c.y - 0.22f * f.g},
             {f.c.x + 0.36f * f.g, f.c.y - 0.22f * f.g}, 0.06f * f.g, kInk);
    // The bar lies just above the triangle, with about 0.1 g between them once the rounding and
    // the stroke's width are counted.
    Stroke(paint, {f.c.x - 0.3f * f.g, f.c.y - 0.42f * f.g},
           {f.c.x + 0.3f * f.g, f.c.y - 0.42f * f.g}, 0.09f * f.g, kInk);
}

void PaintIconRotate(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    CircularArrow(paint, f, true, kInk);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, f.c, {0.12f * f.g, 0.12f * f.g}, 0.03f * f.g);
        },
        kAccent);
}

void PaintIconRestart(Paint& paint, float unit) {
    CircularArrow(paint, IconFace(paint, unit), false, kInk);
}

void PaintIconHold(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    const float g = f.g;
    const float w = 0.09f * g;
    // Corners of an open tray, from its upper left round to its upper right; the arrow above
    // points down at the box lying in it.
    const Point a{f.c.x - 0.42f * g, f.c.y - 0.02f * g}, b{f.c.x - 0.42f * g, f.c.y + 0.4f * g};
    const Point c{f.c.x + 0.42f * g, f.c.y + 0.4f * g}, d{f.c.x + 0.42f * g, f.c.y - 0.02f * g};
    Stroke(paint, a, b, w, kInk);
    Stroke(paint, b, c, w, kInk);
    Stroke(paint, c, d, w, kInk);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, {f.c.x, f.c.y + 0.14f * g}, {0.18f * g, 0.18f * g}, 0.04f * g);
        },
        kAccent);
    Triangle(paint, {f.c.x, f.c.y - 0.12f * g}, {f.c.x - 0.17f * g, f.c.y - 0.36f * g},
             {f.c.x + 0.17f * g, f.c.y - 0.36f * g}, 0.03f * g, kInk);
}

// Three sliders, each with its knob at a different place.
void PaintIconOptions(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    const float g = f.g;
    constexpr std::array<float, 3> knobs{-0.2f, 0.22f, -0.05f};
    for (int i = 0; i < 3; ++i) {
        // Indices 0, 1 and 2 give rows at -0.3, 0 and 0.3 g. Each knob is painted after its rail
        // so that it covers it.
        const float y = f.c.y + (static_cast<float>(i) - 1) * 0.3f * g;
        Stroke(paint, {f.c.x - 0.4f * g, y}, {f.c.x + 0.4f * g, y}, 0.07f * g, kInk);
        const float x = f.c.x + knobs[static_cast<size_t>(i)] * g;
        paint.Fill([&](Point p) { return sdf::Circle(p, {x, y}, 0.1f * g); }, kAccent);
    }
}

void PaintIconPause(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    for (float side : {-1.0f, 1.0f}) {
        paint.Fill(
            [&](Point p) {
                return sdf::Box(p, {f.c.x + side * 0.2f * f.g, f.c.y}, {0.09f * f.g, 0.34f * f.g},
                                0.04f * f.g);
            },
            kInk);
    }
}

// Draws both states, so the speaker keeps its place when the icon changes: sound waves when on, a
// dimmed face, muted ink and a cross when off.
void PaintIconSound(Paint& paint, float unit, bool on) {
    const Glyph f = IconFace(paint, unit, !on);
    const Color ink = on ? kInk : kMuted;
    Speaker(paint, f, {-0.04f * f.g, 0}, ink);
    if (on) {
        // Two arcs open 48 degrees to either side of straight right. Their range crosses angle
        // zero, which sdf::Arc handles by wrapping.
        for (float r : {0.26f, 0.44f}) {
            paint.Fill(
                [&](Point p) {
                    return sdf::Arc(p, {f.c.x - 0.02f * f.g, f.c.y}, r * f.g, Deg(-48), Deg(48)) -
                           0.045f * f.g;
                },
                ink);
        }
    } else {
        const float x = f.c.x + 0.3f * f.g, h = 0.14f * f.g;
        Stroke(paint, {x - h, f.c.y - h}, {x + h, f.c.y + h}, 0.09f * f.g, kOff);
        Stroke(paint, {x + h, f.c.y - h}, {x - h, f.c.y + h}, 0.09f * f.g, kOff);
    }
}

void PaintIconMusic(Paint& paint, float unit, bool on) {
    const Glyph f = IconFace(paint, unit, !on);
    Note(paint, f, on ? kInk : kMuted);
    if (!on) {
        Stroke(paint, {f.c.x - 0.4f * f.g, f.c.y - 0.4f * f.g},
               {f.c.x + 0.4f * f.g, f.c.y + 0.4f * f.g}, 0.09f * f.g, kOff);
    }
}

void PaintIconHome(Paint& paint, float unit) {
    const Glyph f = IconFace(paint, unit);
    const float g = f.g;
    // Clockwise from the roof's peak. The eaves stick out 0.14 g past the walls on each side,
    // which makes the outline concave; the polygon distance allows that.
    const std::array<Point, 7> house{{{f.c.x, f.c.y - 0.46f * g},
                                      {f.c.x + 0.48f * g, f.c.y - 0.04f * g},
                                      {f.c.x + 0.34f * g, f.c.y - 0.04f * g},
                                      {f.c.x + 0.34f * g, f.c.y + 0.42f * g},
                                      {f.c.x - 0.34f * g, f.c.y + 0.42f * g},
                                      {f.c.x - 0.34f * g, f.c.y - 0.04f * g},
                                      {f.c.x - 0.48f * g, f.c.y - 0.04f * g}}};
    paint.Fill([&](Point p) { return sdf::Polygon(p, house) - 0.02f * g; }, kInk);
    // The door takes the button's lower face colour, so it reads as an opening.
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, {f.c.x, f.c.y + 0.26f * g}, {0.1f * g, 0.17f * g}, 0.02f * g);
        },
        kButtonBottom);
}

// --- mission icons: each kind of goal its own silhouette, read without its colour ---

// One row of the board: a solid light bar, dark-rimmed so it stands out on the HUD, with faint
// seams between its cells when there is room for them. Solid, so that it still reads as a row
// at a phone's size.
void RowStrip(Paint& paint, Point centre, float width, float height, float unit, bool seams) {
    constexpr int kCells = 5;
    const float rim = std::max(1.0f, 1.2f * unit);
    const Point half{width / 2, height / 2};
    // The dark bar goes down first at full size; the light one, smaller by the rim on every side,
    // leaves its edge showing.
    paint.Fill([&](Point p) { return sdf::Box(p, centre, half, 0.25f * height); },
               Mix(kInk, kBlack, 0.75f));
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, centre, {half.x - rim, half.y - rim}, 0.2f * height);
        },
        Vertical(kWhite, kInk, centre.y - half.y, centre.y + half.y));
    const Color seam = Mix(kInk, kBlack, 0.45f);
    // Five cells need four inner seams: a strip 100 wide has them 30 and 10 pixels to either side
    // of its centre. Without `seams` the loop does not run at all.
    for (int i = 1; seams && i < kCells; ++i) {
        const float x = centre.x - half.x + width * static_cast<float>(i) / kCells;
        Stroke(paint, {x, centre.y - half.y + rim}, {x, centre.y + half.y - rim},
               std::max(0.8f, 0.9f * unit), seam);
    }
}

// Picks the picture from the kind: 1 a star, 2 a single row, 3 to 5 a group of rows, and above 10
// a cell whose colour is the kind less ten. A kind that matches none leaves the canvas
// transparent.
void PaintMission(Paint& paint, int kind, float unit) {
    const Shape s = ShapeOf(paint);
    const float d = s.d;
    if (kind == 1) {
        // Points: a star.
        Star(paint, {s.c.x, s.c.y + 0.03f * d}, 0.5f * d, 0.22f * d, Mix(kAccent, kBlack, 0.45f));
        // Laid over a larger, darker star, whose edge remains as an outline. Both are moved down a
        // little because a star's lower points reach only about 0.81 of its radius: at 0.5 d it
        // spans from -0.47 to about 0.43 d around the centre.
        Star(paint, {s.c.x, s.c.y + 0.03f * d}, 0.42f * d, 0.18f * d, kAccent);
        return;
    }
    const float width = 0.8f * d;
    if (kind == 2) {
        // Rows: one full row bursting, rays above and below it.
        RowStrip(paint, s.c, width, 0.26f * d, unit, true);
        const float ray = std::max(1.5f * unit, 0.08f * d);
        for (float x : {-0.28f, 0.0f, 0.28f}) {
            for (float side : {-1.0f, 1.0f}) {
                // The outer rays lean away from the middle one, which has x 0 and stays upright.
                const float lean = x * 0.3f * d;
                Stroke(paint, {s.c.x + x * d, s.c.y + side * 0.23f * d},
                       {s.c.x + x * d + lean, s.c.y + side * 0.43f * d}, ray, kAccent);
            }
        }
        return;
    }
    if (kind >= 3 && kind <= 5) {
        // Two, three or four rows at once: that many rows held together in an accent frame.
        const int rows = kind - 1;
        const float h = 0.14f * d;
        const float gap = std::max(1.0f * unit, 0.055f * d);
        // With four rows and the proportions of d in force, the stack is 4 * 0.14 + 3 * 0.055 =
        // 0.725 d high; gap and frame bring its half height to about 0.48 d, so it still fits the
        // canvas.
        const float stack = static_cast<float>(rows) * h + static_cast<float>(rows - 1) * gap;
        const float frame = std::max(1.5f * unit, 0.06f * d);
        const Point half{width / 2 + gap + frame, stack / 2 + gap + frame};
        paint.Fill(
            [&](Point p) {
                return std::abs(
                           sdf::Box(p, s.c, {half.x - frame / 2, half.y - frame / 2}, 0.12f * d)) -
                       frame / 2;
            },
            kAccent);
        for (int i = 0; i < rows; ++i) {
            // The first strip's centre is half a row below the top of the stack, and each later
            // one a row and a gap further down.
            RowStrip(paint, {s.c.x, s.c.y - stack / 2 + h / 2 + static_cast<float>(i) * (h + gap)},
                     width - 0.06f * d, h, unit, false);
        }
        return;
    }
    // Kind 12, for example, shows colour 2, the deep blue cell with its stripe.
    if (const auto look = CellOf(kind - 10); kind > 10 && look) {
        // Cells of one colour: a cell of it, its pattern for whoever cannot tell the colour.
        const int side = std::max(3, static_cast<int>(std::lround(d * 0.86f)));
        // The cell gets a canvas of its own because PaintCell fills all it is given; it is then
        // centred on the icon, with the surroundings left transparent.
        Paint cell(side, side);
        PaintCell(cell, *look, unit);
        paint.Composite(cell.Pixels().data(), side, side, side, (s.w - side) / 2, (s.h - side) / 2);
    }
    // Kind 0 has nothing to show.
}

struct Named {
    std::string_view name;
    Painter painter;
};

// A soft white ring: tinted, it lights up a landed cell or a goal's icon.
void PaintPulse(Paint& paint, float unit) {
    const Shape s = ShapeOf(paint);
    const float width = std::max(2 * unit, 0.09f * s.d);
    // The ring's centre line is one line width in from the canvas edge, so the ring stays inside;
    // the fainter fill that follows lights the area it encloses.
    paint.Fill(
        [&](Point p) {
            return std::abs(sdf::Box(p, s.c, {s.fw / 2 - width, s.fh / 2 - width}, 0.22f * s.d)) -
                   width / 2;
        },
        kWhite);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, s.c, {s.fw / 2 - width, s.fh / 2 - width}, 0.22f * s.d);
        },
        WithAlpha(kWhite, 60));
}

// The size is written out and must match the entries: a larger one would compile and leave entries
// with an empty name and a null painter. Painters with an on and off state are wrapped in lambdas
// without captures, which convert to the plain function pointer.
constexpr std::array<Named, 23> kPainters{{
    {"pulse", PaintPulse},
    {"icon-options", PaintIconOptions},
    {"backdrop", PaintBackdrop},
    {"board", PaintBoard},
    {"panel", PaintPanel},
    {"button", PaintButton},
    {"button-accent", PaintAccentButton},
    {"round-button", PaintRoundButton},
    {"level-cell", PaintLevelCell},
    {"lock", PaintLock},
    {"newest", PaintNewest},
    {"icon-left", PaintIconLeft},
    {"icon-right", PaintIconRight},
    {"icon-down", PaintIconDown},
    {"icon-rotate", PaintIconRotate},
    {"icon-hold", PaintIconHold},
    {"icon-pause", PaintIconPause},
    {"icon-sound-on", [](Paint& p, float u) { PaintIconSound(p, u, true); }},
    {"icon-sound-off", [](Paint& p, float u) { PaintIconSound(p, u, false); }},
    {"icon-music-on", [](Paint& p, float u) { PaintIconMusic(p, u, true); }},
    {"icon-music-off", [](Paint& p, float u) { PaintIconMusic(p, u, false); }},
    {"icon-home", PaintIconHome},
    {"icon-restart", PaintIconRestart},
}};

// Reads the number that makes up the whole rest of the name. With the prefix "cell-", "cell-3"
// gives 3, while "cell-", "cell-3x" and a number too large for an int give nothing. A minus sign
// is accepted, so callers check the range.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    int value = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Goal kinds 0 to 5, then ten plus each colour that CellOf knows; 18 is left out because colour 8
// has no look. Kind 0 is valid and gives an empty picture.
bool IsMissionKind(int k) {
    return (k >= 0 && k <= 5) || (k >= 11 && k <= 17) || k == 19;
}

}  // namespace

bool IsFillArt(std::string_view name) {
    return name == "dim";
}

namespace {

// Two rows settled at the bottom, a piece falling into the gap: four cells across and down,
// `cell` pixels each, from (left, top).
void PaintIconCells(Paint& paint, int cell, int left, int top, float unit) {
    // A cell's place, counted in cells from the top left with y downwards, and its colour value.
    struct Placed {
        int x;
        int y;
        int colour;
    };
    constexpr std::array<Placed, 10> cells{{{0, 3, 1},
                                            {1, 3, 3},
                                            {2, 3, 4},
                                            {3, 3, 5},
                                            {0, 2, 6},
                                            {2, 2, 2},
                                            {3, 2, 7},
                                            {1, 0, 7},
                                            {1, 1, 4},
                                            {2, 1, 4}}};
    for (const Placed& c : cells) {
        Paint one(cell, cell);
        // The one top cell listed as colour 7 is painted as 4, so the three cells of the falling
        // piece match, while the settled yellow cell in row 2 keeps its colour. The look is used
        // unchecked, so colours in this list must be ones CellOf knows.
        PaintCell(one, *CellOf(c.colour == 7 && c.y == 0 ? 4 : c.colour), unit);
        paint.Composite(one.Pixels().data(), cell, cell, cell, left + c.x * cell, top + c.y * cell);
    }
}

}  // namespace

Paint PaintAppIcon(int size) {
    Paint paint(size, size);
    // The icon is designed on a grid of 128, so one unit is one of those steps at whatever size is
    // asked for.
    const float unit = static_cast<float>(size) / 128.0f;
    const Shape s = ShapeOf(paint);
    paint.Fill(
        [&](Point p) {
            return sdf::Box(p, s.c, {s.fw / 2 - unit, s.fh / 2 - unit}, 24 * unit);
        },
        Vertical(kNavyTop, kNavyBottom, 0, s.fh));
    // Multiplies before dividing, as 22 / 128 alone is 0 in integers. At 128 the cells are 22
    // pixels and start at (20, 22); at 64 they are 11 and start at (10, 11).
    const int cell = std::max(2, size * 22 / 128);
    PaintIconCells(paint, cell, (size - 4 * cell) / 2, size * 22 / 128, unit);
    // The line is two units thick and its outer edge meets the background's edge, one unit in from
    // the canvas.
    paint.Fill(
        [&](Point p) {
            return std::abs(
                       sdf::Box(p, s.c, {s.fw / 2 - 2 * unit, s.fh / 2 - 2 * unit}, 22 * unit)) -
                   unit;
        },
        WithAlpha(kAccent, 200));
    return paint;
}

// Paints the background out to the canvas edges with no rounded corners or rim, since a maskable
// icon is cut to shape by the platform that shows it.
Paint PaintMaskableIcon(int size) {
    Paint paint(size, size);
    const float unit = static_cast<float>(size) / 128.0f;
    const Shape s = ShapeOf(paint);
    paint.Fill([](Point) { return -1.0f; }, Vertical(kNavyTop, kNavyBottom, 0, s.fh));
    // Four cells of 18/128 make a square whose corners are 0.398 of the side from the centre,
    // inside the 0.4 that every shape keeps.
    const int cell = std::max(2, size * 18 / 128);
    const int side = 4 * cell;
    // At 192 the cells are 27 pixels and the block 108, which leaves 42 on each side.
    PaintIconCells(paint, cell, (size - side) / 2, (size - side) / 2, unit);
    return paint;
}

// Returns nothing for a name it does not know, so a caller can tell that from a picture that came
// out blank. A numbered name whose number is out of range ends its search at once; one whose tail
// is not a number falls through to the table.
std::optional<Paint> PaintArt(std::string_view name, int width, int height, float unit) {
    Paint paint(width, height);
    if (IsFillArt(name)) {
        // A distance of -1 everywhere means full coverage, so the canvas becomes solid white.
        paint.Fill([](Point) { return -1.0f; }, kWhite);
        return paint;
    }
    if (const auto colour = NumberAfter(name, "cell-")) {
        const auto look = CellOf(*colour);
        if (!look || *colour == 0) return std::nullopt;
        PaintCell(paint, *look, unit);
        return paint;
    }
    if (const auto colour = NumberAfter(name, "shadow-")) {
        const auto look = CellOf(*colour);
        if (!look) return std::nullopt;
        PaintShadow(paint, *look, unit);
        return paint;
    }
    if (const auto kind = NumberAfter(name, "mission-")) {
        if (!IsMissionKind(*kind)) return std::nullopt;
        PaintMission(paint, *kind, unit);
        return paint;
    }
    // Names must match in full. An entry whose name began with a family prefix and ended in a
    // number would not be reached, because those are answered above.
    for (const Named& n : kPainters) {
        if (n.name == name) {
            n.painter(paint, unit);
            return paint;
        }
    }
    return std::nullopt;
}

}  // namespace art
