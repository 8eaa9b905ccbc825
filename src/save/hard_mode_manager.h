#pragma once
// The saved HardMode game; its keys carry the first-play marker as their prefix.

#include <string_view>

#include "save/game_manager.h"

class HardModeManager : public GameManager {
public:
    static HardModeManager* instance;

    static constexpr std::string_view firstPlayKey = "TestHardMode222222";

    void OnCreated() override;
    void OnDestroyed() override;
};
