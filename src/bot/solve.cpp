/*
 * Plays a level repeatedly and sums up the results. SolveLevel gathers the games one after another
 * into a LevelReport, whose methods work out their figures afresh from that list on each call.
 */
#include "bot/solve.h"

#include <algorithm>

namespace bot {

namespace {

// Sorts its own copy. An even count averages the middle two: 10, 20, 30, 40 give 25.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Games not won are left out, as their length says nothing about how long a win takes.
template <typename Field>
std::optional<double> MedianOfWins(const std::vector<GameResult>& games, Field field) {
    std::vector<double> values;
    for (const GameResult& g : games) {
        if (g.won) values.push_back(field(g));
    }
    return Median(std::move(values));
}

}  // namespace

int LevelReport::Wins() const {
    return static_cast<int>(
        std::count_if(games.begin(), games.end(), [](const GameResult& g) { return g.won; }));
}

// No games gives 0, avoiding a division by zero.
double LevelReport::WinRate() const {
    return games.empty() ? 0.0 : static_cast<double>(Wins()) / static_cast<double>(games.size());
}

std::optional<double> LevelReport::MedianPieces() const {
    return MedianOfWins(games, [](const GameResult& g) { return static_cast<double>(g.pieces); });
}

std::optional<double> LevelReport::MedianSeconds() const {
    return MedianOfWins(games, [](const GameResult& g) { return g.seconds; });
}

LevelReport SolveLevel(const LevelInfo& level, int games, uint64_t seed, GameOptions options,
                       const std::function<void(int)>& progress) {
    LevelReport report;
    for (int i = 0; i < games; ++i) {
        // Replaces whatever seed the options carried: seed 7 with three games plays 7, 8 and 9.
        options.seed = seed + static_cast<uint64_t>(i);
        report.games.push_back(PlayLevel(level, options));
        if (progress) progress(i + 1);
    }
    return report;
}

}  // namespace bot
