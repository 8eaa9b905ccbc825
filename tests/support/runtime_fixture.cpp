/*
 * Gives each test its own temporary folder and an engine runtime driven by the headless backend.
 * The backend is built on the runtime, so it goes first whenever both are torn down.
 */
#include "support/runtime_fixture.h"

#include <atomic>
#include <random>

#include "engine/random.h"

namespace testing_support {

TempDir::TempDir() {
    // The random number keeps test processes apart, the counter the folders within one process.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path = std::filesystem::temp_directory_path() /
           ("stackfall-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

RuntimeTest::RuntimeTest() {
    engine::Log::SetStderr(false);
    engine::Random::Seed(1);
    runtime = std::make_unique<engine::Runtime>();
    backend = std::make_unique<platform::headless::HeadlessBackend>(*runtime);
}

RuntimeTest::~RuntimeTest() {
    backend.reset();
    runtime.reset();
}

void RuntimeTest::OpenSettings() {
    runtime->OpenSettings(dataDir.File("settings.db"));
}

void RuntimeTest::Restart() {
    // Asked now, because the old runtime is gone by the time the store is reopened.
    const bool hadSettings = runtime->HasSettings();
    runtime->Quit();
    backend.reset();
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    backend = std::make_unique<platform::headless::HeadlessBackend>(*runtime);
    if (hadSettings) OpenSettings();
}

}  // namespace testing_support
