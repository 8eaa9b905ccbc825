/*
 * Defines the numeric codes for pieces, colours, goals, events and menus, along with the board
 * size and the range checks for raw integers. The checks take int32_t rather than an enum, so a
 * number can be tested before or after a cast. Their ranges repeat the enumerator values by hand
 * and must change together with them.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The pieces run from 0 to 15 without a gap, which IsPieceType relies on; None is -1 and so fails
// that check.
enum class PieceType : int32_t {
    None = -1,
    I = 0,
    L = 1,
    L2 = 2,
    Z = 3,
    Z2 = 4,
    Square = 5,
    Nail = 6,
    Plus = 7,
    U = 8,
    TwoThree = 9,
    Two = 10,
    Three = 11,
    BigZ = 12,
    BigZ2 = 13,
    SmallL = 14,
    Note = 15,
};

// There is no 8: the colour value doubles as the index of the cell template.
enum class BoxColor : int32_t {
    Space = 0,
    Blue1 = 1,
    Blue2 = 2,
    Green = 3,
    Orange = 4,
    Pupple = 5,
    Red = 6,
    Yellow = 7,
    Grey = 9,
};

enum class GameMode : int32_t { Level = 0, HardMode = 1, Classic = 2 };

// Colour kinds are the BoxColor value plus 10, so there is no 18.
enum class MissonType : int32_t {
    None = 0,
    Score = 1,
    Line = 2,
    x2 = 3,
    x3 = 4,
    x4 = 5,
    Blue1 = 11,
    Blue2 = 12,
    Green = 13,
    Orange = 14,
    Pupple = 15,
    Red = 16,
    Yellow = 17,
    Grey = 19,
};

enum class EventID : int32_t {
    None = 0,
    Win = 1,
    Lost = 2,
    Pause = 3,
    Continue = 4,
    ReturnHome = 5,
    Restart = 6,
    NextLevel = 7,
    GameOver = 8,
    Revival = 9,
};

enum class State : int32_t { Lock = 0, UnLock = 1 };

enum class Menu : int32_t { Home = 0, Ingame = 1 };

constexpr int kBoardWidth = 11;
constexpr int kBoardHeight = 19;
// Must stay one above the last piece value: 15 passes IsPieceType and 16 does not.
constexpr int kPieceTypeCount = 16;

constexpr bool IsPieceType(int32_t value) {
    return value >= 0 && value < kPieceTypeCount;
}

constexpr bool IsBoxColor(int32_t value) {
    return (value >= 0 && value <= 7) || value == 9;
}

// Colours a falling piece can have (Space and Grey are board-only).
constexpr bool IsPieceColor(int32_t value) {
    return value >= 1 && value <= 7;
}

// Accepts 0 to 5, 11 to 17 and 19; 6 to 10 and 18 fall in the gaps and are refused.
constexpr bool IsMissonType(int32_t value) {
    return (value >= 0 && value <= 5) || (value >= 11 && value <= 17) || value == 19;
}

std::string_view GameModeName(GameMode mode);
std::optional<GameMode> GameModeFromName(std::string_view name);
std::string_view MissonTypeName(MissonType type);
std::string_view BoxColorName(BoxColor color);
