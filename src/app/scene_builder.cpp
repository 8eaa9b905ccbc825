/*
 * Puts together the main scene: the board with its pools and templates, the stores, the ads
 * manager, the menus and the game controller, each given its share of the settings and services.
 * BuildMainScene runs a Builder whose steps pass their results on through its members: the world
 * step leaves the objects and templates that the canvas and controller steps use, and the canvas
 * step leaves the display that the controller in charge is given at the end. The order of the
 * steps in Build therefore matters. AddManagerAds needs no Builder, so another scene can make its
 * ads manager the same way.
 */
#include "app/scene_builder.h"

#include <fmt/format.h>

#include <string>

#include "ads/manager_ads.h"
#include "engine/runtime.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "ui/control_ui.h"
#include "ui/game_options.h"
#include "ui/home/home_screen.h"
#include "ui/ingame/ingame_screen.h"
#include "ui/ingame/landing_shadow.h"
#include "ui/ingame/ui_ingame.h"
#include "ui/panels/daily_panel.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"
#include "ui/panels/store_notice.h"
#include "ui/screen_kit.h"
#include "ui/sound_parts.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

using widget_kit::kAccent;
using widget_kit::kInk;
using widget_kit::kMuted;

// The board colours: index = BoxColor value.
constexpr int kColours[] = {1, 2, 3, 4, 5, 6, 7, 9};

// Lives only while the scene is being built. Its pointers stay null until the step that fills them
// has run, so a step may use only what an earlier one in Build has made.
class Builder : screen_kit::ScreenKit {
public:
    Builder(engine::Runtime& runtime, const SceneSettings& s, const SceneServices& sv)
        : ScreenKit(runtime), settings(s), services(sv) {}

    void Build();

private:
    void BuildWorld();
    void BuildStores();
    void BuildAds();
    void BuildController();
    void BuildCanvas();

    const SceneSettings& settings;
    const SceneServices& services;

    SceneObject* background = nullptr;
    SceneObject* playField = nullptr;
    SceneObject* music = nullptr;
    SceneObject* soundRoot = nullptr;
    // Ten slots, so that a colour's value is its index in both arrays; slots 0 and 8 stay null,
    // since kColours has neither value.
    std::array<const engine::Template*, 10> cellTemplates{};
    std::array<const engine::Template*, 10> previewTemplates{};
    const engine::Template* audioTemplate = nullptr;
    ControlGame* controller = nullptr;
    UIIngame* display = nullptr;
};

void Builder::BuildWorld() {
    SceneObject* camera = Object("Main Camera", nullptr);
    camera->AddComponent<engine::Camera>()->orthographicSize = settings.cameraOrthographicSize;

    background = Object("Background", nullptr);
    auto* backdrop = background->AddComponent<engine::SpriteRenderer>();
    backdrop->sprite = {"backdrop", settings.backgroundSize};
    backdrop->order = -10;

    playField = Object("PlayField", nullptr, settings.playFieldPosition);
    const float board = settings.lengthOfBox;
    auto* frame = playField->AddComponent<engine::SpriteRenderer>();
    const Vec2 boardSize{board * kBoardWidth, board * kBoardHeight};
    frame->sprite = {"board", boardSize};
    frame->order = -5;
    // The frame's sprite is centred on the board's middle cell.
    const Vec2 centre =
        settings.firstPos + Vec2{board * (kBoardWidth - 1) / 2, board * (kBoardHeight - 1) / 2};
    // firstPos is the centre of a corner cell, so the middle lies (count - 1) / 2 cells away from
    // it: for 10 cells of 0.5 that is 2.25, not 2.5.
    playField->GetTransform().SetLocalPosition({centre.x, centre.y, 0});

    SceneObject* cells = Object("BoxPool", playField);
    // Set in world terms after the play field has been moved, which cancels the parent's offset
    // and puts the pool at the world's origin. Moving the play field later would carry the pool
    // along.
    cells->GetTransform().SetPosition({0, 0, 0});
    cells->AddComponent<BoxPool>();

    for (int c : kColours) {
        // The recipe captures its values by copy, because the runtime keeps the template after
        // this Builder and its locals are gone.
        cellTemplates[static_cast<size_t>(c)] =
            rt.AddTemplate(fmt::format("Box{}", c), [c, board](SceneObject& o) {
                auto* sprite = o.AddComponent<engine::SpriteRenderer>();
                sprite->sprite = {fmt::format("cell-{}", c), {board, board}};
                o.AddComponent<ControlBox>();
            });
    }

    SceneObject* shadow = Object("LandingShadow", playField);
    shadow->GetTransform().SetPosition({0, 0, 0});
    auto* outline = shadow->AddComponent<LandingShadow>();
    outline->cellSize = board;

    // Preview cells keep the cell spacing the display computes (47 x the cell size); the pool's
    // object scales them down to preview size.
    const float spacing = 47 * board;
    // With cells of 0.5 the spacing is 23.5; for a preview size of 0.25 the scale is 0.25 / 23.5,
    // about 0.0106, which brings a sprite 23.5 wide back to 0.25.
    const float previewScale = settings.previewCellSize / spacing;
    for (int c : kColours) {
        previewTemplates[static_cast<size_t>(c)] =
            rt.AddTemplate(fmt::format("PreviewBox{}", c), [c, spacing](SceneObject& o) {
                auto* sprite = o.AddComponent<engine::SpriteRenderer>();
                sprite->sprite = {fmt::format("cell-{}", c), {spacing, spacing}};
                sprite->order = 1;
            });
    }
    // Places a pool by world position although it hangs under the play field, so the preview
    // positions in the settings do not depend on where the board's centre falls.
    auto preview = [&](const std::string& name, Vec2 at) {
        SceneObject* o = Object(name, playField);
        o->GetTransform().SetPosition({at.x, at.y, 0});
        o->GetTransform().SetLocalScale({previewScale, previewScale, 1});
        return o;
    };
    preview("NextPool", settings.nextPreviewPosition)->AddComponent<NextPool>();
    preview("HoldPool", settings.holdPreviewPosition)->AddComponent<HoldPool>();

    soundRoot = Object("SoundPool", nullptr);
    soundRoot->AddComponent<SoundPool>();
    audioTemplate = rt.AddTemplate("Audio", [](SceneObject& o) {
        o.AddComponent<engine::AudioSource>();
        o.AddComponent<DespawnAudio>();
    });

    music = Object("Music", nullptr);
    auto* loop = music->AddComponent<engine::AudioSource>();
    // Without a sound bank the music object is still made, only with no clip, because BuildHome is
    // handed it either way. The clip is a pointer into the bank, which must outlive the scene.
    loop->clip = services.sounds ? &services.sounds->music : nullptr;
    loop->loop = true;
    loop->playOnStart = true;
}

