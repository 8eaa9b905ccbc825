/*
 * Picks a resting place for the current piece by looking two pieces ahead. Choose lands each
 * reachable placement on a copy of the board, ranks the results with the strategy, and revalues
 * the leading ones by the best drop of the next or held piece. The Trail runs through both
 * landings, so the final value counts what both pieces did.
 */
#include "bot/planner.h"

#include <algorithm>

namespace bot {

namespace {

// Only the most promising placements get the look-ahead; the rest are plainly worse.
constexpr size_t kLookAheadWidth = 12;

// Midway between the lowest and highest row covered: rows 0 and 1 give 0.5.
double LandingHeight(const Piece& piece) {
    int low = kBoardHeight;
    int high = -1;
    for (const Location& c : piece.Cells()) {
        low = std::min(low, c.y);
        high = std::max(high, c.y);
    }
    return (low + high) / 2.0;
}

struct Landed {
    Board board;
    Goals goals;
    Trail trail;
};

// Works on copies, so the caller can try another piece on the same board. The trail adds up, and a
// loss once recorded stays.
Landed LandOn(const Board& board, const Goals& goals, const Trail& trail, const Piece& piece) {
    Landed after{board, goals, trail};
    const Landing landing = Land(after.board, piece, after.goals);
    after.trail.landingHeight += LandingHeight(piece);
    after.trail.rows += landing.rows;
    after.trail.pieces += 1;
    after.trail.lost = after.trail.lost || landing.lost;
    return after;
}

// The best the following piece can do on `landed`, dropped straight from the top.
double BestFollowUp(const Landed& landed, PieceType type, BoxColor color,
                    const Strategy& strategy) {
    Board board = landed.board;
    const Piece spawned = Spawned(type, color);
    // A new piece replaces whatever it is placed on.
    for (const Location& c : spawned.Cells()) {
        if (board.Occupied(c.x, c.y)) board.Clear(c.x, c.y);
    }
    // Lower than the value of a lost game, so even a losing drop replaces it.
    double best = -1e300;
    for (const Piece& piece : DropPlacements(board, spawned)) {
        const Landed after = LandOn(board, landed.goals, landed.trail, piece);
        best = std::max(best, strategy.Value(after.board, after.goals, after.trail));
    }
    return best;
}

}  // namespace

std::optional<Decision> Choose(const Situation& s, const Strategy& strategy) {
    std::vector<Placement> placements = Placements(s.board, s.current);
    if (placements.empty()) return std::nullopt;

    // Keeps the index into the placements, which stay in search order while the scores are sorted
    // and cut.
    struct Scored {
        size_t index;
        Landed landed;
        double value;
    };
    std::vector<Scored> scored;
    scored.reserve(placements.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        Landed landed = LandOn(s.board, s.goals, {}, placements[i].piece);
        const double value = strategy.Value(landed.board, landed.goals, landed.trail);
        scored.push_back({i, landed, value});
    }
    std::stable_sort(scored.begin(), scored.end(), [&](const Scored& a, const Scored& b) {
        if (a.value != b.value) return a.value > b.value;
        return placements[a.index].path.size() < placements[b.index].path.size();
    });
    if (scored.size() > kLookAheadWidth) scored.resize(kLookAheadWidth);

    Decision best;
    bool chosen = false;
    for (const Scored& candidate : scored) {
        double value = candidate.value;
        bool hold = false;
        // Nothing follows a finished game, so its own value stands. An immediate win is worth 1e9
        // - 1 and one with the following piece 1e9 - 2, so the quicker win is preferred.
        const bool over = candidate.landed.goals.Won() || candidate.landed.trail.lost;
        if (!over && s.nextType != PieceType::None) {
            value = BestFollowUp(candidate.landed, s.nextType, s.nextColor, strategy);
            if (s.holdType != PieceType::None) {
                const double held =
                    BestFollowUp(candidate.landed, s.holdType, s.holdColor, strategy);
                // On a tie the next piece is used and hold is not pressed.
                if (held > value) {
                    value = held;
                    hold = true;
                }
            }
        }
        // Strictly greater, so equal values leave the choice with the candidate ranked higher
        // before the look-ahead.
        if (!chosen || value > best.value) {
            best = {placements[candidate.index], hold, value};
            chosen = true;
        }
    }
    // An empty slot is a free reserve: the next piece goes into it and a new one is drawn.
    if (s.holdType == PieceType::None && s.nextType != PieceType::None) best.hold = true;
    return best;
}

}  // namespace bot
