#pragma once
// Whether a daily game counts: its replay played through headless on the game's own rules, for
// the day it claims, ending on the score it claims. Runs in a verifier process, one game at a
// time: the game's scene and generator are the process's own.

#include <cstdint>
#include <string>
#include <string_view>

// Longer than any counted game takes as text (a replay of 40,000 inputs is about 400 KB).
inline constexpr size_t kMaxReplayBytes = 512u << 10;
// Three hours of play at 60 frames a second: a verifier plays every frame, so a claim of more
// would tie one up for minutes.
inline constexpr uint64_t kMaxDailyFrames = uint64_t{3} * 60 * 60 * 60;

struct DailyClaim {
    int32_t day = 0;  // YYYYMMDD
    int32_t score = 0;
};

struct DailyVerdict {
    bool counts = false;
    // When it does not: a short code for the client ("score-mismatch") and a sentence for people.
    std::string error;
    std::string message;
    bool operator==(const DailyVerdict&) const = default;
};

DailyVerdict CheckDailyReplay(std::string_view replayText, const DailyClaim& claim);
