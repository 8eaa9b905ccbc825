// A replay on any text, read and played headless as `--replay` plays it: on its own session
// and scratch folder, to its last frame. Whatever the reader lets through must play to the end
// without a crash, an out-of-bounds read or an overflow, whatever its inputs ask of the game
// at whatever moment.
//
// The store's files live in memory (memory_vfs.h). FUZZ_LOG=1 shows the game's log.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/runs/replay_run.h"
#include "engine/log.h"
#include "memory_vfs.h"
#include "replay/replay.h"

namespace {

// A few seconds of play a stretch: longer replays play the same code for longer.
constexpr uint64_t kMostFrames = 4000;

uint64_t Frames(const Replay& replay) {
    uint64_t n = 0;
    for (const ReplaySegment& s : replay.segments) n += uint64_t{s.frames} + 1;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(getenv("FUZZ_LOG") != nullptr);
    fuzzing::MemoryVfs::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplayRunOptions options;
    try {
        options.replay = ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ReplayError&) {
        return 0;
    }
    if (Frames(options.replay) > kMostFrames) return 0;
    // A replay the reader took plays to its last frame, or the run says it did not.
    if (RunReplayHeadless(options) != 0) __builtin_trap();
    fuzzing::MemoryVfs::Install().Clear();  // each input's scratch store is gone with it
    return 0;
}
