#include "app/scene_builder.h"

#include <fmt/format.h>

#include <string>
#include <tuple>

#include "ads/manager_ads.h"
#include "engine/canvas_size.h"
#include "engine/runtime.h"
#include "engine/widget_kit.h"
#include "game/control_game.h"
#include "game/pool_holders.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "ui/control_ui.h"
#include "ui/game_options.h"
#include "ui/game_panels.h"
#include "ui/hold_hint.h"
#include "ui/home/home_screen.h"
#include "ui/home/ui_home.h"
#include "ui/landing_shadow.h"
#include "ui/levels_done.h"
#include "ui/panels/daily_panel.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"
#include "ui/panels/store_notice.h"
#include "ui/play_feedback.h"
#include "ui/row_layout.h"
#include "ui/screen_kit.h"
#include "ui/sound_parts.h"
#include "ui/touch_gestures.h"
#include "ui/ui_ingame.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

using widget_kit::kAccent;
using widget_kit::kInk;
using widget_kit::kMuted;
// Where the two goal icons stand at the top of a level.
constexpr float kGoalIcon1 = -118;
constexpr float kGoalIcon2 = 36;
using screen_kit::kCanvas;

// The board colours: index = BoxColor value.
constexpr int kColours[] = {1, 2, 3, 4, 5, 6, 7, 9};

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
    void BuildIngame(SceneObject* canvas);
    void BuildEffects(SceneObject* ingame, engine::Text* modeName, engine::Text* levelName);
    void BuildBoardTouch(SceneObject* ingame);

    const SceneSettings& settings;
    const SceneServices& services;

    SceneObject* background = nullptr;
    SceneObject* playField = nullptr;
    SceneObject* music = nullptr;
    SceneObject* soundRoot = nullptr;
    std::array<const engine::Template*, 10> cellTemplates{};
    std::array<const engine::Template*, 10> previewTemplates{};
    const engine::Template* audioTemplate = nullptr;
    ControlGame* controller = nullptr;
    UIIngame* display = nullptr;
    ControlAudio* soundSwitch = nullptr;
    ControlAudio* musicSwitch = nullptr;
    SceneObject* homeMenuObject = nullptr;
    SceneObject* ingameObject = nullptr;
    SceneObject* replaysOpener = nullptr;
    SceneObject* gameOverMenu = nullptr;
    SceneObject* overWatch = nullptr;
    SceneObject* overShare = nullptr;
    engine::Text* overNotice = nullptr;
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
    playField->GetTransform().SetLocalPosition({centre.x, centre.y, 0});

    SceneObject* cells = Object("BoxPool", playField);
    cells->GetTransform().SetPosition({0, 0, 0});
    cells->AddComponent<BoxPool>();

    for (int c : kColours) {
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
    const float previewScale = settings.previewCellSize / spacing;
    for (int c : kColours) {
        previewTemplates[static_cast<size_t>(c)] =
            rt.AddTemplate(fmt::format("PreviewBox{}", c), [c, spacing](SceneObject& o) {
                auto* sprite = o.AddComponent<engine::SpriteRenderer>();
                sprite->sprite = {fmt::format("cell-{}", c), {spacing, spacing}};
                sprite->order = 1;
            });
    }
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
    loop->clip = services.sounds ? &services.sounds->music : nullptr;
    loop->loop = true;
    loop->playOnStart = true;
}

void Builder::BuildStores() {
    // Stores survive scene changes and load in OnCreated, before anything reads them.
    Object("ClassicManager", nullptr)->AddComponent<ClassicManager>(settings.classicKeyPrefix);
    Object("HardModeManager", nullptr)->AddComponent<HardModeManager>();
    auto* daily = Object("DailyManager", nullptr)->AddComponent<DailyManager>();
    if (services.today != 0) daily->today = services.today;
    Object("LevelManager", nullptr)->AddComponent<LevelManager>();
}

void Builder::BuildAds() {
    AddManagerAds(rt, settings, services);
}

