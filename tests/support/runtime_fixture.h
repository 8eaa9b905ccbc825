#pragma once
// A runtime with the headless backend, a temp data dir and a quiet, captured log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/headless/headless_backend.h"

namespace testing_support {

// A fresh folder under the system temp dir, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest();
    ~RuntimeTest() override;

    // Opens DATA_DIR/settings.db in the temp dir.
    void OpenSettings();
    // Ends the runtime as the application quitting would, then starts a new one on the same
    // data dir (a restart of the app).
    void Restart();

    engine::Runtime& Rt() { return *runtime; }
    platform::headless::HeadlessBackend& Backend() { return *backend; }
    engine::SceneObject* Create(const std::string& name, engine::Transform* parent = nullptr) {
        return runtime->CreateObject(name, parent);
    }
    void Frames(int n) { backend->RunFrames(n); }

    TempDir dataDir;
    engine::CapturingLog log;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<platform::headless::HeadlessBackend> backend;
};

}  // namespace testing_support
