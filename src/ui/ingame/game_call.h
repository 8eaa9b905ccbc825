#pragma once
// A button's call on the game controller. The controller is the one kept across scenes,
// whichever scene made it, so it is looked up when the button is pressed.

#include <functional>

#include "game/control_game.h"

template <typename Call>
std::function<void()> OnGame(Call call) {
    return [call] {
        if (ControlGame::instance) call(*ControlGame::instance);
    };
}
