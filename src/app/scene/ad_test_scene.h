#pragma once
// The ad test screen: a scene of its own, reached from the main scene by a scene change, whose
// buttons drive every kind of ad through the ads manager the main scene made.

#include "app/scene/scene_builder.h"

namespace ad_test {
inline constexpr const char* kScene = "ad-test";

// TestAds' buttons and markers.
inline constexpr const char* kShowBanner = "show-banner";
inline constexpr const char* kHideBanner = "hide-banner";
inline constexpr const char* kShowFull = "show-full";
inline constexpr const char* kShowVideo = "show-video";
inline constexpr const char* kCompleteFull = "complete-full";
inline constexpr const char* kCompleteVideoReward = "complete-video-reward";
inline constexpr const char* kCompleteVideoNoReward = "complete-video-no-reward";
// AdsTest's buttons.
inline constexpr const char* kTestFull = "test-full";
inline constexpr const char* kTestReward = "test-reward";
inline constexpr const char* kTestBanner = "test-banner";
inline constexpr const char* kTestHideBanner = "test-hide-banner";
}  // namespace ad_test

void BuildAdTestScene(engine::Runtime& runtime, const SceneSettings& settings,
                      const SceneServices& services);
