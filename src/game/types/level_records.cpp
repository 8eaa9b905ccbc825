/*
 * Empties a level's board by clearing each row's cells, then removing the rows.
 */
#include "game/types/level_records.h"

void LevelInfo::ResetData() {
    for (Row& row : rows) row.cells.clear();
    rows.clear();
}
