#pragma once
#include <cstdint>

// A board coordinate: column x (0 left .. 10 right), row y (0 floor .. 18 top).
struct Location {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Location() = default;
    constexpr Location(int32_t vtx, int32_t vty) : x(vtx), y(vty) {}

    friend constexpr bool operator==(const Location& a, const Location& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr bool operator!=(const Location& a, const Location& b) { return !(a == b); }
};
