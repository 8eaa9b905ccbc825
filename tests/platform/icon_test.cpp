// The program's icons, painted by its own art code.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/painters.h"
#include "platform/sdl/screenshot.h"
#include "support/runtime_fixture.h"

namespace platform_tests {
namespace {

TEST(IconTest, ProgramPaintsItsIconAsAPng) {
    testing_support::TempDir out;
    ASSERT_TRUE(platform::sdl::WriteIcon(out.File("icon.png"), 256));
    platform::sdl::SurfacePtr png(IMG_Load(out.File("icon.png").c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 256);
    EXPECT_EQ(png->h, 256);
}

TEST(IconTest, TheMaskableIconFillsItsSquareAndKeepsItsCellsInTheSafeCircle) {
    // A home screen cuts it to a circle, a squircle or a rounded square: nothing may show
    // through anywhere, and only the circle of four fifths of the side is sure to stay.
    for (const int size : {192, 512}) {
        SCOPED_TRACE(size);
        const platform::sdl::Paint icon = platform::sdl::PaintMaskableIcon(size);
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
}  // namespace platform_tests
