/*
 * Assembles the main scene in code: a Builder makes the board world, the stores, the ads manager,
 * the canvas with its screens and the controller, then wires them together. The board world comes
 * first because both the screens and the controller are given parts of it. BuildCanvas leaves the
 * in-game display in a member, which Build later hands to the controller in charge. AddManagerAds
 * stands outside the Builder, so another scene can make its ads manager from the same settings and
 * services.
 */
#include "app/scene/scene_builder.h"

#include "ads/manager_ads.h"
#include "engine/runtime.h"
#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "ui/control_ui.h"
#include "ui/game_options.h"
#include "ui/home/home_screen.h"
#include "ui/ingame/board_world.h"
#include "ui/ingame/ingame_screen.h"
#include "ui/ingame/ui_ingame.h"
#include "ui/panels/daily_panel.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"
#include "ui/panels/store_notice.h"
#include "ui/screen_kit.h"

namespace {

using engine::SceneObject;

class Builder : screen_kit::ScreenKit {
public:
    Builder(engine::Runtime& runtime, const SceneSettings& s, const SceneServices& sv)
        : ScreenKit(runtime), settings(s), services(sv) {}

    void Build();

private:
    void BuildStores();
    void BuildAds();
    void BuildController();
    void BuildCanvas();
    BoardGeometry Board() const {
        return {settings.cameraOrthographicSize, settings.lengthOfBox, settings.firstPos,
                settings.firstNextPos};
    }

    // Both are references, so the caller's settings and services must live at least until Build
    // returns.
    const SceneSettings& settings;
    const SceneServices& services;

    BoardWorld world;
    ControlGame* controller = nullptr;
    UIIngame* display = nullptr;
};

void Builder::BuildStores() {
    // Stores survive scene changes and load in OnCreated, before anything reads them.
    Object("ClassicManager", nullptr)->AddComponent<ClassicManager>(settings.classicKeyPrefix);
    Object("HardModeManager", nullptr)->AddComponent<HardModeManager>();
    auto* daily = Object("DailyManager", nullptr)->AddComponent<DailyManager>();
    // Zero means that no day was given, and the manager then keeps its own value of today.
    if (services.today != 0) daily->today = services.today;
    Object("LevelManager", nullptr)->AddComponent<LevelManager>();
}

void Builder::BuildAds() {
    AddManagerAds(rt, settings, services);
}

void Builder::BuildController() {
    SceneObject* o = Object("ControlGame", nullptr);
    // This is the component just added, even when a controller kept from an earlier scene is the
    // one in charge; Build settles which of them plays on.
    controller = o->AddComponent<ControlGame>();
    controller->box = world.cells;
    controller->playLog = services.playLog;
    // The clips are pointed to, not copied, so the sound bank must outlive the controller. Without
    // a bank these pointers stay as the component set them.
    if (const SoundBank* s = services.sounds) {
        controller->win = &s->win;
        controller->lost = &s->lost;
        controller->gameOver = &s->gameOver;
        controller->destroyRow = &s->destroyRow;
        controller->rotate = &s->rotate;
        controller->down = &s->down;
    }
    controller->audio = world.sound;
    controller->background = world.background;
    controller->playField = world.playField;
    controller->firstPos = settings.firstPos;
    controller->lengthOfBox = settings.lengthOfBox;
    controller->timeToMoveDownHigh = settings.timeToMoveDownHigh;
    controller->timeToMoveDownLow = settings.timeToMoveDownLow;
    // The current interval starts from the Low setting, 0.8 by default, and not from the High one,
    // 0.05.
    controller->timeToMoveDown = settings.timeToMoveDownLow;
    controller->timeToHorizontal = settings.timeToHorizontal;
    controller->timeToDestroyRow = settings.timeToDestroyRow;
    controller->levels = services.levels;
}

void Builder::BuildCanvas() {
    SceneObject* canvas = Object("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>()->referenceSize = screen_kit::kCanvas;
    // The store row reaches the ads manager kept across scenes, whichever one that is.
    auto onAds = [](void (ManagerAds::*operation)()) {
        // Only the member pointer is captured. ManagerAds::Ins is read at each call, so an action
        // does nothing while there is no manager, and no pointer to a replaced one is kept.
        return [operation] {
            if (ManagerAds::Ins) (ManagerAds::Ins->*operation)();
        };
    };
    // The last value is true when no manager is registered; otherwise CanShowAds is asked once,
    // here, so a later change does not reach this struct.
    const StoreActions store{onAds(&ManagerAds::RateApp), onAds(&ManagerAds::MoreGame),
                             onAds(&ManagerAds::ShareApp), onAds(&ManagerAds::RemoveAds),
                             !ManagerAds::Ins || ManagerAds::Ins->CanShowAds()};
    const HomeScreen home = BuildHome(*this, canvas, store, world.music, world.sounds,
                                      static_cast<int>(services.levels.size()));
    // The in-game screen is given the home screen's two switches, so BuildHome has to run before
    // it.
    const IngameScreen ingame =
        BuildIngame(*this, canvas, Board(), world.previewCells, home.soundSwitch, home.musicSwitch);
    display = ingame.display;
    BuildOptionsPanel(*this, canvas, services.progress);
    BuildDailyPanel(*this, canvas, services.shareDaily);
    // The replay panel needs a part of each screen, the home screen's opener and the in-game
    // game-over part, so it can only be built after both.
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

void Builder::Build() {
    engine::App& app = rt.GetApp();
    // An empty identifier in the settings leaves the app's own in place.
    if (!settings.applicationIdentifier.empty()) app.identifier = settings.applicationIdentifier;
    app.screen.width = settings.screenWidth;
    app.screen.height = settings.screenHeight;
    world = BuildBoardWorld(
        *this,
        {Board(), settings.backgroundSize, settings.playFieldPosition, settings.nextPreviewPosition,
         settings.holdPreviewPosition, settings.previewCellSize},
        services.sounds ? &services.sounds->music : nullptr);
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
        // In a first main scene the two are the same object and nothing has to be handed over. In
        // a later one the new controller carries this scene's parts to the kept one through
        // EnterScene.
        if (game != controller) game->EnterScene(*controller);
        game->SetDisplay(display);
        game->SetAdGate(services.adGate);
    }
}

}  // namespace

// Returns the component just added, which in a later scene is the newcomer that gives way, so code
// that wants the manager in charge should go through ManagerAds::Ins.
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
    ads->isUsingTestAds = settings.isUsingTestAds;
    ads->testBannerId = settings.testBannerId;
    ads->testFullId = settings.testFullId;
    ads->testRewardId = settings.testRewardId;
    // The settings hold plain ints and the casts check nothing, so each number must be one its
    // enum defines. The defaults are -1, -1, 0 and, for the banner type, 1.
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
    // The session builds its first main scene by calling this directly rather than through
    // LoadScene, so the scene's name is set here.
    runtime.SetSceneName("main");
    Builder(runtime, settings, services).Build();
}
