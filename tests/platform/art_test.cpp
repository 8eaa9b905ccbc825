// The painted art as the SDL backend's textures.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "platform/sdl/screenshot.h"
#include "screen_fixture.h"

namespace platform_tests {
namespace {

// Requests a picture name that has no painter three times, then draws the first result and reads a
// pixel back.
TEST(ArtTest, UnknownPictureIsAMagentaBoxLoggedOnce) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    platform::sdl::OffscreenScreen screen(64, 64);
    auto& art = screen.Scene().Art();
    const auto first = art.Get("no-such-picture", 10, 10);
    art.Get("no-such-picture", 10, 10);
    // A new size under the same name must not log again: three requests, two sizes, one line.
    art.Get("no-such-picture", 20, 20);
    EXPECT_EQ(log.Count("art: no picture is named 'no-such-picture'; drawn as a magenta box"), 1);
    ASSERT_NE(first.texture, nullptr);
    // The box covers pixels 0 to 9 each way, so (5, 5) lies inside it.
    SDL_Rect dst{0, 0, 10, 10};
    SDL_RenderCopy(screen.Renderer(), first.texture, nullptr, &dst);
    const engine::Color c = screen.PixelAt(5, 5);
    EXPECT_TRUE(Near(c, {255, 0, 255, 255}, 0));
}

}  // namespace
}  // namespace platform_tests
