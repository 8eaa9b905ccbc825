#pragma once
// Plays a replay in the game's own scene: it stands between the runtime and the backend, so the
// recorded inputs reach the controller at the event step of their frame and the video answers
// between the frames where the recorded game heard them, as a player and the network did.
// The scene it plays in belongs to a session of its own, on a scratch store.

#include <cstdint>

#include "engine/runtime.h"
#include "replay/replay.h"

namespace ads {
class ReplayAdSdk;
}

// The watcher's own controls live under an object of this name; they are not locked.
inline constexpr const char* kReplayViewerName = "ReplayViewer";

class ReplayPlayer final : public engine::Platform {
public:
    // Takes the runtime's platform as the one it stands in front of, and puts itself in its place.
    ReplayPlayer(engine::Runtime& runtime, ads::ReplayAdSdk& ads, Replay replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    void PollEvents(engine::Runtime& runtime) override;
    void Draw(engine::Runtime& runtime) override;

    // The last recorded frame has run: the scene shows the game's last frame.
    bool Done() const { return stage == Stage::Done; }
    const Replay& Playing() const { return replay; }
    // Frames played so far and in all, for a progress line.
    uint64_t FramesPlayed() const { return played; }
    uint64_t FramesInAll() const;

private:
    enum class Stage { Warmup, GoHome, Start, Play, Done };
    void StartSegment();
    void PlayInput(const ReplayEvent& event);
    void EndOfFrame();
    const ReplaySegment& Segment() const { return replay.segments[segment]; }
    uint32_t Frame() const { return static_cast<uint32_t>(runtime.FrameIndex() - segmentStart); }

    engine::Runtime& runtime;
    engine::Platform* inner;
    ads::ReplayAdSdk& ads;
    Replay replay;
    Stage stage = Stage::Warmup;
    size_t segment = 0;
    size_t next = 0;  // the next event of the segment
    uint64_t segmentStart = 0;
    uint64_t played = 0;
};
