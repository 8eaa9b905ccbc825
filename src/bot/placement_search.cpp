/*
 * Finds where a falling piece can come to rest on a board and the moves that bring it there.
 * Search walks the states breadth first, linking each to the one it came from; Placements and
 * PathTo give it a visitor for the resting states and read the moves back through those links.
 * StateKey tells states apart while searching, whereas the coarser CellsKey tells results apart by
 * the cells covered. DropPlacements skips the search and only turns, shifts and drops. Boards are
 * read here, never changed.
 */
#include "bot/placement_search.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace bot {

namespace {

// A state is the first cell, the second cell's offset from it (which tells the turn, the shape
// being rigid) and the pivot's offset (which a pushed turn changes).
uint32_t StateKey(const Piece& piece) {
    const Location c0 = piece.cells[0];
    const Location c1 = piece.count > 1 ? piece.cells[1] : c0;
    auto field = [](int value, int bias, int bits) {
        return static_cast<uint32_t>(std::clamp(value + bias, 0, (1 << bits) - 1));
    };
    // The fields fill 27 bits without overlapping. The second cell's offsets must lie in -4..3 and
    // the pivot's in -32..31; the clamp pins anything beyond to the end of its field, so it cannot
    // spill into the next. A step of +1 in x is stored as 1 + 4 = 5.
    return field(c0.x, 0, 4) | field(c0.y, 0, 5) << 4 | field(c1.x - c0.x, 4, 3) << 9 |
           field(c1.y - c0.y, 4, 3) << 12 | field(piece.pivot.x - c0.x, 32, 6) << 15 |
           field(piece.pivot.y - c0.y, 32, 6) << 21;
}

// The parent is an index into the same vector, since pointers would not survive its growth. The
// start has parent -1 and its move is never read.
struct Node {
    Piece piece;
    int parent;
    Move move;
};

std::vector<Move> PathOf(const std::vector<Node>& nodes, int index) {
    std::vector<Move> path;
    for (int i = index; nodes[static_cast<size_t>(i)].parent >= 0;
         i = nodes[static_cast<size_t>(i)].parent) {
        path.push_back(nodes[static_cast<size_t>(i)].move);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Gives nothing when the move is blocked. Rows count upwards, so a fall is -1 in y.
std::optional<Piece> Next(const Board& board, const Piece& piece, Move move) {
    switch (move) {
        case Move::Turn:
            return Turned(board, piece);
        case Move::Left:
            if (!CanStep(board, piece, true)) return std::nullopt;
            return Shifted(piece, -1, 0);
        case Move::Right:
            if (!CanStep(board, piece, false)) return std::nullopt;
            return Shifted(piece, 1, 0);
        case Move::Down:
            if (!CanFall(board, piece)) return std::nullopt;
            return Shifted(piece, 0, -1);
    }
    return std::nullopt;
}

// Breadth first, turns and steps tried before falls, so of two equally short ways the one that
// does its moves higher up wins. Calls `visit(node index)` for each resting state; stops when it
// returns true.
template <typename Visit>
void Search(const Board& board, const Piece& start, std::vector<Node>& nodes, Visit&& visit) {
    if (start.count == 0) return;
    std::unordered_set<uint32_t> seen;
    seen.reserve(1024);
    nodes.clear();
    nodes.push_back({start, -1, Move::Down});
    seen.insert(StateKey(start));
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A copy, because the push_back below may reallocate the nodes and leave a reference
        // dangling.
        const Piece piece = nodes[i].piece;
        // A resting state is still expanded unless the visitor stops the search: from a ledge the
        // piece may step or turn and fall further.
        if (!CanFall(board, piece) && visit(static_cast<int>(i))) return;
        for (const Move move : {Move::Turn, Move::Left, Move::Right, Move::Down}) {
            const std::optional<Piece> next = Next(board, piece, move);
            // Marked as seen when queued, not when expanded, so a state enters once, by the first
            // and shortest way found.
            if (!next || !seen.insert(StateKey(*next)).second) continue;
            nodes.push_back({*next, static_cast<int>(i), move});
        }
    }
}

}  // namespace

// Sorted cell indices, one byte each: indices 4 and 3 become 3, 4 and give 3 * 256 + 4 = 772.
uint64_t CellsKey(const Piece& piece) {
    std::array<uint8_t, kMaxPieceCells> index{};
    for (int i = 0; i < piece.count; ++i) {
        const Location c = piece.cells[static_cast<size_t>(i)];
        index[static_cast<size_t>(i)] = static_cast<uint8_t>(c.y * kBoardWidth + c.x);
    }
    // Six at most: an insertion sort (std::sort here trips a false bounds warning in GCC 12).
    for (int i = 1; i < piece.count; ++i) {
        for (int j = i; j > 0 && index[static_cast<size_t>(j - 1)] > index[static_cast<size_t>(j)];
             --j) {
            std::swap(index[static_cast<size_t>(j - 1)], index[static_cast<size_t>(j)]);
        }
    }
    uint64_t key = 0;
    for (int i = 0; i < piece.count; ++i) key = key << 8 | index[static_cast<size_t>(i)];
    return key;
}

// A blocked move returns the piece unchanged.
Piece Apply(const Piece& piece, Move move, const Board& board) {
    return Next(board, piece, move).value_or(piece);
}

std::vector<Placement> Placements(const Board& board, const Piece& start) {
    std::vector<Node> nodes;
    std::vector<Placement> placements;
    std::unordered_set<uint64_t> cells;
    Search(board, start, nodes, [&](int i) {
        const Piece& piece = nodes[static_cast<size_t>(i)].piece;
        // Different turns can cover the same cells. Breadth-first order makes the first one found
        // the shortest, so later ones are dropped.
        if (cells.insert(CellsKey(piece)).second) placements.push_back({piece, PathOf(nodes, i)});
        return false;
    });
    return placements;
}

std::optional<std::vector<Move>> PathTo(const Board& board, const Piece& start,
                                        const Piece& target) {
    const uint64_t want = CellsKey(target);
    std::vector<Node> nodes;
    std::optional<std::vector<Move>> path;
    Search(board, start, nodes, [&](int i) {
        if (CellsKey(nodes[static_cast<size_t>(i)].piece) != want) return false;
        path = PathOf(nodes, i);
        return true;
    });
    return path;
}

std::vector<Piece> DropPlacements(const Board& board, const Piece& start) {
    std::vector<Piece> result;
    if (start.count == 0) return result;
    std::unordered_set<uint64_t> cells;
    Piece turned = start;
    for (int turns = 0; turns < 4; ++turns) {
        if (turns > 0) {
            // Turns build on each other, pushes included, so one blocked turn rules out the rest.
            const std::optional<Piece> next = Turned(board, turned);
            if (!next) break;
            turned = *next;
        }
        for (const bool isLeft : {true, false}) {
            Piece moved = turned;
            for (;;) {
                Piece dropped = moved;
                while (CanFall(board, dropped)) dropped = Shifted(dropped, 0, -1);
                // Both sweeps begin in the same column, so its drop turns up twice and is kept
                // once.
                if (cells.insert(CellsKey(dropped)).second) result.push_back(dropped);
                if (!CanStep(board, moved, isLeft)) break;
                moved = Shifted(moved, isLeft ? -1 : 1, 0);
            }
        }
    }
    return result;
}

}  // namespace bot
