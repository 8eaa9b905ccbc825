#include "save/level_manager.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "save/json_helper.h"
#include "save/saved_list.h"

LevelManager* LevelManager::instance = nullptr;

void LevelManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    // A duplicate loads too; it only reads, so the live store's list is untouched.
    FirstTimePlay(std::string(firstPlayKey));
}

void LevelManager::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

engine::Settings& LevelManager::Store() const {
    return GetRuntime().GetSettings();
}

void LevelManager::FirstTimePlay(std::string key) {
    if (Store().HasKey(key)) {
        try {
            levels = GetLevel();
        } catch (const engine::JsonError& e) {
            // The first level is always open. The stored text stays as it is until a win
            // appends, so nothing readable in it is lost to a rewrite.
            save::WarnUnreadableList(e, "only the first level is unlocked");
            levels = {Level{0, State::UnLock}};
        }
        // An emptied list would lock the whole of Level mode; the first level stays open.
        if (levels.empty()) {
            engine::Log::Warning(
                "save: list \"Levels\" holds no level; only the first level is unlocked");
            levels = {Level{0, State::UnLock}};
        }
        return;
    }
    Store().SetInt(key, 0);
    levels.clear();
    SetLevel(1);
}

void LevelManager::SetLevel(int level) {
    const auto count = static_cast<int>(levels.size());
    if (count > level) return;
    levels.push_back(Level{count, State::UnLock});
    Store().SetString(LevelsKey, JsonHelper::ToJson(levels));
}

std::vector<Level> LevelManager::GetLevel() const {
    return save::ReadList<Level>(Store(), std::string(LevelsKey));
}
