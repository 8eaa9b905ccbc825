// The replay reader on any text, as a shared file or the store hands it over: a ReplayError, or
// a replay within the limits of a kept game whose text reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    try {
        replay = ParseReplay(text);
    } catch (const ReplayError&) {
        return 0;
    }
    if (!WithinReplayLimits(replay) || replay.segments.empty() || replay.score < 0) {
        __builtin_trap();
    }
    const std::string again = ReplayToText(replay);
    const Replay reread = ParseReplay(again);  // must not throw
    if (reread != replay || ReplayToText(reread) != again) __builtin_trap();
    return 0;
}
