/*
 * Gives each control's name one spelling that C++ code can share, so a mistyped constant fails to
 * compile where a mistyped string would just find nothing. No two constants hold the same text,
 * and a new one has to keep that so, or a name would no longer tell two controls apart. A name
 * written out as plain text elsewhere does not follow a change made here.
 */
#pragma once
// The canvas names of the game's controls: the scenes name their buttons so, and the backends'
// keys and controllers, the scripts and the tests press them by these names.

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
// Separate from "keep-playing", so a press meant for one cannot land on the other.
inline constexpr const char* kDailyKeepPlaying = "daily-keep-playing";
inline constexpr const char* kDailyEnd = "daily-end";
inline constexpr const char* kOptions = "options";
inline constexpr const char* kBoardTouch = "board-touch";
inline constexpr const char* kOptionsDone = "options-done";
inline constexpr const char* kOptionSound = "option-sound";
inline constexpr const char* kOptionMusic = "option-music";
inline constexpr const char* kOptionShadow = "option-shadow";
inline constexpr const char* kOptionMotion = "option-motion";
inline constexpr const char* kOptionGestures = "option-gestures";
inline constexpr const char* kOptionHaptics = "option-haptics";
// The text is shorter than the constant's name: look for "option-drop", not "option-instant-drop".
inline constexpr const char* kOptionInstantDrop = "option-drop";
// The delay takes two names, one for each direction, where the options above take one each.
inline constexpr const char* kOptionDelayDown = "option-delay-down";
inline constexpr const char* kOptionDelayUp = "option-delay-up";
inline constexpr const char* kOptionExport = "option-export";
inline constexpr const char* kOptionImport = "option-import";
inline constexpr const char* kRevival = "revival";
inline constexpr const char* kGiveUp = "give-up";
inline constexpr const char* kBack = "back";
inline constexpr const char* kModeClassic = "mode-classic";
inline constexpr const char* kModeHard = "mode-hard";
inline constexpr const char* kModeLevel = "mode-level";
// Not the same control name as "option-sound"; likewise "music" and "option-music" below.
inline constexpr const char* kSound = "sound";
inline constexpr const char* kMusic = "music";
inline constexpr const char* kLevelCell = "level-cell";
inline constexpr const char* kRate = "rate";
inline constexpr const char* kMoreGames = "more-games";
// Also the start of "share-replay", "share-classic" and others, so names must be compared whole,
// not by prefix.
inline constexpr const char* kShare = "share";
inline constexpr const char* kRemoveAds = "remove-ads";
inline constexpr const char* kQuit = "quit";
inline constexpr const char* kModeDaily = "mode-daily";
inline constexpr const char* kDailyPlay = "daily-play";
inline constexpr const char* kDailyBack = "daily-back";
inline constexpr const char* kDailyShareResult = "daily-share-result";
// The game-over panel's, for the game just over.
inline constexpr const char* kWatch = "watch";
inline constexpr const char* kShareReplay = "share-replay";
// The home screen's Replays panel.
inline constexpr const char* kReplays = "replays";
// The watch and share names cover classic, hard and daily only. "mode-level" has no counterpart,
// so these cannot be formed from every mode name.
inline constexpr const char* kWatchClassic = "watch-classic";
inline constexpr const char* kWatchHard = "watch-hard";
inline constexpr const char* kWatchDaily = "watch-daily";
inline constexpr const char* kShareClassic = "share-classic";
inline constexpr const char* kShareHard = "share-hard";
inline constexpr const char* kShareDaily = "share-daily";
inline constexpr const char* kReplaysBack = "replays-back";
}  // namespace controls