void Builder::BuildController() {
    SceneObject* o = Object("ControlGame", nullptr);
    controller = o->AddComponent<ControlGame>();
    controller->box = cellTemplates;
    controller->playLog = services.playLog;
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
    controller->timeToMoveDown = settings.timeToMoveDownLow;
    controller->timeToHorizontal = settings.timeToHorizontal;
    controller->timeToDestroyRow = settings.timeToDestroyRow;
    controller->levels = services.levels;
}

void Builder::BuildEffects(SceneObject* ingame, engine::Text* modeName, engine::Text* levelName) {
    // Over the board and the numbers, under the menus.
    Object("EffectPool", ingame)->AddComponent<EffectPool>();
    const float canvasPerWorld = kCanvas.y / (2 * settings.cameraOrthographicSize);
    const float cell = settings.lengthOfBox * canvasPerWorld;
    auto motion = [](SceneObject& o, float life, float rise, bool fade) {
        auto* m = o.AddComponent<EffectMotion>();
        m->life = life;
        m->rise = rise;
        m->fade = fade;
    };
    // On the canvas, which is always active: it must see a game begin even while the in-game
    // screen is still hidden.
    auto* feedback = ingame->GetTransform().Parent()->Object().AddComponent<PlayFeedback>();
    feedback->flash = rt.AddTemplate("effect-flash", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"dim", {cell * kBoardWidth, cell}};
        image->size = {cell * kBoardWidth, cell};
        motion(o, 0.3f, 0, true);
    });
    feedback->pulse = rt.AddTemplate("effect-pulse", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"pulse", {cell * 1.3f, cell * 1.3f}};
        image->size = image->sprite.size;
        motion(o, 0.35f, 0, true);
    });
    feedback->tick = rt.AddTemplate("effect-tick", [=](SceneObject& o) {
        auto* image = o.AddComponent<engine::Image>();
        image->sprite = {"pulse", {64, 64}};
        image->size = {64, 64};
        motion(o, 0.5f, 0, true);
    });
    feedback->popup = rt.AddTemplate("effect-popup", [=](SceneObject& o) {
        auto* points = o.AddComponent<engine::Text>();
        points->size = {300, 50};
        points->fontSize = 40;
        points->bold = true;
        points->color = kAccent;
        SceneObject* word = o.GetRuntime().CreateObject("effect-word", &o.GetTransform());
        word->GetTransform().SetLocalPosition({0, -36, 0});
        auto* text = word->AddComponent<engine::Text>();
        text->size = {300, 36};
        text->fontSize = 28;
        text->bold = true;
        text->color = kInk;
        motion(o, 1.1f, 60, false);
    });
    feedback->banner = rt.AddTemplate("effect-banner", [=](SceneObject& o) {
        auto* strip = o.AddComponent<engine::Image>();
        strip->sprite = {"dim", {cell * kBoardWidth, 70}};
        strip->size = {cell * kBoardWidth, 70};
        SceneObject* words = o.GetRuntime().CreateObject("effect-banner-text", &o.GetTransform());
        auto* text = words->AddComponent<engine::Text>();
        text->size = {cell * kBoardWidth, 60};
        text->fontSize = 40;
        text->bold = true;
        text->color = kAccent;
        motion(o, 1.3f, 0, false);
    });
    feedback->missionIcons = {Vec2{kGoalIcon1, 420}, Vec2{kGoalIcon2, 420}};
    // What the goals ask, over the top of the board as a level begins.
    const float boardX =
        (settings.firstPos.x + settings.lengthOfBox * (kBoardWidth - 1) / 2) * canvasPerWorld;
    SceneObject* goals =
        Panel("goal-labels", ingame, {boardX, 300}, {360, 84}, "dim", {0, 0, 0, 190});
    feedback->goalLabels = goals;
    feedback->goalText = Label("goal-text", goals, "", {0, 0}, {350, 80}, 24, kAccent, true);
    feedback->canvasUnitsPerWorld = canvasPerWorld;
    feedback->modeName = modeName;
    feedback->levelName = levelName;
}

