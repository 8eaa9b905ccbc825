/*
 * Converts inputs to words and back through one table, so the two directions agree.
 */
#include "game/play_log.h"

#include <array>

namespace {
// Indexed by enumerator value; a word left out would compile and leave an empty last name.
constexpr std::array<std::string_view, kPlayInputCount> kNames = {
    "left-press",   "left-release", "right-press", "right-release", "down-press",
    "down-release", "rotate",       "hold",        "pause",         "continue",
    "restart",      "home",         "revival",     "give-up",       "drop",
};
}  // namespace

std::string_view PlayInputName(PlayInput input) {
    // A negative value wraps to a huge index, so the one bound test catches it too.
    const auto i = static_cast<size_t>(input);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

bool PlayInputFromName(std::string_view name, PlayInput& input) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            input = static_cast<PlayInput>(i);
            return true;
        }
    }
    // `input` is left unchanged; "?" also ends here.
    return false;
}
