#pragma once
// The unlocked levels: one entry per unlocked level, in order, so only the count matters.

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "game/types/level_records.h"

ENGINE_JSON_RECORD(Level, id, state)

class LevelManager : public engine::Component {
public:
    static LevelManager* instance;

    static constexpr std::string_view LevelsKey = "Levels";
    static constexpr std::string_view firstPlayKey = "TestLevel4";

    std::vector<Level> levels;

    void FirstTimePlay(const std::string& key);
    // `level` is the index the win opens; only the newest unlocked level's win adds one.
    void SetLevel(int level);
    // Throws engine::JsonError naming the key when the saved text cannot be read.
    std::vector<Level> GetLevel() const;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::Settings& Store() const;
    // Every entry of the saved list that can be read, each open level once, in order; what
    // cannot be read is logged. Empty when nothing can be.
    std::vector<Level> ReadWhatCanBeRead() const;
};
