// PNG pictures of a headless run's last frame.

#include "platform/sdl/screenshot.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "engine/log.h"
#include "support/runtime_fixture.h"

namespace platform_tests {
namespace {

TEST(ScreenshotTest, ScreenshotOfAHeadlessRunIsAPngOfTheLastFrame) {
    engine::CapturingLog log;
    engine::Log::SetStderr(false);
    testing_support::TempDir out;
    HeadlessRunOptions run;
    run.session.dataDir = out.Path() / "data";
    run.session.ads = "none";
    run.script = ParseScript("0.2 mode classic\n");
    run.seconds = 1;
    const std::string path = out.File("last.png");
    run.beforeQuit = [&](engine::Runtime& rt) { return platform::sdl::WriteScreenshot(rt, path); };
    EXPECT_EQ(RunHeadless(run), 0);
    platform::sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);

    // A phone's screen: the same frame scaled down to it.
    run.beforeQuit = [&](engine::Runtime& rt) {
        return platform::sdl::WriteScreenshot(rt, path, 360, 640);
    };
    EXPECT_EQ(RunHeadless(run), 0);
    png.reset(IMG_Load(path.c_str()));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 360);
    EXPECT_EQ(png->h, 640);

    // A picture that cannot be written fails the run, and says why.
    run.beforeQuit = [&](engine::Runtime& rt) {
        return platform::sdl::WriteScreenshot(rt, out.File("no-such-dir/x.png"));
    };
    EXPECT_EQ(RunHeadless(run), 1);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error && l.text.starts_with("cannot write the picture");
    }));
}

}  // namespace
}  // namespace platform_tests
