#pragma once
// One cell of the level list: its number, its lock and the newest-level mark.

#include <cstdint>

#include "engine/component.h"
#include "engine/widgets.h"

class LevelChange : public engine::Component {
public:
    int32_t level = 0;  // counting from 1; 0 until the list has shown the cell
    engine::Image* theLock = nullptr;
    engine::Image* curLevel = nullptr;
    engine::Text* levelText = nullptr;
    int highLevel = 0;

    // The recycling list shows this cell at list position `lvValue` (counting from 0).
    void ScrollCellIndex(int lvValue);
    // The cell's button: plays its level when it is unlocked.
    void ChangeLevel();
};

// How many levels the player has unlocked.
int UnlockedLevelCount();

// Plays level `level` (counting from 1) at once, locked or not, as its cell would: for a level
// opened from the command line. False when the game cannot start it.
bool OpenLevel(int level);
