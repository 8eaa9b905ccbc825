#pragma once
// The player's options. Each lives under a key of its own in the settings store; a store
// without the key reads the option's default, which is how the game played before it had
// options.

#include <cstdint>

#include "engine/component.h"

namespace options {
inline constexpr const char* kSoundKey = "OptionSound";
inline constexpr const char* kMusicKey = "OptionMusic";
inline constexpr const char* kShadowKey = "OptionShadow";
inline constexpr const char* kReducedMotionKey = "OptionReducedMotion";
inline constexpr const char* kRepeatDelayKey = "OptionRepeatDelayMs";
inline constexpr const char* kGesturesKey = "OptionGestures";
inline constexpr const char* kHapticsKey = "OptionHaptics";
inline constexpr const char* kInstantDropKey = "OptionInstantDrop";

inline constexpr int32_t kRepeatDelayStepMs = 50;
inline constexpr int32_t kRepeatDelayMaxMs = 300;
}  // namespace options

class ControlAudio;

class GameOptions : public engine::Component {
public:
    // Lifetime: made by the main scene's builder on its canvas; goes with the scene, and
    // its OnDestroyed clears the field. It points only into its own scene, and at the kept
    // singletons through their own fields, never through a pointer of its own.
    static GameOptions* instance;

    // --- scene settings: the switches the sound options drive ---
    ControlAudio* soundSwitch = nullptr;
    ControlAudio* musicSwitch = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

    bool Sound() const { return sound; }
    bool Music() const { return music; }
    bool Shadow() const { return shadow; }
    bool ReducedMotion() const { return reducedMotion; }
    int32_t RepeatDelayMs() const { return repeatDelayMs; }
    bool Gestures() const { return gestures; }
    // A short vibration on a landing and on a clear, where the host can vibrate; on by
    // default on a touch-first device.
    bool Haptics() const { return haptics && CanVibrate(); }
    bool CanVibrate() const;
    // The instant drop's controls (a double tap of the fast fall, a quick swipe down, Space);
    // off by default, so the game's own rules stay the default.
    bool InstantDrop() const { return instantDrop; }

    void SetSound(bool on);
    void SetMusic(bool on);
    void SetShadow(bool on);
    void SetReducedMotion(bool on);
    // Kept to the steps the panel offers, 0 to 0.3 s.
    void SetRepeatDelayMs(int32_t ms);
    void SetGestures(bool on);
    void SetHaptics(bool on);
    void SetInstantDrop(bool on);
    // The switches' own buttons toggle them too; the stored value follows.
    void SwitchToggled(const ControlAudio& toggle);
    // A sound or music switch pressed anywhere: it turns, and the stored option follows it.
    static void PressSwitch(ControlAudio& toggle);

private:
    void Load();
    void ApplyRepeatDelay() const;
    void Store(const char* key, int32_t value) const;

    bool sound = true;
    bool music = true;
    bool shadow = true;
    bool reducedMotion = false;
    int32_t repeatDelayMs = 0;
    bool gestures = false;
    bool haptics = false;
    bool instantDrop = false;
};
