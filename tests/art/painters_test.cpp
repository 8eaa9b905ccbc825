// The pictures as the painters make them, pixel by pixel on the CPU: no renderer.

#include "art/painters.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace art_tests {
namespace {

TEST(ArtTest, EverySceneSpriteHasAPicture) {
    std::vector<std::string> names = {
        "backdrop",      "board",          "dim",           "panel",
        "button",        "button-accent",  "round-button",  "level-cell",
        "lock",          "newest",         "icon-left",     "icon-right",
        "icon-down",     "icon-rotate",    "icon-hold",     "icon-pause",
        "icon-sound-on", "icon-sound-off", "icon-music-on", "icon-music-off",
        "icon-home",     "icon-restart"};
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9}) names.push_back(fmt::format("cell-{}", c));
    for (int k : {0, 1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 19})
        names.push_back(fmt::format("mission-{}", k));
    for (const std::string& n : names) {
        const auto paint = art::PaintArt(n, 48, 48, 1);
        ASSERT_TRUE(paint.has_value()) << n;
        EXPECT_EQ(paint->IsBlank(), n == "mission-0") << n;
    }
    for (const char* n : {"cell-0", "cell-8", "mission-18", "mission-6", "nothing"}) {
        EXPECT_FALSE(art::PaintArt(n, 48, 48, 1).has_value()) << n;
    }
}

TEST(ArtTest, AFillPaintsWhatEveryPixelOfItsShapeGives) {
    // Fill skips the pixels a distance says are clear of the shape; each shape kind, thin and
    // small on a large picture where the skips are long, must come out as a pixel-by-pixel pass.
    using art::Point;
    namespace sdf = art::sdf;
    const std::array<Point, 5> star{{{40, 20}, {70, 60}, {30, 90}, {12, 70}, {25, 40}}};
    const std::vector<std::function<float(Point)>> shapes = {
        [](Point p) {
            return std::abs(sdf::Box(p, {150, 100}, {140, 90}, 20)) - 1;
        },
        [](Point p) {
            return sdf::Circle(p, {250, 40}, 3.3f);
        },
        [&](Point p) { return sdf::Polygon(p, star) - 0.4f; },
        [](Point p) {
            return sdf::Arc(p, {200, 140}, 30, 0.3f, 4.0f) - 1.5f;
        },
        [](Point p) {
            return sdf::Segment(p, {5, 190}, {290, 150}) - 0.7f;
        },
        [](Point p) {
            return std::min(sdf::Box(p, {100, 30}, {4, 2}, 1), sdf::Circle(p, {280, 180}, 8));
        },
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        art::Paint filled(300, 200);
        art::Paint expected(300, 200);
        const engine::Color c{200, 120, 40, 230};
        filled.Fill(shapes[i], c);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const float d =
                    shapes[i]({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0) expected.Blend(x, y, c, coverage);
            }
        }
        EXPECT_EQ(filled.Pixels(), expected.Pixels()) << "shape " << i;
        EXPECT_FALSE(filled.IsBlank()) << "shape " << i;
    }
}

TEST(ArtTest, EachCellColourCarriesAPatternOfItsOwn) {
    // Told apart without colour: compare where each cell's pattern is, ignoring hue.
    const std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7, 9};
    std::vector<std::vector<bool>> masks;
    for (int c : colours) {
        const auto paint = art::PaintArt(fmt::format("cell-{}", c), 40, 40, 1);
        const engine::Color face = paint->At(8, 32);
        std::vector<bool> mask;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) {
                const engine::Color p = paint->At(x, y);
                mask.push_back(
                    std::abs(p.r - face.r) + std::abs(p.g - face.g) + std::abs(p.b - face.b) > 90);
            }
        }
        masks.push_back(mask);
    }
    for (size_t i = 0; i < masks.size(); ++i) {
        for (size_t j = i + 1; j < masks.size(); ++j) {
            int differ = 0;
            for (size_t k = 0; k < masks[i].size(); ++k)
                differ += masks[i][k] != masks[j][k] ? 1 : 0;
            EXPECT_GT(differ, 25) << "cell-" << colours[i] << " and cell-" << colours[j];
        }
    }
}

TEST(ArtTest, EveryGoalIconHasASilhouetteOfItsOwnAtAPhonesSize) {
    // 56 canvas pixels on a 360 x 640 screen; compared in grey, as a colour-blind player sees
    // them: where the icon is drawn and where it is bright.
    constexpr int kSide = 37;
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 19};
    std::vector<std::vector<int>> looks;
    for (int k : kinds) {
        const auto paint = art::PaintArt(fmt::format("mission-{}", k), kSide, kSide, 2.0f / 3);
        ASSERT_TRUE(paint.has_value()) << k;
        std::vector<int> look;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const engine::Color p = paint->At(x, y);
                const int grey = (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
                look.push_back(p.a < 128 ? 0 : grey < 150 ? 1 : 2);
            }
        }
        looks.push_back(look);
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        for (size_t j = i + 1; j < looks.size(); ++j) {
            int differ = 0;
            for (size_t p = 0; p < looks[i].size(); ++p) differ += looks[i][p] != looks[j][p];
            EXPECT_GT(differ, 40) << "mission-" << kinds[i] << " and mission-" << kinds[j];
        }
    }
}

TEST(IconTest, TheMaskableIconFillsItsSquareAndKeepsItsCellsInTheSafeCircle) {
    // A home screen cuts it to a circle, a squircle or a rounded square: nothing may show
    // through anywhere, and only the circle of four fifths of the side is sure to stay.
    for (const int size : {192, 512}) {
        SCOPED_TRACE(size);
        const art::Paint icon = art::PaintMaskableIcon(size);
        int seeThrough = 0;
        int drawn = 0;
        double farthest = 0;
        const double centre = size / 2.0;
        for (int y = 0; y < size; ++y) {
            const engine::Color ground = icon.At(0, y);
            for (int x = 0; x < size; ++x) {
                const engine::Color p = icon.At(x, y);
                if (p.a != 255) ++seeThrough;
                if (std::abs(p.r - ground.r) + std::abs(p.g - ground.g) +
                        std::abs(p.b - ground.b) <=
                    60)
                    continue;
                ++drawn;
                farthest = std::max(farthest, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
            }
        }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_GT(drawn, size * size / 8) << "the cells are drawn";
        EXPECT_LE(farthest, 0.4 * size);
    }
}

}  // namespace
}  // namespace art_tests
