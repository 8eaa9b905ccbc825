#include "save/hard_mode_manager.h"

#include <string>

#include "engine/runtime.h"

HardModeManager* HardModeManager::instance = nullptr;

void HardModeManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    // A duplicate loads too; it only reads, so the live store's game is untouched.
    FirstTimePlay(std::string(firstPlayKey));
}

void HardModeManager::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}
