#pragma once
// A recorded Classic or HardMode game: where the generator stood and what the saved game held
// when each stretch of play began, then the player's inputs by frame. Played on the same rules
// with the same fixed step it ends on the very same frame. Stored and shared as small text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "game/play_log.h"
#include "game/types/enums.h"
#include "game/types/location.h"

// Raised with the line when a replay's text cannot be read, or was made on other rules.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first word of a replay's text, followed by its format, 1.
inline constexpr std::string_view kReplayMagic = "stackfall-replay";

// Bumped with every change of the rules that plays the same inputs differently; a replay of
// other rules is refused rather than played wrongly, unless it plays the same on these.
inline constexpr int32_t kReplayRulesVersion = 2;
// A game longer than this is not kept as a replay (about three hours of busy play): its inputs
// in all its stretches, and the stretches themselves.
inline constexpr size_t kReplayMaxEvents = 40000;
inline constexpr size_t kReplayMaxSegments = kReplayMaxEvents;
// The frames of all its stretches together: a day at 60 a second, pauses included. Playing a
// replay goes through every frame, so a claim of more would hang the watcher.
inline constexpr uint64_t kReplayMaxFrames = uint64_t{24} * 60 * 60 * 60;
// Where a stretch may start in its generator's sequence, and the draws of all stretches
// together. A session draws two or three numbers a piece, so this is years of play; each
// stretch's restore goes through every draw, so more would hang.
inline constexpr uint64_t kReplayMaxDraws = uint64_t{1} << 27;
// Far more than the longest game kept takes as text; a file larger is no replay of the game.
inline constexpr size_t kReplayMaxBytes = 16u << 20;

// The saved game as the controller is about to read it.
struct ReplayStart {
    std::vector<std::vector<int32_t>> matrix;  // [x][y] colours
    std::vector<Location> currentPiece;
    int32_t score = 0;
    int32_t best = 0;
    int32_t holdPiece = -1;
    int32_t nextPiece = -1;
    int32_t holdColor = 0;
    int32_t nextColor = 0;
    Location rotatePivot;
    int32_t countLine = 0;
    bool operator==(const ReplayStart&) const = default;
};

// The longest delay before a held sideways move repeats that a replay may set.
inline constexpr int32_t kReplayMaxRepeatDelayMs = 1000;

struct ReplayEvent {
    // RepeatDelay: from this frame on, a held sideways move waits `delayMs` before it repeats
    // (the player's option, which changes what the same held key does). A stretch without one
    // plays with none.
    enum class Kind { Input, Answer, RepeatDelay };
    uint32_t frame = 0;  // frames after the stretch began
    Kind kind = Kind::Input;
    PlayInput input = PlayInput::Rotate;
    bool earned = false;  // Answer: the revival's video was watched to its reward
    int32_t delayMs = 0;
    bool operator==(const ReplayEvent&) const = default;
};

// One stretch of play, from a start of the game (new or resumed) to its end or the quit.
struct ReplaySegment {
    engine::Random::State random;
    ReplayStart start;
    std::vector<ReplayEvent> events;
    uint32_t frames = 0;  // frames played in the stretch
    bool operator==(const ReplaySegment&) const = default;
};

struct Replay {
    GameMode mode = GameMode::Classic;
    bool daily = false;  // the day's challenge: Classic rules from an empty board
    int32_t score = 0;   // at the end, or so far
    bool finished = false;
    std::vector<ReplaySegment> segments;
    bool operator==(const Replay&) const = default;
};

std::string ReplayToText(const Replay& replay);
// A stretch's start as the text of a replay writes it after 'start '.
std::string ReplayStartText(const ReplayStart& start);
// Whether the recorder may keep `replay`: the reader takes no more inputs, stretches, frames or
// draws than the limits above.
bool WithinReplayLimits(const Replay& replay);
// Throws ReplayError naming the line.
Replay ParseReplay(std::string_view text);

// The name a shared replay goes by: its mode and score ("classic-1200.replay").
std::string ReplayFileName(const Replay& replay);
// The seed the replay's pieces start from: its first stretch's.
uint64_t ReplaySeed(const Replay& replay);
