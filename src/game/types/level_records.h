#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/types/enums.h"

// One level goal.
struct Mission {
    MissonType type = MissonType::None;
    int32_t number = 0;
};

// One row of an authored board, column 0 first.
struct Row {
    std::vector<BoxColor> cells;
};

// One authored level: rows[j].cells[x] is column x of board row 18 - j.
struct LevelInfo {
    std::string levelName;
    std::vector<Row> rows;
    Mission misson1;
    Mission misson2;

    // Authoring aid: empties the board, keeps the name and the missions.
    void ResetData();
};

// One entry of the saved list of unlocked levels.
struct Level {
    int32_t id = 0;
    State state = State::Lock;
};