void Builder::BuildBoardTouch(SceneObject* ingame) {
    // Over the board, after the effects so that an effect never takes a finger meant for it.
    const float canvasPerWorld = 960.0f / (2 * settings.cameraOrthographicSize);
    const float cell = settings.lengthOfBox * canvasPerWorld;
    const Vec2 centre = settings.firstPos + Vec2{settings.lengthOfBox * (kBoardWidth - 1) / 2,
                                                 settings.lengthOfBox * (kBoardHeight - 1) / 2};
    SceneObject* o = Object(controls::kBoardTouch, ingame,
                            {centre.x * canvasPerWorld, centre.y * canvasPerWorld});
    auto* area = o->AddComponent<engine::TouchArea>();
    area->size = {cell * kBoardWidth, cell * kBoardHeight};
    auto* gestures = o->AddComponent<TouchGestures>();
    gestures->cellSize = cell;
    area->onTouch = [gestures](engine::TouchArea::Phase phase, Vec2 at) {
        gestures->Touch(phase, at);
    };
}

void Builder::BuildIngame(SceneObject* canvas) {
    SceneObject* ingame = Object("IngameMenu", canvas);
    ingameObject = ingame;

    // The numbers across the top.
    SceneObject* shared = Object("ClassicAndHardModeIngame", ingame);
    Label("score-label", shared, "SCORE", {-170, 440}, {160, 30}, 20, kMuted, true);
    engine::Text* score = Label("score", shared, "0", {-170, 405}, {200, 44}, 36, kInk, true);
    Label("best-label", shared, "BEST", {10, 440}, {160, 30}, 20, kMuted, true);
    engine::Text* best = Label("best", shared, "0", {10, 405}, {200, 44}, 36, kAccent, true);
    SceneObject* classicOnly = Object("ClassicIngame", ingame);
    Label("speed-label", classicOnly, "SPEED", {202, 20}, {130, 30}, 20, kMuted, true);
    engine::Text* speed = Label("speed", classicOnly, "1", {202, -14}, {130, 44}, 36, kInk, true);

    SceneObject* levelPanel = Object("LevelIngame", ingame);
    Label("level-label", levelPanel, "LEVEL", {-210, 440}, {120, 30}, 20, kMuted, true);
    engine::Text* level = Label("level", levelPanel, "1", {-210, 405}, {120, 44}, 36, kInk, true);
    std::array<SceneObject*, 20> icons1{};
    std::array<SceneObject*, 20> icons2{};
    for (int kind = 0; kind < 20; ++kind) {
        if (!IsMissonType(kind)) continue;
        const std::string sprite = fmt::format("mission-{}", kind);
        icons1[static_cast<size_t>(kind)] = Panel(fmt::format("mission1-{}", kind), levelPanel,
                                                  {kGoalIcon1, 420}, {56, 56}, sprite);
        icons2[static_cast<size_t>(kind)] = Panel(fmt::format("mission2-{}", kind), levelPanel,
                                                  {kGoalIcon2, 420}, {56, 56}, sprite);
    }
    // Each count starts clear of its icon and has room for four digits.
    engine::Text* m1 =
        Label("mission1", levelPanel, "0", {kGoalIcon1 + 84, 420}, {104, 44}, 30, kInk, true);
    engine::Text* m2 =
        Label("mission2", levelPanel, "0", {kGoalIcon2 + 84, 420}, {104, 44}, 30, kInk, true);
    m1->align = engine::TextAlign::Left;
    m2->align = engine::TextAlign::Left;

    // Which game this is, in the right-hand column under the speed: the column's boxes end
    // short of the canvas's edge and of the board. A level's name is an author's, of any
    // length: it wraps onto two lines, set regular so that the longest single word fits.
    engine::Text* modeName =
        Label("mode-name", ingame, "", {202, -80}, {130, 30}, 20, kAccent, true);
    engine::Text* levelName =
        Label("level-name", levelPanel, "", {202, -122}, {130, 50}, 18, kMuted);
    levelName->wrap = true;

    BuildEffects(ingame, modeName, levelName);
    BuildBoardTouch(ingame);

    Label("next-label", ingame, "NEXT", {202, 350}, {130, 30}, 20, kMuted, true);
    Label("hold-label", ingame, "HOLD", {202, 185}, {130, 30}, 20, kMuted, true);
    // In the hold box itself, which stays empty until the player first holds: the hint goes
    // as the held piece arrives in its place.
    engine::Text* holdHint =
        Label("hold-hint", ingame, "keeps the\nnext piece,\nnot the\nfalling one", {202, 118},
              {140, 96}, 19, kInk);
    ingame->GetTransform().Parent()->Object().AddComponent<HoldHint>()->hint = &holdHint->Object();

    // The play controls have keys of their own: the focus is for menus.
    MakeButton(controls::kPause, ingame, {222, 422}, {76, 76}, "icon-pause", "", [] {
        ControlGame::instance->Pause();
    })->focusable = false;

    // The controls along the bottom, above the banner.
    HeldButton(
        controls::kLeft, ingame, {-205, -370}, {104, 104}, "icon-left",
        [] { ControlGame::instance->MoveHorizontal(true); },
        [] { ControlGame::instance->StopHorizontal(true); });
    HeldButton(
        controls::kRight, ingame, {-90, -370}, {104, 104}, "icon-right",
        [] { ControlGame::instance->MoveHorizontal(false); },
        [] { ControlGame::instance->StopHorizontal(false); });
    HeldButton(
        controls::kDown, ingame, {25, -370}, {104, 104}, "icon-down",
        [] { ControlGame::instance->IncreaseSpeed(); },
        [] { ControlGame::instance->DecreaseSpeed(); });
    MakeButton(controls::kHold, ingame, {140, -370}, {104, 104}, "icon-hold", "", [] {
        ControlGame::instance->Hold();
    })->focusable = false;
    MakeButton(controls::kRotate, ingame, {214, -255}, {104, 104}, "icon-rotate", "", [] {
        ControlGame::instance->Rotate();
    })->focusable = false;

    auto* panels = canvas->AddComponent<GamePanels>();
    SceneObject* pause = Menu("PauseMenu", ingame, "Paused");
    MakeButton(controls::kContinue, pause, {0, 110}, {320, 90}, "button", "Continue", [] {
        ControlGame::instance->Continue();
    })->goesBack = true;
    MakeButton(controls::kRestart, pause, {0, 0}, {320, 90}, "button", "Restart",
               [panels] { panels->AskRestart(); });
    MakeButton(controls::kHome, pause, {0, -110}, {320, 90}, "button", "Home",
               [panels] { panels->AskHome(); });
    // Mirrors of the home screen's switches: one switch each, shown in both places.
    auto mirror = [&](const std::string& name, Vec2 at, ControlAudio* toggle) {
        engine::Button* b = MakeButton(name, pause, at, {84, 84}, "round-button", "",
                                       [toggle] { GameOptions::PressSwitch(*toggle); });
        toggle->mirrors.push_back(b->Object().GetComponent<engine::Image>());
    };
    mirror(controls::kSound, {-110, -220}, soundSwitch);
    mirror(controls::kMusic, {0, -220}, musicSwitch);
    MakeButton(controls::kOptions, pause, {110, -220}, {84, 84}, "icon-options", "",
               [] { OptionsPanel::instance->Open(true); });

    // Over the pause menu: a scored game is thrown away only when the player says so. Keeping
    // the game is the first choice, so Enter never throws it away.
    SceneObject* question = Menu("RestartQuestion", ingame, "Restart?", {420, 420});
    Label("restart-hint", question, "This game and its score will be lost.", {0, 80}, {380, 60}, 22,
          kMuted);
    MakeButton(controls::kKeepPlaying, question, {0, -20}, {320, 90}, "button", "Keep playing",
               [panels] { panels->KeepPlaying(); })
        ->goesBack = true;
    MakeButton(controls::kRestart, question, {0, -130}, {320, 90}, "button-accent", "Restart",
               [panels] { panels->ConfirmRestart(); });
    panels->restartQuestion = &question->GetTransform().Parent()->Object();

    // The day has one counted attempt: leaving it is the player's choice, never a slip.
    SceneObject* daily = Menu("DailyQuestion", ingame, "End today's game?", {420, 420});
    Label("daily-question-hint", daily, "Its score is today's attempt;\nlater games are practice.",
          {0, 70}, {380, 80}, 22, kMuted);
    MakeButton(controls::kDailyKeepPlaying, daily, {0, -30}, {320, 90}, "button", "Keep playing",
               [panels] { panels->KeepPlaying(); })
        ->goesBack = true;
    MakeButton(controls::kDailyEnd, daily, {0, -140}, {320, 90}, "button-accent", "End it",
               [panels] { panels->EndDailyAttempt(); });
    panels->dailyQuestion = &daily->GetTransform().Parent()->Object();

    SceneObject* lostCard = Menu("LostMenu", ingame, "Out of room!");
    Label("lost-hint", lostCard, "Watch a video to clear the top rows", {0, 150}, {380, 40}, 22,
          kMuted);
    engine::Text* count = Label("countdown", lostCard, "5", {0, 60}, {200, 110}, 96, kAccent, true);
    MakeButton(controls::kRevival, lostCard, {0, -70}, {320, 90}, "button-accent", "Revive",
               [] { ControlGame::instance->Revival(); });
    MakeButton(controls::kGiveUp, lostCard, {0, -180}, {320, 90}, "button", "Give up",
               [] { ControlGame::instance->GameOver(); });

    SceneObject* winCard = Menu("WinMenu", ingame, "Level complete!", {460, 740});
    panels->winLevel = Label("win-level", winCard, "", {0, 222}, {420, 44}, 32, kInk, true);
    panels->winName = Label("win-name", winCard, "", {0, 184}, {420, 34}, 24, kMuted, true);
    std::tie(panels->winLabels, panels->winValues) = NumberColumns("win", winCard, 40);
    auto* done = canvas->AddComponent<LevelsDone>();
    MakeButton(controls::kNextLevel, winCard, {0, -116}, {320, 76}, "button-accent", "Next level",
               [done] { done->NextLevel(); });
    // Levels goes back to the list, as leaving a level always has; Home to the modes.
    MakeButton(controls::kLevels, winCard, {0, -204}, {320, 76}, "button", "Levels",
               [] { ControlGame::instance->ReturnHome(); });
    MakeButton(controls::kHome, winCard, {0, -292}, {320, 76}, "button", "Home", [] {
        ControlGame::instance->ReturnHome();
        if (UIHome::instance) UIHome::instance->BackToChangeMode();
    })->goesBack = true;

    // After the last level there is no next one: a closing panel says so.
    SceneObject* doneCard = Menu("LevelsDoneMenu", ingame, "All levels done!", {460, 460});
    Label("levels-done-hint", doneCard, "You have finished every level.", {0, 90}, {420, 44}, 26,
          kInk);
    MakeButton(controls::kLevels, doneCard, {0, -30}, {320, 90}, "button-accent", "Levels",
               [done] { done->ToLevels(); });
    MakeButton(controls::kHome, doneCard, {0, -140}, {320, 90}, "button", "Home", [done] {
        done->ToHome();
    })->goesBack = true;
    done->panel = &doneCard->GetTransform().Parent()->Object();
    done->winMenu = &winCard->GetTransform().Parent()->Object();

    SceneObject* overCard = Menu("GameOverMenu", ingame, "Game over", {460, 740});
    panels->overScore = Label("over-score", overCard, "0", {0, 222}, {420, 76}, 64, kInk, true);
    panels->overBest = Label("over-best", overCard, "", {0, 166}, {420, 36}, 28, kAccent, true);
    std::tie(panels->overLabels, panels->overValues) = NumberColumns("over", overCard, 40);
    // The game just over, to watch again or to share; shown once its replay is kept.
    overWatch =
        &MakeButton(controls::kWatch, overCard, {-85, -95}, {160, 66}, "button", "Watch", [] {
             ReplayPanel::instance->Watch(ReplayPick::ThisGame);
         })->Object();
    overShare =
        &MakeButton(controls::kShareReplay, overCard, {85, -95}, {160, 66}, "button", "Share", [] {
             ReplayPanel::instance->Share(ReplayPick::ThisGame);
         })->Object();
    overNotice = Label("over-notice", overCard, "", {0, -148}, {430, 40}, 16, kMuted);
    MakeButton(controls::kRestart, overCard, {0, -215}, {320, 80}, "button-accent", "Play again",
               [] { ControlGame::instance->Restart(); });
    MakeButton(controls::kHome, overCard, {0, -305}, {320, 80}, "button", "Home", [] {
        ControlGame::instance->ReturnHome();
    })->goesBack = true;
    gameOverMenu = &overCard->GetTransform().Parent()->Object();

    display = canvas->AddComponent<UIIngame>();
    display->pauseMenu = &pause->GetTransform().Parent()->Object();
    display->lostMenu = &lostCard->GetTransform().Parent()->Object();
    display->winMenu = &winCard->GetTransform().Parent()->Object();
    display->gameOverMenu = &overCard->GetTransform().Parent()->Object();
    display->levelIngame = levelPanel;
    display->classicAndHardModeIngame = shared;
    display->classicIngame = classicOnly;
    display->mission1 = icons1;
    display->mission2 = icons2;
    display->box = previewTemplates;
    display->firstNextPos = settings.firstNextPos;
    display->lengthOfBox = settings.lengthOfBox;
    display->mission1Text = m1;
    display->mission2Text = m2;
    display->levelText = level;
    display->scoreText = score;
    display->bestText = best;
    display->speed = speed;
    display->countTime = count;
}

