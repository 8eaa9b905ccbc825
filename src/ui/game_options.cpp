/*
 * Keeps the player's options in fields and writes each change to the settings store as it is made.
 * OnCreated loads the fields, then OnStart brings the sound and music switches and the game's
 * repeat delay into line with them. Sound and music also live in their ControlAudio switches, so a
 * change from either side has to reach the field, the store and the switch.
 */
#include "ui/game_options.h"

#include <algorithm>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/sound_parts.h"

GameOptions* GameOptions::instance = nullptr;

namespace {
// Anything but 0 is on, so a hand-edited store cannot leave a switch half set.
bool ReadSwitch(const engine::Settings& store, const char* key, bool fallback) {
    return store.GetInt(key, fallback ? 1 : 0) != 0;
}

// Rounds to the nearest step, halves upward: with a step of 20, 29 becomes 20 and 30 becomes 40.
// Clamping first keeps the sum from overflowing. The maximum should be a whole number of steps, or
// rounding could pass it.
int32_t KeepDelay(int32_t ms) {
    const int32_t step = options::kRepeatDelayStepMs;
    ms = std::clamp(ms, 0, options::kRepeatDelayMaxMs);
    return (ms + step / 2) / step * step;
}
}  // namespace

void GameOptions::OnCreated() {
    if (engine::ClaimInstance(instance, this)) Load();
}

void GameOptions::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void GameOptions::Load() {
    const engine::Settings& store = GetRuntime().GetSettings();
    sound = ReadSwitch(store, options::kSoundKey, true);
    music = ReadSwitch(store, options::kMusicKey, true);
    shadow = ReadSwitch(store, options::kShadowKey, true);
    reducedMotion = ReadSwitch(store, options::kReducedMotionKey, false);
    repeatDelayMs = KeepDelay(store.GetInt(options::kRepeatDelayKey, 0));
    gestures = ReadSwitch(store, options::kGesturesKey, false);
    // With nothing stored, haptics follow whether the app is touch-first.
    haptics = ReadSwitch(store, options::kHapticsKey, GetRuntime().GetApp().touchFirst);
    instantDrop = ReadSwitch(store, options::kInstantDropKey, false);
}

bool GameOptions::CanVibrate() const {
    return static_cast<bool>(GetRuntime().GetApp().vibrate);
}

void GameOptions::OnStart() {
    // Only the claimed instance has loaded values; another would push its defaults onto the
    // switches.
    if (instance != this) return;
    // The switches start on before their first frame; this runs after theirs, as it was
    // created after them.
    if (soundSwitch && soundSwitch->IsOn() != sound) soundSwitch->TurnOnOff();
    // TurnOnOff can only flip, so without the comparison a switch that is already right would be
    // turned wrong.
    if (musicSwitch && musicSwitch->IsOn() != music) musicSwitch->TurnOnOff();
    ApplyRepeatDelay();
}

void GameOptions::Store(const char* key, int32_t value) const {
    GetRuntime().GetSettings().SetInt(key, value);
}

void GameOptions::SetSound(bool on) {
    // Without a switch the option is still kept and stored.
    if (soundSwitch && soundSwitch->IsOn() != on) soundSwitch->TurnOnOff();
    sound = on;
    Store(options::kSoundKey, on ? 1 : 0);
}

void GameOptions::SetMusic(bool on) {
    if (musicSwitch && musicSwitch->IsOn() != on) musicSwitch->TurnOnOff();
    music = on;
    Store(options::kMusicKey, on ? 1 : 0);
}

// The switch flips even when no options object exists; only the saving is skipped then.
void GameOptions::PressSwitch(ControlAudio& toggle) {
    toggle.TurnOnOff();
    if (instance) instance->SwitchToggled(toggle);
}

// Copies the switch's state instead of flipping the field, so the two cannot drift apart. A switch
// that is neither of the two is ignored.
void GameOptions::SwitchToggled(const ControlAudio& toggle) {
    if (&toggle == soundSwitch) {
        sound = toggle.IsOn();
        Store(options::kSoundKey, sound ? 1 : 0);
    } else if (&toggle == musicSwitch) {
        music = toggle.IsOn();
        Store(options::kMusicKey, music ? 1 : 0);
    }
}

void GameOptions::SetShadow(bool on) {
    shadow = on;
    Store(options::kShadowKey, on ? 1 : 0);
}

void GameOptions::SetReducedMotion(bool on) {
    reducedMotion = on;
    Store(options::kReducedMotionKey, on ? 1 : 0);
}

void GameOptions::SetRepeatDelayMs(int32_t ms) {
    // The rounded value is what gets stored and applied, so the field may differ from what the
    // caller passed.
    repeatDelayMs = KeepDelay(ms);
    Store(options::kRepeatDelayKey, repeatDelayMs);
    ApplyRepeatDelay();
}

void GameOptions::SetGestures(bool on) {
    gestures = on;
    Store(options::kGesturesKey, on ? 1 : 0);
}

void GameOptions::SetHaptics(bool on) {
    haptics = on;
    Store(options::kHapticsKey, on ? 1 : 0);
}

void GameOptions::SetInstantDrop(bool on) {
    instantDrop = on;
    Store(options::kInstantDropKey, on ? 1 : 0);
}

void GameOptions::ApplyRepeatDelay() const {
    // With no game present the delay just stays in the field.
    if (ControlGame::instance) ControlGame::instance->SetRepeatDelayMs(repeatDelayMs);
}
