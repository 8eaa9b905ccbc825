#pragma once
// Chooses where the falling piece goes: every placement the controls allow, each valued with
// the best drop of the piece that follows it (the next piece, or the held one if holding it is
// worth more).

#include <optional>

#include "bot/placement_search.h"
#include "bot/strategy.h"

namespace bot {

// What the bot knows when a piece appears: the board without it, the piece, the next piece and
// the hold slot (None when empty), and the goals as they stand.
struct Situation {
    Board board;
    Piece current;
    PieceType nextType = PieceType::None;
    BoxColor nextColor = BoxColor::Space;
    PieceType holdType = PieceType::None;
    BoxColor holdColor = BoxColor::Space;
    Goals goals;
};

struct Decision {
    Placement placement;
    // Press hold: the held piece comes next instead of the next one (an empty slot takes the
    // next piece and a new one is drawn).
    bool hold = false;
    double value = 0;
};

// Nothing when the piece cannot come to rest anywhere.
std::optional<Decision> Choose(const Situation& situation, const Strategy& strategy);

}  // namespace bot