void Builder::BuildCanvas() {
    SceneObject* canvas = Object("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    // The store row reaches the ads manager kept across scenes, whichever one that is.
    auto onAds = [](void (ManagerAds::*operation)()) {
        return [operation] {
            if (ManagerAds::Ins) (ManagerAds::Ins->*operation)();
        };
    };
    const StoreActions store{onAds(&ManagerAds::RateApp), onAds(&ManagerAds::MoreGame),
                             onAds(&ManagerAds::ShareApp), onAds(&ManagerAds::RemoveAds),
                             !ManagerAds::Ins || ManagerAds::Ins->CanShowAds()};
    const HomeScreen home =
        BuildHome(*this, canvas, store, music, soundRoot, static_cast<int>(services.levels.size()));
    soundSwitch = home.soundSwitch;
    musicSwitch = home.musicSwitch;
    replaysOpener = home.replaysOpener;
    homeMenuObject = home.menu;
    BuildIngame(canvas);
    BuildOptionsPanel(*this, canvas, services.progress);
    BuildDailyPanel(*this, canvas);
    BuildReplayPanel(*this, canvas, services.replays, replaysOpener,
                     {gameOverMenu, overWatch, overShare, overNotice});
    BuildStoreNotice(*this, canvas);
    auto* menus = canvas->AddComponent<ControlUI>();
    menus->HomeMenu = homeMenuObject;
    menus->IngameMenu = ingameObject;
    // After the switches, so that it sets them from the store once they have started.
    auto* options = canvas->AddComponent<GameOptions>();
    options->soundSwitch = soundSwitch;
    options->musicSwitch = musicSwitch;
}

void Builder::Build() {
    engine::App& app = rt.GetApp();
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
        if (game != controller) game->EnterScene(*controller);
        game->SetDisplay(display);
        game->SetAdGate(services.adGate);
    }
}

}  // namespace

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
    Builder(runtime, settings, services).Build();
}
