// The renderer the window picks: software where GL would only run on the CPU.

#include <gtest/gtest.h>

#include "platform/sdl/window.h"

namespace platform_tests {
namespace {

TEST(RendererChoiceTest, SoftwareRendererWhereGlWouldRunOnTheCpu) {
    struct Case {
        const char* renderDriver;
        bool gpu;
        const char* libglSoftware;
        bool software;
    };
    const Case cases[] = {
        {nullptr, false, nullptr, true},     // no GPU: GL would be Mesa on the CPU
        {nullptr, true, nullptr, false},     // a GPU: accelerated
        {nullptr, true, "1", true},          // Mesa told to rasterise on the CPU
        {nullptr, true, "0", false},         // ... or told not to
        {"", false, nullptr, true},          // an empty hint is no choice
        {"opengl", false, nullptr, false},   // the player's choice stands
        {"software", true, nullptr, false},  // (SDL itself honours it)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sdl::PreferSoftwareRenderer(c.renderDriver, c.gpu, c.libglSoftware),
                  c.software)
            << (c.renderDriver ? c.renderDriver : "(none)") << " gpu=" << c.gpu;
    }
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                             "Gallium 0.4 on SWR", "Software Rasterizer"}) {
        EXPECT_TRUE(platform::sdl::SoftwareGlRenderer(name)) << name;
    }
    for (const char* name : {"", "AMD Radeon RX 6600 (radeonsi, navi23)",
                             "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}) {
        EXPECT_FALSE(platform::sdl::SoftwareGlRenderer(name)) << name;
    }
}

}  // namespace
}  // namespace platform_tests
