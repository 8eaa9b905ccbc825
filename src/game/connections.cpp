// The display and the ad gate the controller talks to, and what stands in when none is
// connected.

#include "game/control_game.h"

namespace {
// What a game with nothing connected shows and asks for.
GameDisplay noDisplay;
AdGate noAds;
}  // namespace

GameDisplay& ControlGame::Display() const {
    return display ? *display : noDisplay;
}

AdGate& ControlGame::Ads() const {
    return adGate ? *adGate : noAds;
}
