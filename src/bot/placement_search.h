#pragma once
// Where the controls can bring a falling piece: every resting position reachable by sideways
// steps, turns (with their push) and falls, with the shortest sequence of moves to it.

#include <cstdint>
#include <optional>
#include <vector>

#include "bot/board.h"

namespace bot {

enum class Move : uint8_t { Turn, Left, Right, Down };

struct Placement {
    Piece piece;             // at rest: it cannot fall from here
    std::vector<Move> path;  // from the start, moves at the top first
};

// One placement per set of resting cells.
std::vector<Placement> Placements(const Board& board, const Piece& start);

// The shortest moves that bring the piece from `start` to rest on the cells of `target`.
std::optional<std::vector<Move>> PathTo(const Board& board, const Piece& start,
                                        const Piece& target);

// Only turns and steps at the top, then straight down: the cheap set the look-ahead uses.
std::vector<Piece> DropPlacements(const Board& board, const Piece& start);

// The piece's cells as one number, whatever their order: equal cells, equal key.
uint64_t CellsKey(const Piece& piece);

Piece Apply(const Piece& piece, Move move, const Board& board);

}  // namespace bot
