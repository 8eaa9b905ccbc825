#pragma once
// The unlocked levels: one entry per unlocked level, in order, so only the count matters. The
// count is kept twice: as the list (what older stores and readers know) and as an integer that
// only grows, with checked copies, so that a damaged list or a writer with fewer levels closes
// none.

#include <cstdint>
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
    // Lifetime: made by the main scene's builder and kept across scenes; a later main scene's
    // newcomer only loads and goes. Cleared by its OnDestroyed, at the session's end. It
    // holds values and reaches the store through the runtime: no pointer into any scene.
    static LevelManager* instance;

    static constexpr std::string_view LevelsKey = "Levels";
    static constexpr std::string_view firstPlayKey = "TestLevel4";
    static constexpr std::string_view UnlockedKey = "LevelsUnlocked";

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
    struct Reading {
        int64_t open = 0;
        std::string problem;  // why some or all of the list could not be read; empty if none
    };
    // How many levels the saved list opens: one for each entry, damaged or not.
    Reading ReadList() const;
    // The kept count, or 0 when it is missing or not a count.
    int64_t ReadKeptCount() const;
};
