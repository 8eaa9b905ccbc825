#include "game/rules.h"

#include <algorithm>

#include "game/shape_table.h"

namespace rules {

Area SpawnArea() {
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

}  // namespace rules
