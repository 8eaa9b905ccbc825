#pragma once
// A level played several times over, one seed after another, and what that says about it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "bot/level_bot.h"

namespace bot {

struct LevelReport {
    std::vector<GameResult> games;  // seeds seed, seed + 1, ...
    int Wins() const;
    double WinRate() const;
    // Over the games won; nothing when none was.
    std::optional<double> MedianPieces() const;
    std::optional<double> MedianSeconds() const;
};

// `progress(gamesDone)` is called after every game.
LevelReport SolveLevel(const LevelInfo& level, int games, uint64_t seed, GameOptions options = {},
                       const std::function<void(int)>& progress = {});

}  // namespace bot
