#pragma once
// The canvas names of the simulated ad network's own controls, its panel's and its banner
// strip's: the scripts and the tests press them by these names, as the game's own.

namespace controls {
inline constexpr const char* kAdClose = "ad-close";
inline constexpr const char* kAdReward = "ad-reward";
inline constexpr const char* kAdBanner = "ad-banner";
}  // namespace controls
