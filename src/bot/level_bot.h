#pragma once
// The bot at the controls: plays one level through the whole game, headless, pressing the
// in-game buttons as a player would, and says how the game ended.

#include <cstdint>
#include <string>

#include "game/types/level_records.h"

namespace bot {

struct GameOptions {
    uint64_t seed = 0;  // the session's seed: the pieces it draws
    double frameDt = 1.0 / 60.0;
    // The bot gives up after this many pieces, so a level it cannot win still ends.
    int pieceLimit = 400;
};

struct GameResult {
    bool won = false;
    int pieces = 0;      // pieces that entered the board
    double seconds = 0;  // game time from the start of the level to its end
    int score = 0;
    // Times the real piece was not where the bot's own copy of the rules put it: gravity
    // stepped in, or a fast fall went a row too far. Then it finds the way again.
    int replans = 0;
    std::string ending;  // won, lost, gave up, or why the level did not start
};

// A Session of its own on a temporary data dir, with `level` as its only level. One game at a
// time per process: the game's controller is a single instance.
GameResult PlayLevel(const LevelInfo& level, const GameOptions& options);

}  // namespace bot
