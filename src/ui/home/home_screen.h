#pragma once
// The home screen as the player first sees it: the title, the mode buttons, the sound and
// music switches, Options, Replays, the store row above the banner, and the level list.

#include <functional>

#include "engine/scene_object.h"

namespace screen_kit {
class ScreenKit;
}
class ControlAudio;
class UIHome;

// The store pages, sharing and the banner belong to the ads manager, beyond the screens.
struct StoreActions {
    std::function<void()> rate;
    std::function<void()> moreGames;
    std::function<void()> share;
    std::function<void()> removeAds;
    bool bannerShown = true;  // false once ads are removed: there is nothing left to remove
};

struct HomeScreen {
    engine::SceneObject* menu = nullptr;
    UIHome* home = nullptr;
    ControlAudio* soundSwitch = nullptr;
    ControlAudio* musicSwitch = nullptr;
    engine::SceneObject* replaysOpener = nullptr;
};

// `music` and `sounds` are what the two switches turn on and off.
HomeScreen BuildHome(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                     const StoreActions& store, engine::SceneObject* music,
                     engine::SceneObject* sounds, int levelCount);