void Builder::BuildStores() {
    // Stores survive scene changes and load in OnCreated, before anything reads them.
    Object("ClassicManager", nullptr)->AddComponent<ClassicManager>(settings.classicKeyPrefix);
    Object("HardModeManager", nullptr)->AddComponent<HardModeManager>();
    auto* daily = Object("DailyManager", nullptr)->AddComponent<DailyManager>();
    // Zero leaves the manager's own day alone instead of overwriting it with a date that does not
    // exist.
    if (services.today != 0) daily->today = services.today;
    Object("LevelManager", nullptr)->AddComponent<LevelManager>();
}

// Comes before BuildCanvas, which asks ManagerAds::Ins during the build whether ads can be shown.
void Builder::BuildAds() {
    AddManagerAds(rt, settings, services);
}

// Hands the controller the parts BuildWorld made, so it cannot run before that step. The component
// made here may serve only to carry them: Build passes it to EnterScene when an earlier controller
// is still in charge.
void Builder::BuildController() {
    SceneObject* o = Object("ControlGame", nullptr);
    controller = o->AddComponent<ControlGame>();
    controller->box = cellTemplates;
    controller->playLog = services.playLog;
    // With no bank the clip pointers keep their defaults; the rest of the controller is set up the
    // same.
    if (const SoundBank* s = services.sounds) {
        controller->win = &s->win;
        controller->lost = &s->lost;
        controller->gameOver = &s->gameOver;
        controller->destroyRow = &s->destroyRow;
        controller->rotate = &s->rotate;
        controller->down = &s->down;
    }
    controller->audio = audioTemplate;
    controller->background = background;
    controller->playField = playField;
    controller->firstPos = settings.firstPos;
    controller->lengthOfBox = settings.lengthOfBox;
    controller->timeToMoveDownHigh = settings.timeToMoveDownHigh;
    controller->timeToMoveDownLow = settings.timeToMoveDownLow;
    // The working interval starts at the Low setting.
    controller->timeToMoveDown = settings.timeToMoveDownLow;
    controller->timeToHorizontal = settings.timeToHorizontal;
    controller->timeToDestroyRow = settings.timeToDestroyRow;
    controller->levels = services.levels;
}

