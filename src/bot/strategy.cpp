#include "bot/strategy.h"

#include <algorithm>
#include <bit>

namespace bot {

namespace {

// The stack weights, in the balance that keeps an endless game alive longest: a low landing,
// few holes, few changes between filled and empty along rows and columns, shallow wells.
constexpr double kLandingHeight = -4.500158825082766;
constexpr double kRowsEliminated = 3.4181268101392694;
constexpr double kRowTransitions = -3.2178882868487753;
constexpr double kColumnTransitions = -9.348695305445199;
constexpr double kHoles = -7.899265427351652;
constexpr double kWells = -3.3855972247263626;

// A whole goal is worth this much, and what is done of it in proportion.
constexpr double kGoalWeight = 120;
constexpr double kWon = 1e9;
constexpr double kLost = -1e9;
// A row whose cells a colour goal wants is worth a share of them as it fills.
constexpr double kColourRowShare = 0.5;
// Each row ready for the wanted multi-row clear.
constexpr double kReadyRow = 16;
// Above this stack height the bot stops building for later and only survives.
constexpr int kSafeHeight = 11;

constexpr uint32_t kWalls = 1u | (1u << (kBoardWidth + 1));

bool IsColourKind(MissonType kind) {
    const int k = static_cast<int>(kind);
    return k >= static_cast<int>(MissonType::Blue1) && k <= static_cast<int>(MissonType::Grey);
}

BoxColor ColourOf(MissonType kind) {
    return static_cast<BoxColor>(static_cast<int>(kind) - 10);
}

int ClearSize(MissonType kind) {
    switch (kind) {
        case MissonType::x2:
            return 2;
        case MissonType::x3:
            return 3;
        case MissonType::x4:
            return 4;
        default:
            return 0;
    }
}

struct Shape {
    std::array<int, kBoardWidth> heights{};
    int holes = 0;
    int rowTransitions = 0;
    int columnTransitions = 0;
    std::array<int, kBoardWidth> wells{};  // summed depths per column
};

Shape Measure(const Board& board) {
    Shape s;
    for (int x = 0; x < kBoardWidth; ++x) s.heights[static_cast<size_t>(x)] = board.ColumnHeight(x);
    for (int y = 0; y < kBoardHeight; ++y) {
        // The walls count as filled.
        const uint32_t row =
            (static_cast<uint32_t>(board.rows[static_cast<size_t>(y)]) << 1) | kWalls;
        s.rowTransitions += std::popcount((row ^ (row >> 1)) & ((1u << (kBoardWidth + 1)) - 1));
    }
    for (int x = 0; x < kBoardWidth; ++x) {
        bool below = true;  // the floor
        int depth = 0;
        for (int y = 0; y < kBoardHeight; ++y) {
            const bool filled = board.Occupied(x, y);
            if (filled != below) ++s.columnTransitions;
            below = filled;
            if (!filled && y < s.heights[static_cast<size_t>(x)]) ++s.holes;
        }
        for (int y = kBoardHeight - 1; y >= 0; --y) {
            const bool left = x == 0 || board.Occupied(x - 1, y);
            const bool right = x == kBoardWidth - 1 || board.Occupied(x + 1, y);
            if (!board.Occupied(x, y) && left && right) {
                ++depth;
                s.wells[static_cast<size_t>(x)] += depth;
            } else {
                depth = 0;
            }
        }
    }
    return s;
}

// Rows ready for an n-row clear down column x: full but for x, with x open above them, among
// the four rows a piece dropped down x can reach.
int ReadyRows(const Board& board, const Shape& shape, int x) {
    const int bottom = shape.heights[static_cast<size_t>(x)];
    const uint16_t ready = static_cast<uint16_t>(kFullRow & ~(1u << x));
    int count = 0;
    for (int y = bottom; y < std::min(bottom + 4, kBoardHeight); ++y) {
        if (board.rows[static_cast<size_t>(y)] == ready) ++count;
    }
    return count;
}

}  // namespace

Strategy::Strategy(const Goals& goals) : start(goals) {}

int Strategy::WantedClear(const Goals& goals) const {
    int wanted = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (goals.remaining[i] > 0) wanted = std::max(wanted, ClearSize(goals.type[i]));
    }
    return wanted;
}

double Strategy::GoalsLeft(const Goals& goals) const {
    double left = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (goals.type[i] == MissonType::None || start.remaining[i] <= 0) continue;
        left += static_cast<double>(goals.remaining[i]) / start.remaining[i];
    }
    return left;
}

double Strategy::ColourRows(const Board& board, const Goals& goals) const {
    double value = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (!IsColourKind(goals.type[i]) || goals.remaining[i] <= 0) continue;
        const BoxColor colour = ColourOf(goals.type[i]);
        const double perCell = kGoalWeight / start.remaining[i];
        for (int y = 0; y < kBoardHeight; ++y) {
            const uint16_t row = board.rows[static_cast<size_t>(y)];
            if (!row) continue;
            int wanted = 0;
            for (int x = 0; x < kBoardWidth; ++x) {
                if (board.colors[static_cast<size_t>(y)][static_cast<size_t>(x)] == colour)
                    ++wanted;
            }
            if (!wanted) continue;
            const double fill = std::popcount(row) / static_cast<double>(kBoardWidth);
            value += std::min(wanted, goals.remaining[i]) * perCell * fill * fill * kColourRowShare;
        }
    }
    return value;
}

double Strategy::Value(const Board& board, const Goals& goals, const Trail& trail) const {
    if (goals.Won()) return kWon - trail.pieces;
    if (trail.lost) return kLost;
    const Shape shape = Measure(board);
    const bool safe = board.StackHeight() <= kSafeHeight;

    double value = kLandingHeight * trail.landingHeight + kRowsEliminated * trail.rows +
                   kRowTransitions * shape.rowTransitions +
                   kColumnTransitions * shape.columnTransitions + kHoles * shape.holes;

    const int wanted = safe ? WantedClear(goals) : 0;
    int well = -1;
    if (wanted > 0) {
        // The column to clear down: the one with the most ready rows, the right edge on a tie.
        int best = -1;
        for (int x = kBoardWidth - 1; x >= 0; --x) {
            const int ready = std::min(ReadyRows(board, shape, x), wanted);
            if (ready > best) {
                best = ready;
                well = x;
            }
        }
        value += kReadyRow * best;
    }
    for (int x = 0; x < kBoardWidth; ++x) {
        if (x != well) value += kWells * shape.wells[static_cast<size_t>(x)];
    }

    value -= kGoalWeight * GoalsLeft(goals);
    if (safe) value += ColourRows(board, goals);
    return value;
}

}  // namespace bot
