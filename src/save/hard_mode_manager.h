#pragma once
// The saved HardMode game; its keys carry the first-play marker as their prefix.

#include <string_view>

#include "save/game_manager.h"

class HardModeManager : public GameManager {
public:
    // Lifetime: made by the main scene's builder and kept across scenes; a later main scene's
    // newcomer only loads and goes. Cleared by its OnDestroyed, at the session's end. It
    // holds values and reaches the store through the runtime: no pointer into any scene.
    static HardModeManager* instance;

    static constexpr std::string_view firstPlayKey = "TestHardMode222222";

    void OnCreated() override;
    void OnDestroyed() override;
};
