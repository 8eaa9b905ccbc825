/*
 * Builds the home menu under the canvas: the title, a mode panel with the play buttons, switches
 * and store row, and the level list that takes that panel's place. The button actions look up
 * UIHome and the daily, options and replay panels through their instance fields at the press, so
 * the buttons can be made before UIHome is added near the end. BuildHome then points UIHome at the
 * panels it swaps and hands back the menu, UIHome, both switches and the Replays button.
 */
#include "ui/home/home_screen.h"

#include <string>

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "game/types/enums.h"
#include "ui/control_names.h"
#include "ui/game_options.h"
#include "ui/home/ui_home.h"
#include "ui/level_list/level_list.h"
#include "ui/panels/daily_panel.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"
#include "ui/row_layout.h"
#include "ui/screen_kit.h"
#include "ui/sound_parts.h"

namespace {

// Makes a round button and puts the ControlAudio on the button's own object. MakeButton gets no
// action because the action needs the toggle, which can be added only once the button exists. The
// press goes through GameOptions::PressSwitch, so the stored option turns along with the switch.
ControlAudio* SoundSwitch(screen_kit::ScreenKit& kit, const std::string& name,
                          engine::SceneObject* parent, engine::Vec2 position,
                          engine::SceneObject* audio, bool isMusic) {
    engine::Button* b =
        kit.MakeButton(name, parent, position, {84, 84}, "round-button", "", nullptr);
    auto* toggle = b->Object().AddComponent<ControlAudio>();
    toggle->isMusic = isMusic;
    toggle->On = {isMusic ? "icon-music-on" : "icon-sound-on", {84, 84}};
    toggle->Off = {isMusic ? "icon-music-off" : "icon-sound-off", {84, 84}};
    toggle->Audio = audio;
    b->onClick = [toggle] { GameOptions::PressSwitch(*toggle); };
    return toggle;
}

// Sets the same edge for portrait and landscape, which the anchor keeps apart; changing one alone
// would leave the other layout as it was. The object must already have an anchor, as the result is
// used directly.
void KeepClearOfTop(engine::SceneObject& o) {
    engine::Anchor* anchor = screen_kit::ScreenKit::AnchorOf(&o);
    anchor->portrait.clear = engine::Anchor::Top;
    anchor->landscape.clear = engine::Anchor::Top;
}

}  // namespace