// The home screen is built first because later parts need pieces of it: the in-game screen takes
// its two switches and the replay panel its opener. The replay panel also needs the in-game
// screen's game-over part, so it follows both.
void Builder::BuildCanvas() {
    SceneObject* canvas = Object("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    // The store row reaches the ads manager kept across scenes, whichever one that is.
    auto onAds = [](void (ManagerAds::*operation)()) {
        // Only the operation is captured; the manager is looked up at each press, and a press
        // while there is none does nothing.
        return [operation] {
            if (ManagerAds::Ins) (ManagerAds::Ins->*operation)();
        };
    };
    // The last value is worked out once, as the canvas is built, and is true when there is no
    // manager to ask.
    const StoreActions store{onAds(&ManagerAds::RateApp), onAds(&ManagerAds::MoreGame),
                             onAds(&ManagerAds::ShareApp), onAds(&ManagerAds::RemoveAds),
                             !ManagerAds::Ins || ManagerAds::Ins->CanShowAds()};
    const HomeScreen home =
        BuildHome(*this, canvas, store, music, soundRoot, static_cast<int>(services.levels.size()));
    const BoardGeometry board{settings.cameraOrthographicSize, settings.lengthOfBox,
                              settings.firstPos, settings.firstNextPos};
    const IngameScreen ingame =
        BuildIngame(*this, canvas, board, previewTemplates, home.soundSwitch, home.musicSwitch);
    // Kept for Build, which connects it to the controller in charge once that is known.
    display = ingame.display;
    BuildOptionsPanel(*this, canvas, services.progress);
    BuildDailyPanel(*this, canvas);
    BuildReplayPanel(*this, canvas, services.replays, home.replaysOpener, ingame.gameOver);
    BuildStoreNotice(*this, canvas);
    auto* menus = canvas->AddComponent<ControlUI>();
    menus->HomeMenu = home.menu;
    menus->IngameMenu = ingame.menu;
    // After the switches, so that it sets them from the store once they have started.
    auto* options = canvas->AddComponent<GameOptions>();
    options->soundSwitch = home.soundSwitch;
    options->musicSwitch = home.musicSwitch;
}

// Sets up the application, then runs the steps in the order their shared members require, and last
// connects the controller in charge to this scene.
void Builder::Build() {
    engine::App& app = rt.GetApp();
    // An empty identifier in the settings keeps the one the application already has.
    if (!settings.applicationIdentifier.empty()) app.identifier = settings.applicationIdentifier;
    app.screen.width = settings.screenWidth;
    app.screen.height = settings.screenHeight;
    BuildWorld();
    BuildStores();
    BuildAds();
    // The display registers for the game's events before the controller, so that a revival
    // refused at once (its game over posted from inside the revival) leaves the game-over menu
    // up rather than hidden by the display's own answer to the revival.
    BuildCanvas();
    BuildController();
    // The controller may be the one kept from an earlier main scene: it takes this scene's
    // parts, meets its display, and lets go of them when they go with the scene.
    if (ControlGame* game = ControlGame::instance) {
        // When both are the same object it already holds this scene's parts. The display and the
        // ad gate go to the one in charge in either case, since the new component may not be it.
        if (game != controller) game->EnterScene(*controller);
        game->SetDisplay(display);
        game->SetAdGate(services.adGate);
    }
}

}  // namespace

// Only fills in fields: the SDK pointers are borrowed from `services` and must outlive the
// manager. The result is the component just made, which in a later scene need not be
// ManagerAds::Ins.
ManagerAds* AddManagerAds(engine::Runtime& runtime, const SceneSettings& settings,
                          const SceneServices& services) {
    engine::SceneObject* o = runtime.CreateObject("ManagerAds");
    auto* ads = o->AddComponent<ManagerAds>();
    ads->sdk = services.adSdk;
    ads->analytics = services.analytics;
    ads->ID_FULL = settings.ID_FULL;
    ads->ID_REWARD = settings.ID_REWARD;
    ads->ID_BANNER = settings.ID_BANNER;
    ads->ID_MORE = settings.ID_MORE;
    // The real and the test ids are both passed on with this flag; no choice between them is made
    // here.
    ads->isUsingTestAds = settings.isUsingTestAds;
    ads->testBannerId = settings.testBannerId;
    ads->testFullId = settings.testFullId;
    ads->testRewardId = settings.testRewardId;
    // The settings hold these choices as plain values and the casts translate nothing, so the
    // numbers in the settings must match the enumerators. Reordering an enum would change what an
    // existing settings file means.
    ads->forChildren = static_cast<ads::TagForChildDirectedTreatment>(settings.forChildren);
    ads->underAgeOfConsent = static_cast<ads::TagForUnderAgeOfConsent>(settings.underAgeOfConsent);
    ads->maxAdContent = static_cast<ManagerAds::MaxAdContent>(settings.maxAdContent);
    ads->bannerType = static_cast<ManagerAds::BannerType>(settings.bannerType);
    ads->isStartBanner = settings.isStartBanner;
    ads->isAutoShowBannerAfterCloseAds = settings.isAutoShowBannerAfterCloseAds;
    ads->timeToAutoShow = settings.timeToAutoShow;
    ads->timeToReshowFull = settings.timeToReshowFull;
    ads->maxRetryCount = settings.maxRetryCount;
    ads->storeHost = settings.storeHost;
    return ads;
}

void BuildMainScene(engine::Runtime& runtime, const SceneSettings& settings,
                    const SceneServices& services) {
    runtime.SetSceneName("main");
    // The Builder is a temporary, gone at the end of this statement; the objects it made stay with
    // the runtime.
    Builder(runtime, settings, services).Build();
}
