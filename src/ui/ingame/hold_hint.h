#pragma once
// A hint for a player's first games: Hold keeps the next piece, not the falling one. It shows
// until a game has been finished with a score or a level won, and within a game until the
// player holds a piece or has played a while. It writes nothing: what the stores already hold
// tells a newcomer.

#include "engine/component.h"
#include "engine/widgets.h"

class HoldHint : public engine::Component {
public:
    // --- scene settings ---
    engine::SceneObject* hint = nullptr;
    float showFor = 30;  // game seconds of play before it goes by itself

    void OnStart() override;
    void OnFrame() override;

private:
    static bool Newcomer();
    bool wanted = false;  // for the game on screen
    bool wasField = false;
    double shown = 0;
};
