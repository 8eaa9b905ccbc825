#pragma once
// What the controller tells whoever records its games: each start, each of the player's inputs,
// the answer to a revival and the end. The controller runs the same with nobody listening.

#include <cstdint>
#include <string_view>

#include "game/types/enums.h"

// The player's inputs, as the controls and gestures call the controller.
enum class PlayInput : int32_t {
    LeftPress,
    LeftRelease,
    RightPress,
    RightRelease,
    DownPress,
    DownRelease,
    Rotate,
    Hold,
    Pause,
    Continue,
    Restart,
    Home,
    Revival,
    GiveUp,
    // The instant drop (an option); a game without one plays as it always did.
    Drop,
};
inline constexpr int kPlayInputCount = 15;

// The words replay files use for each input, in enumeration order.
std::string_view PlayInputName(PlayInput input);
// False when `name` is no input's word.
bool PlayInputFromName(std::string_view name, PlayInput& input);

class PlayLog {
public:
    virtual ~PlayLog() = default;
    // A Classic or HardMode game is about to be set up from its saved game (fresh or resumed),
    // or, `daily`, the day's challenge from an empty board on the day's seed.
    virtual void GameStarting(GameMode mode, bool daily) = 0;
    virtual void Input(PlayInput input) = 0;
    // The rewarded video asked for by a revival has answered.
    virtual void RevivalAnswered(bool earned) = 0;
    // The game is over; `score` is its final score.
    virtual void GameEnded(int32_t score) = 0;
    // The delay before a held sideways move repeats is now `ms` (the player's option).
    virtual void RepeatDelayChanged(int32_t ms) = 0;
};
