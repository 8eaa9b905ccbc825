#pragma once
// How the bot values a board: a low, clean stack (few holes, shallow wells, even rows and
// columns), plus the level's goals: what is left of them, rows that hold the colour a goal
// wants, and rows made ready for a two-, three- or four-row clear.

#include "bot/board.h"

namespace bot {

// What the placements being valued did on their way to the board.
struct Trail {
    double landingHeight = 0;  // summed over the pieces placed
    int rows = 0;              // rows removed
    int pieces = 0;
    bool lost = false;
};

class Strategy {
public:
    // `start` holds the goals as the level sets them: a goal's share of the whole is measured
    // against it.
    explicit Strategy(const Goals& start);

    double Value(const Board& board, const Goals& goals, const Trail& trail) const;

    // The multi-row clear the goals still want (2, 3 or 4), or 0.
    int WantedClear(const Goals& goals) const;

private:
    double GoalsLeft(const Goals& goals) const;
    double ColourRows(const Board& board, const Goals& goals) const;

    Goals start;
};

}  // namespace bot
