#include "save/classic_manager.h"

#include "engine/runtime.h"
#include "save/saved_list.h"

ClassicManager* ClassicManager::instance = nullptr;

void ClassicManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    // A duplicate loads too; it only reads, so the live store's game is untouched.
    FirstTimePlay(std::string(firstPlayKey));
}

void ClassicManager::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void ClassicManager::FirstTimePlay(const std::string& key) {
    if (Store().HasKey(key)) {
        countLine = GetLine();
        LoadSavedGame({std::string(countLineKey)});
        return;
    }
    Store().SetInt(key, 0);
    SetFreshGame();
    countLine = 0;
    WriteGame();
}

void ClassicManager::WriteGame() {
    // The rows cleared go first, as a first start has always written them.
    SetLine();
    GameManager::WriteGame();
}

void ClassicManager::SetLine() {
    Store().SetInt(countLineKey, countLine);
}

int32_t ClassicManager::GetLine() const {
    return Store().GetInt(countLineKey);
}
