#pragma once
// The saved Classic game. Its key prefix `mk` is configured with the scene, never set by the
// game: saved Classic games are found under it, so it must stay the same across versions.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "save/game_manager.h"

class ClassicManager : public GameManager {
public:
    // Lifetime: made by the main scene's builder and kept across scenes; a later main scene's
    // newcomer only loads and goes. Cleared by its OnDestroyed, at the session's end. It
    // holds values and reaches the store through the runtime: no pointer into any scene.
    static ClassicManager* instance;

    static constexpr std::string_view countLineKey = "countLine";  // no prefix: Classic only
    static constexpr std::string_view firstPlayKey = "TestClassic111111";

    ClassicManager() = default;
    // The scene's configured prefix; the default, empty, keeps the Classic keys bare.
    explicit ClassicManager(std::string prefix) { mk = std::move(prefix); }

    int32_t countLine = 0;

    void FirstTimePlay(const std::string& key) override;
    // The rows cleared, then the shared parts.
    void WriteGame() override;
    void SetLine();
    int32_t GetLine() const;

    void OnCreated() override;
    void OnDestroyed() override;
};
