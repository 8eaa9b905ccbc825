#pragma once
// What the game asks of the in-game display: redraw a number, a mission or a preview. The game
// never knows which display it has; the scene builder connects the in-game one, and a game with
// none (a rules test, the bot) is shown nothing. Every operation does nothing by default, so this
// class is also that empty display. Each call carries what it shows: a display never reads the
// controller's state.

#include <cstdint>

#include "game/types/enums.h"
#include "game/types/location.h"

class GameDisplay {
public:
    GameDisplay() = default;
    GameDisplay(const GameDisplay&) = delete;
    GameDisplay& operator=(const GameDisplay&) = delete;
    virtual ~GameDisplay() = default;

    virtual void DisplayScore(int32_t /*score*/) {}
    virtual void DisplayBest(int32_t /*best*/) {}
    // The level in play, counting from 1.
    virtual void DisplayLevel(int32_t /*level*/) {}
    // A goal of the level in play and how much of it is left; None when the level has no such
    // goal.
    virtual void DisplayMission1(MissonType /*type*/, int32_t /*left*/) {}
    virtual void DisplayMission2(MissonType /*type*/, int32_t /*left*/) {}
    // The speed reached, 1 at the start (rules::SpeedNumber).
    virtual void DisplaySpeed(int32_t /*speed*/) {}
    // The seconds left of the countdown after a loss.
    virtual void DisplayCount(float /*secondsLeft*/) {}
    // Draws `type` in `color` in the next preview (`isNext`) or the hold preview.
    virtual void SpawnPiece(PieceType /*type*/, int32_t /*color*/, Location /*pivot*/,
                            bool /*isNext*/) {}
};
