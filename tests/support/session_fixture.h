#pragma once
// The whole game on a temp data dir, driven through its controls by the headless backend.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scene/session.h"
#include "engine/json.h"
#include "engine/log.h"
#include "platform/headless/headless_backend.h"
#include "support/runtime_fixture.h"

namespace testing_support {

class SessionTest : public ::testing::Test {
protected:
    SessionTest();
    ~SessionTest() override;

    // Starts the game (again) on the same data dir; `options` may set levels and ads.
    void Launch(SessionOptions options = {});
    // Quits the running game as closing the app would, and starts it again.
    void Relaunch();
    void Quit();

    engine::Runtime& Rt() { return session->Runtime(); }
    platform::headless::HeadlessBackend& Backend() { return *backend; }
    void Frames(int n) { backend->RunFrames(n); }
    void Seconds(double s) { backend->RunSeconds(s); }
    // Presses a control by name and runs the frame that delivers it.
    void Click(const std::string& control);
    void Press(const std::string& control);
    void Release(const std::string& control);
    // One script action ("level 2", "mode classic", ...) and the frame that delivers it.
    void Act(const std::string& action);
    engine::JsonValue State();
    // Every key of the settings store with its value, read from the file.
    std::vector<std::pair<std::string, std::string>> StoredKeys();

    TempDir dataDir;
    engine::CapturingLog log;
    SessionOptions lastOptions;
    std::unique_ptr<Session> session;
    std::unique_ptr<platform::headless::HeadlessBackend> backend;
};

// A level board of 19 rows of 11 cells, top row first, from text rows of digits and dots.
LevelInfo MakeLevel(const std::string& name, const std::vector<std::string>& rowsTopFirst,
                    Mission first, Mission second = {});

}  // namespace testing_support
