/*
 * Builds the replays' store keys from a fixed word and a mode name or slot number.
 */
#include "save/replay_keys.h"

#include <fmt/format.h>

namespace replay_keys {
std::string InPlay(GameMode mode) {
    return fmt::format("ReplayInPlay{}", GameModeName(mode));
}
std::string SetAside(GameMode mode) {
    return fmt::format("ReplaySetAside{}", GameModeName(mode));
}
std::string Best(GameMode mode) {
    return fmt::format("ReplayBest{}", GameModeName(mode));
}
// Slot 3 gives "ReplayLast3"; the range is not checked.
std::string Last(int slot) {
    return fmt::format("ReplayLast{}", slot);
}
}  // namespace replay_keys
