#pragma once
// What the level tool refuses: texts the reader gets wrong, and boards the game cannot use
// or a player cannot win.

#include <string>
#include <string_view>
#include <vector>

struct LevelTextProblem {
    int line = 0;  // 1-based line of the text
    std::string message;

    bool operator==(const LevelTextProblem&) const = default;
};

// Every problem of one level text, in line order; empty when the level is clean.
std::vector<LevelTextProblem> CheckLevelText(std::string_view text);
