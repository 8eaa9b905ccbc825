#pragma once
// Whether a saved Classic or HardMode game can be put back on the board: the controller asks
// before it resumes a saved game, and the replay reader before it accepts a stretch's start, so
// a replay is refused exactly where the game would have started afresh instead.

#include <cstdint>
#include <string>
#include <vector>

#include "game/types/enums.h"
#include "game/types/location.h"

struct SavedGameParts {
    const std::vector<std::vector<BoxColor>>& matrix;  // [x][y], the falling piece's cells too
    const std::vector<Location>& currentPiece;
    Location rotatePivot;
    int32_t nextPiece = -1;
    int32_t nextColor = 0;
    int32_t holdPiece = -1;
    int32_t holdColor = 0;
    int32_t score = 0;
    int32_t countLine = 0;  // Classic's cleared rows; 0 for HardMode, which keeps none
};

// Why the game cannot be resumed, or empty when it can.
std::string SavedGameProblem(const SavedGameParts& game);
