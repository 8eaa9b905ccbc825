#pragma once
// Records every Classic and HardMode game as a replay, in the settings store under keys of its
// own (save/replay_keys.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime.h"
#include "game/play_log.h"
#include "replay/replay.h"
#include "save/replay_keys.h"

class GameManager;

// The replays a player can watch and share: the game just over, and the best of each mode and of
// the daily challenge.
enum class ReplayPick { ThisGame, BestClassic, BestHardMode, BestDaily };

// The best replay `pick` names, read from the store; nothing when there is none or it cannot be
// read (ThisGame is the recorder's, never the store's).
std::optional<Replay> StoredBest(const engine::Settings& store, ReplayPick pick);

// The counted attempt of `day` (YYYYMMDD), read from the store; nothing when the one kept is
// of another day or cannot be read.
std::optional<Replay> StoredCountedDaily(const engine::Settings& store, int32_t day);

// What the store holds for the saved game of `mode`, or nothing when it has no such store.
std::optional<ReplayStart> SavedGameStart(GameMode mode);
// Puts `start` into the saved game of `mode` (the replay player sets a game up with it).
void WriteSavedGameStart(GameMode mode, const ReplayStart& start);

class ReplayRecorder final : public PlayLog {
public:
    explicit ReplayRecorder(engine::Runtime& runtime);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void GameStarting(GameMode mode, bool daily) override;
    void Input(PlayInput input) override;
    void RevivalAnswered(bool earned) override;
    void GameEnded(int32_t score) override;
    void RepeatDelayChanged(int32_t ms) override;

    // Writes the game in progress to the store; the app calls it as it quits.
    void Flush();
    // The game recorded last in this run (in play or over), for `--record`.
    const Replay* Latest() const { return latest ? &*latest : nullptr; }
    // The game just over, when the last game recorded is over.
    const Replay* Finished() const { return latest && latest->finished ? &*latest : nullptr; }
    // A game recorded by an earlier session of this run (the one closed to watch a replay): it
    // stays the latest until this session records one of its own.
    void CarryOver(const Replay& game) { latest = game; }
    // What the player is told once an in-play replay that could not be read was set aside, and
    // when (real seconds); empty while none was.
    const std::string& SetAsideNotice() const { return setAsideNotice; }
    double SetAsideAt() const { return setAsideAt; }

    // The recorder of the session being played, for the notice line; null while none records.
    static ReplayRecorder* live;

private:
    void StartDaily();
    void Add(const ReplayEvent& event);
    // Drops the game being recorded when it has grown past what a replay may hold; false then.
    bool KeptWhole();
    // A stretch begins with the delay in force, unless it is none.
    void AddRepeatDelay();
    uint32_t FrameInSegment() const;
    void Keep(const Replay& finished);
    engine::Settings* Store() const;

    engine::Runtime& runtime;
    std::optional<Replay> current;
    std::optional<Replay> latest;
    uint64_t segmentStart = 0;
    uint64_t lastFlush = 0;
    bool tooLong = false;
    std::string setAsideNotice;
    double setAsideAt = 0;
    // A stretch is being played: from its start to home, its end or the quit.
    bool inStretch = false;
    // The game recorded is the day's counted attempt.
    bool currentCounts = false;
};
