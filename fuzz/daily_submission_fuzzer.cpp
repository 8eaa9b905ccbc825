// A submission to the daily board on any bytes, read as the server reads a request's body and,
// where that takes it, checked as a verifier checks it: played headless on the day's pieces.
// Nothing may crash, and nothing may count that does not play to the score it claims.
//
// The store's files live in memory (memory_vfs.h). FUZZ_LOG=1 shows the game's log.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "engine/log.h"
#include "memory_vfs.h"
#include "replay/replay.h"
#include "server/daily_check.h"
#include "server/daily_server.h"

namespace {

// The day the seeds were recorded on.
constexpr int32_t kToday = 20270103;
// A few seconds of play: longer games play the same code for longer.
constexpr uint64_t kMostFrames = 4000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(getenv("FUZZ_LOG") != nullptr);
    fuzzing::MemoryVfs::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = ReadSubmission(std::string_view(reinterpret_cast<const char*>(data), size), kToday);
    if (const auto* refused = std::get_if<Refusal>(&read)) {
        if (refused->error.empty() || refused->status < 400) __builtin_trap();
        return 0;
    }
    const auto& sub = std::get<DailySubmission>(read);
    if (!ValidPlayer(sub.player) || !ValidName(sub.name)) __builtin_trap();
    try {
        uint64_t frames = 0;
        for (const ReplaySegment& s : ParseReplay(sub.replay).segments) frames += s.frames;
        if (frames > kMostFrames) return 0;
    } catch (const ReplayError&) {
        // The check must refuse it too.
    }
    const DailyVerdict verdict = CheckDailyReplay(sub.replay, sub.claim);
    if (verdict.counts == !verdict.error.empty()) __builtin_trap();
    if (verdict.counts && ParseReplay(sub.replay).score != sub.claim.score) __builtin_trap();
    fuzzing::MemoryVfs::Install().Clear();  // each input's scratch store is gone with it
    return 0;
}
