#pragma once
// Where the store keeps the replays: the game in progress of each mode (so a resumed game
// records on into the same replay), what was set aside, the best games and the last ones. The
// recorder writes them; carrying progress in and out takes the games in progress along.

#include <string>
#include <string_view>

#include "game/types/enums.h"

namespace replay_keys {
inline constexpr int kLastGames = 20;
// The game in progress of a mode, as recorded so far.
std::string InPlay(GameMode mode);
// Where an in-play replay that cannot be read is kept, once the game records anew.
std::string SetAside(GameMode mode);
// The best finished game of a mode, and of the daily challenge.
std::string Best(GameMode mode);
inline constexpr std::string_view kBestDaily = "ReplayBestDaily";
// The day's counted attempt: as it stands when the game closes during it, then as it ended.
inline constexpr std::string_view kDailyCounted = "ReplayDailyCounted";
// Slot i (0-19) of the last games, and which slot the next game takes.
std::string Last(int slot);
inline constexpr std::string_view kLastNext = "ReplayLastNext";
}  // namespace replay_keys