HomeScreen BuildHome(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                     const StoreActions& store, engine::SceneObject* music,
                     engine::SceneObject* sounds, int levelCount) {
    using art::palette::kAccent;
    using art::palette::kMuted;
    using engine::SceneObject;
    HomeScreen screen;
    SceneObject* homeMenu = kit.Object("HomeMenu", canvas);
    // The title and tagline hang from the menu itself, not from the mode panel, so they neither
    // move with the panel's clip nor vanish when the level list replaces the panel.
    kit.Label("title", homeMenu, "stackfall", {0, 330}, {480, 110}, 84, kAccent, true);
    kit.Label("tagline", homeMenu, "stack, clear, survive", {0, 258}, {480, 40}, 26, kMuted);

    SceneObject* modePanel = kit.Object("ModePanel", homeMenu);
    // The mode panel rises and fades in when the home screen first shows.
    modePanel->AddComponent<engine::Animator>()->clips.push_back({"IsPlay", 0.45f, {0, -90}, 0.0f});
    // Returns the action for one mode button. The mode is copied into the inner lambda, since the
    // outer call has long returned when the button is pressed.
    auto chooseMode = [](GameMode mode) {
        return [mode] { UIHome::instance->ChangeMode(static_cast<int>(mode)); };
    };
    // The four large buttons step down by 106, from 168 to 62, -44 and -150. At a height of 92
    // that leaves 14 between neighbours, so a fifth would need the switches at -270 moved.
    kit.MakeButton(controls::kModeClassic, modePanel, {0, 168}, {360, 92}, "button", "Classic",
                   chooseMode(GameMode::Classic));
    kit.MakeButton(controls::kModeHard, modePanel, {0, 62}, {360, 92}, "button", "Hard Mode",
                   chooseMode(GameMode::HardMode));
    kit.MakeButton(controls::kModeLevel, modePanel, {0, -44}, {360, 92}, "button", "Levels",
                   chooseMode(GameMode::Level));
    kit.MakeButton(controls::kModeDaily, modePanel, {0, -150}, {360, 92}, "button",
                   "Daily challenge", [] { DailyPanel::instance->Open(); });
    screen.soundSwitch = SoundSwitch(kit, controls::kSound, modePanel, {-110, -270}, sounds, false);
    screen.musicSwitch = SoundSwitch(kit, controls::kMusic, modePanel, {0, -270}, music, true);
    kit.MakeButton(controls::kOptions, modePanel, {110, -270}, {84, 84}, "icon-options", "",
                   [] { OptionsPanel::instance->Open(); });
    // The store, sharing and remove-ads controls, in a row above the banner; they close ranks
    // when the remove-ads control goes.
    SceneObject* storeRow = kit.Object("StoreRow", modePanel, {0, -372});
    storeRow->AddComponent<RowLayout>()->gap = 7;
    screen_kit::ScreenKit::AnchorOf(storeRow)->portrait.edges = engine::Anchor::Bottom;
    screen_kit::ScreenKit::AnchorOf(storeRow)->landscape.edges = engine::Anchor::Bottom;
    kit.MakeButton(controls::kRate, storeRow, {}, {110, 66}, "button", "Rate", store.rate);
    kit.MakeButton(controls::kMoreGames, storeRow, {}, {110, 66}, "button", "More",
                   store.moreGames);
    kit.MakeButton(controls::kShare, storeRow, {}, {110, 66}, "button", "Share", store.share);
    // It takes the banner away, nothing else: the video that revives a game stays.
    engine::Button* removeAds = kit.MakeButton(controls::kRemoveAds, storeRow, {}, {152, 66},
                                               "button", "No banner", nullptr);
    // Once ads are removed the control has nothing left to do.
    removeAds->onClick = [removeAds, remove = store.removeAds] {
        // The action is a copy of the one in `store`, so it outlives the caller's struct. It may
        // be empty, and calling an empty std::function throws, hence the test.
        if (remove) remove();
        removeAds->Object().SetActive(false);
    };
    // With ads already removed at build time, the button starts hidden, the same state a press
    // leaves it in.
    if (!store.bannerShown) removeAds->Object().SetActive(false);
    // A phone leaves a game by its own means; a desktop window needs a way out of its own.
    if (kit.Rt().GetApp().platform == "desktop") {
        engine::Runtime* runtime = &kit.Rt();
        engine::Button* quit =
            kit.MakeButton(controls::kQuit, modePanel, {196, 436}, {116, 66}, "button", "Quit",
                           [runtime] { runtime->RequestQuit(); });
        KeepClearOfTop(quit->Object());
    }

    // The best games, to watch again or share; across from Quit.
    screen.replaysOpener =
        &kit.MakeButton(controls::kReplays, modePanel, {-186, 436}, {144, 66}, "button", "Replays",
                        [] { ReplayPanel::instance->Open(); })
             ->Object();
    KeepClearOfTop(*screen.replaysOpener);

    const LevelList levels =
        BuildLevelList(kit, homeMenu, levelCount, [] { UIHome::instance->BackToChangeMode(); });
    // UIHome comes last because its fields need the finished panels. Its OnStart reads ChangeLevel
    // and Home, so both have to be set before that runs.
    auto* home = canvas->AddComponent<UIHome>();
    screen.home = home;
    home->ChangeLevel = levels.panel;
    home->Content = levels.content;
    // Home is the mode panel, not the whole menu: the level list is also a child of homeMenu, and
    // hiding the menu would hide the list with it.
    home->Home = modePanel;

    screen.menu = homeMenu;
    return screen;
}
