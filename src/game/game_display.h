#pragma once
// What the game asks of the in-game display: redraw a number, a mission or a preview. The game
// never knows which display it has; the scene builder connects the in-game one, and a game with
// none (a rules test, the bot) is shown nothing. Every operation does nothing by default, so this
// class is also that empty display.

#include "game/types/enums.h"
#include "game/types/location.h"

class GameDisplay {
public:
    GameDisplay() = default;
    GameDisplay(const GameDisplay&) = delete;
    GameDisplay& operator=(const GameDisplay&) = delete;
    virtual ~GameDisplay() = default;

    virtual void DisplayScore() {}
    virtual void DisplayBest() {}
    virtual void DisplayLevel() {}
    virtual void DisplayMission1() {}
    virtual void DisplayMission2() {}
    virtual void DisplaySpeed() {}
    virtual void DisplayCount() {}
    // Draws `type` in the next preview (`isNext`) or the hold preview.
    virtual void SpawnPiece(PieceType /*type*/, Location /*pivot*/, bool /*isNext*/) {}
};
