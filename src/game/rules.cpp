/*
 * Answers two questions that need no board: which rectangle new pieces can cover, and what speed
 * number a fall interval shows.
 */
#include "game/rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/shape_table.h"

namespace rules {

Area SpawnArea() {
    // Starts as the pivot square and widens; offsets of -1 to 2 across and -1 to 1 up give columns
    // 3 to 6, rows 16 to 18.
    Area area{kSpawnPivot.x, kSpawnPivot.x, kSpawnPivot.y, kSpawnPivot.y};
    for (int32_t type = 0; type < kPieceTypeCount; ++type) {
        for (const CellOffset& o : Shape(type)->Cells()) {
            area.firstColumn = std::min(area.firstColumn, kSpawnPivot.x + o.dx);
            area.lastColumn = std::max(area.lastColumn, kSpawnPivot.x + o.dx);
            area.firstRow = std::min(area.firstRow, kSpawnPivot.y + o.dy);
            area.lastRow = std::max(area.lastRow, kSpawnPivot.y + o.dy);
        }
    }
    return area;
}

int32_t SpeedNumber(float slowest, float interval) {
    // Nearest integer, halves to even (the default rounding mode); a wild scene value must not
    // make the conversion undefined.
    const float r = std::nearbyint((slowest - interval) / kSpeedStep + 1);
    if (std::isnan(r)) return 0;
    if (r <= static_cast<float>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    // As a float the maximum rounds up to 2^31, which the cast cannot hold, so equality must clamp
    // too.
    if (r >= static_cast<float>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(r);
}

}  // namespace rules
