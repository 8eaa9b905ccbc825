#pragma once
// Builds the main scene: every component, widget, pool and button, each button wired to the
// operation it names.

#include <functional>
#include <vector>

#include "app/scene_settings.h"
#include "app/sound_bank.h"
#include "engine/runtime.h"
#include "game/types/level_records.h"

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
};

// Canvas names of the controls, as scripts and tests press them.
namespace controls {
inline constexpr const char* kLeft = "left";
inline constexpr const char* kRight = "right";
inline constexpr const char* kDown = "down";
inline constexpr const char* kRotate = "rotate";
inline constexpr const char* kHold = "hold";
inline constexpr const char* kPause = "pause";
inline constexpr const char* kContinue = "continue";
inline constexpr const char* kRestart = "restart";
inline constexpr const char* kHome = "home";
inline constexpr const char* kNextLevel = "next-level";
inline constexpr const char* kLevels = "levels";
inline constexpr const char* kKeepPlaying = "keep-playing";
inline constexpr const char* kOptions = "options";
inline constexpr const char* kBoardTouch = "board-touch";
inline constexpr const char* kOptionsDone = "options-done";
inline constexpr const char* kOptionSound = "option-sound";
inline constexpr const char* kOptionMusic = "option-music";
inline constexpr const char* kOptionShadow = "option-shadow";
inline constexpr const char* kOptionMotion = "option-motion";
inline constexpr const char* kOptionGestures = "option-gestures";
inline constexpr const char* kOptionDelayDown = "option-delay-down";
inline constexpr const char* kOptionDelayUp = "option-delay-up";
inline constexpr const char* kRevival = "revival";
inline constexpr const char* kGiveUp = "give-up";
inline constexpr const char* kBack = "back";
inline constexpr const char* kModeClassic = "mode-classic";
inline constexpr const char* kModeHard = "mode-hard";
inline constexpr const char* kModeLevel = "mode-level";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kMusic = "music";
inline constexpr const char* kLevelCell = "level-cell";
inline constexpr const char* kRate = "rate";
inline constexpr const char* kMoreGames = "more-games";
inline constexpr const char* kShare = "share";
inline constexpr const char* kRemoveAds = "remove-ads";
inline constexpr const char* kQuit = "quit";
inline constexpr const char* kModeDaily = "mode-daily";
inline constexpr const char* kDailyPlay = "daily-play";
inline constexpr const char* kDailyBack = "daily-back";
}  // namespace controls

class ManagerAds;

// The ads manager as every scene makes it, on a root object of its own. In a later scene it is
// the newcomer that destroys itself, leaving the first one in charge.
ManagerAds* AddManagerAds(engine::Runtime& runtime, const SceneSettings& settings,
                          const SceneServices& services);

void BuildMainScene(engine::Runtime& runtime, const SceneSettings& settings,
                    const SceneServices& services);
