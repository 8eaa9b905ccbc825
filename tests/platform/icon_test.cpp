// The program's icon, written as a PNG.

#include <SDL_image.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform_tests
