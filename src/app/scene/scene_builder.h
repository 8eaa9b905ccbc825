#pragma once
// Builds the main scene: the stores, the ads manager and the controller, and the screens, which
// src/ui lays out; what lies beyond the screens (the ads, the sounds, the session's replays and
// progress) is handed to them here.

#include <functional>
#include <vector>

#include "app/scene/scene_settings.h"
#include "art/sound_bank.h"
#include "engine/runtime.h"
#include "game/types/level_records.h"
#include "ui/control_names.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"

namespace ads {
class AdSdk;
class AnalyticsSdk;
}  // namespace ads
class AdGate;
class PlayLog;

// What the scene is built from besides its settings; all of it outlives the scene.
struct SceneServices {
    ads::AdSdk* adSdk = nullptr;
    ads::AnalyticsSdk* analytics = nullptr;
    // The controller's way to the ads; it outlives the controller.
    AdGate* adGate = nullptr;
    const SoundBank* sounds = nullptr;
    PlayLog* playLog = nullptr;  // records the games played; none in a replay
    int32_t today = 0;           // YYYYMMDD of the daily challenge; 0: today in UTC
    std::vector<LevelInfo> levels;
    // Leaves the scene on screen for a new main scene (the ad test scene's Back).
    std::function<void()> backToMain;
    // Watch and Share of the recorded games; what is null is not offered.
    ReplayActions replays;
    // Share of the day's result with the day's game; null: not offered.
    std::function<std::string(const std::string& result)> shareDaily;
    // Export and Import in Options; what is null is not offered.
    ProgressActions progress;
};

class ManagerAds;

// The ads manager as every scene makes it, on a root object of its own. In a later scene it is
// the newcomer that destroys itself, leaving the first one in charge.
ManagerAds* AddManagerAds(engine::Runtime& runtime, const SceneSettings& settings,
                          const SceneServices& services);

void BuildMainScene(engine::Runtime& runtime, const SceneSettings& settings,
                    const SceneServices& services);
