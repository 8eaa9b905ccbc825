// Determinism across versions: a stored script played from a stored seed must end on the state
// whose hash is kept beside it. A change of the rules that moves the hash updates replay.hash in
// the same commit, on purpose (STACKFALL_UPDATE_GOLDEN=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "engine/json.h"
#include "support/runtime_fixture.h"
#include "support/session_fixture.h"
#include "support/stored_values.h"

namespace {

const std::string kGoldenDir = STACKFALL_SOURCE_DIR "/tests/app/golden";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// FNV-1a, 64 bits: small, and the same on every platform.
uint64_t Fnv1a(const std::string& text, uint64_t hash = 14695981039346656037ull) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t SeedOf(const std::string& script) {
    const std::string marker = "# seed ";
    const size_t at = script.find(marker);
    if (at == std::string::npos) return 0;
    return std::stoull(script.substr(at + marker.size()));
}

TEST(GoldenReplayTest, TheStoredScriptEndsOnTheStoredHash) {
    engine::Log::SetStderr(false);
    const std::string script = ReadFile(kGoldenDir + "/replay.txt");
    ASSERT_FALSE(script.empty()) << "no script in " << kGoldenDir;
    testing_support::TempDir dir;

    HeadlessRunOptions run;
    run.session.dataDir = dir.Path();
    run.session.seed = SeedOf(script);
    run.session.ads = "simulated";
    run.script = ParseScript(script);
    run.stateOut = dir.File("state.json");
    ASSERT_EQ(RunHeadless(run), 0);

    const std::string state = ReadFile(run.stateOut);
    uint64_t hash = Fnv1a(state);
    for (const auto& [key, value] : testing_support::StoredValues(dir.File("settings.db"))) {
        hash = Fnv1a(key + "=" + value + "\n", hash);
    }
    const std::string actual = fmt::format("{:016x}", hash);

    // What the script is there to cover still happens, so a new hash is never a hollow one.
    const engine::JsonValue end = engine::ParseJson(state);
    EXPECT_EQ(end["unlockedLevels"].get<int>(), 6) << "the five levels are no longer won";
    EXPECT_EQ(end["mode"].get<std::string>(), "Classic");

    if (const char* update = std::getenv("STACKFALL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(kGoldenDir + "/replay.hash", std::ios::trunc) << actual << '\n';
        GTEST_SKIP() << "replay.hash rewritten: " << actual;
    }
    std::string kept = ReadFile(kGoldenDir + "/replay.hash");
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
    EXPECT_EQ(actual, kept) << "The replay no longer ends where it did. If the rules changed on "
                               "purpose, run this test with STACKFALL_UPDATE_GOLDEN=1 and commit "
                               "replay.hash with the change. The state it ends on:\n"
                            << state;
}

}  // namespace
