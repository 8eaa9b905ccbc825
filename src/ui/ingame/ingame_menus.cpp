/*
 * Builds the cards that cover the playing screen and wires each button to what answers it. Plain
 * moves go straight to the running game through OnGame. Choices that may need a question first go
 * to the GamePanels component, and the steps after a won level to LevelsDone; both are added to
 * the canvas here. The same call hands those two the texts and menus they work on, and returns to
 * the caller the menus it has to show itself.
 */
#include "ui/ingame/ingame_menus.h"

#include <functional>
#include <string>
#include <tuple>

#include "ui/control_names.h"
#include "ui/game_options.h"
#include "ui/home/ui_home.h"
#include "ui/ingame/game_call.h"
#include "ui/ingame/game_panels.h"
#include "ui/ingame/levels_done.h"
#include "ui/panels/options_panel.h"
#include "ui/panels/replay_panel.h"
#include "ui/screen_kit.h"
#include "ui/sound_parts.h"

namespace {

using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;

}  // namespace

// Both switches must be non-null: their mirror lists are written here, and the button callbacks
// keep the pointers for as long as the pause menu lives.
IngameMenus BuildIngameMenus(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                             engine::SceneObject* ingame, ControlAudio* soundSwitch,
                             ControlAudio* musicSwitch) {
    using engine::SceneObject;
    using engine::Vec2;
    IngameMenus menus;
    // Made before the cards because the button callbacks below copy this pointer; its text and
    // menu fields are set as each card is built.
    auto* panels = canvas->AddComponent<GamePanels>();
    SceneObject* pause = kit.Menu("PauseMenu", ingame, "Paused");
    kit.MakeButton(controls::kContinue, pause, {0, 110}, {320, 90}, "button", "Continue",
                   OnGame([](ControlGame& g) { g.Continue(); }))
        ->goesBack = true;
    kit.MakeButton(controls::kRestart, pause, {0, 0}, {320, 90}, "button", "Restart",
                   [panels] { panels->AskRestart(); });
    // Asks through the panels, unlike Home on the win and game-over cards: here the game is still
    // running, so leaving may end the day's attempt.
    kit.MakeButton(controls::kHome, pause, {0, -110}, {320, 90}, "button", "Home",
                   [panels] { panels->AskHome(); });
    // Mirrors of the home screen's switches: one switch each, shown in both places.
    auto mirror = [&](const std::string& name, Vec2 at, ControlAudio* toggle) {
        // The outer lambda captures by reference because it runs only during this call. The inner
        // one outlives the call, so it must copy the switch pointer.
        engine::Button* b = kit.MakeButton(name, pause, at, {84, 84}, "round-button", "",
                                           [toggle] { GameOptions::PressSwitch(*toggle); });
        // Appended to the list, not put in place of another image, so the switch can keep more
        // than one picture in step.
        toggle->mirrors.push_back(b->Object().GetComponent<engine::Image>());
    };
    // The buttons are 84 wide and stand 110 apart, which leaves 26 between neighbours.
    mirror(controls::kSound, {-110, -220}, soundSwitch);
    mirror(controls::kMusic, {0, -220}, musicSwitch);
    // The instance is read when the button is pressed, so the options panel may be built after
    // this menu, but it must exist by the first press.
    kit.MakeButton(controls::kOptions, pause, {110, -220}, {84, 84}, "icon-options", "",
                   [] { OptionsPanel::instance->Open(true); });

    // Over the pause menu: a scored game is thrown away only when the player says so. Keeping
    // the game is the first choice, so Enter never throws it away.
    SceneObject* question = kit.Menu("RestartQuestion", ingame, "Restart?", {420, 420});
    kit.Label("restart-hint", question, "This game and its score will be lost.", {0, 80}, {380, 60},
              22, kMuted);
    kit.MakeButton(controls::kKeepPlaying, question, {0, -20}, {320, 90}, "button", "Keep playing",
                   [panels] { panels->KeepPlaying(); })
        ->goesBack = true;
    kit.MakeButton(controls::kRestart, question, {0, -130}, {320, 90}, "button-accent", "Restart",
                   [panels] { panels->ConfirmRestart(); });
    // The card is what labels and buttons are parented to; MenuOf gives the menu that card belongs
    // to, and the fields hold that one.
    panels->restartQuestion = screen_kit::ScreenKit::MenuOf(question);

    // The day has one counted attempt: leaving it is the player's choice, never a slip.
    SceneObject* daily = kit.Menu("DailyQuestion", ingame, "End today's game?", {420, 420});
    kit.Label("daily-question-hint", daily,
              "Its score is today's attempt;\nlater games are practice.", {0, 70}, {380, 80}, 22,
              kMuted);
    // Gives the same answer as the restart question's button but has a control name of its own.
    kit.MakeButton(controls::kDailyKeepPlaying, daily, {0, -30}, {320, 90}, "button",
                   "Keep playing", [panels] { panels->KeepPlaying(); })
        ->goesBack = true;
    // One callback serves both Restart and Home, since GamePanels remembers which of the two led
    // to the question.
    kit.MakeButton(controls::kDailyEnd, daily, {0, -140}, {320, 90}, "button-accent", "End it",
                   [panels] { panels->EndDailyAttempt(); });
    panels->dailyQuestion = screen_kit::ScreenKit::MenuOf(daily);

    SceneObject* lostCard = kit.Menu("LostMenu", ingame, "Out of room!");
    kit.Label("lost-hint", lostCard, "Watch a video to clear the top rows", {0, 150}, {380, 40}, 22,
              kMuted);
    // The "5" is only the starting text; the pointer is handed back as menus.countdown so that the
    // display can change it.
    engine::Text* count =
        kit.Label("countdown", lostCard, "5", {0, 60}, {200, 110}, 96, kAccent, true);
    kit.MakeButton(controls::kRevival, lostCard, {0, -70}, {320, 90}, "button-accent", "Revive",
                   OnGame([](ControlGame& g) { g.Revival(); }));
    // Neither button on this card sets goesBack, so reviving or giving up has to be chosen
    // outright.
    kit.MakeButton(controls::kGiveUp, lostCard, {0, -180}, {320, 90}, "button", "Give up",
                   OnGame([](ControlGame& g) { g.GameOver(); }));

    SceneObject* winCard = kit.Menu("WinMenu", ingame, "Level complete!", {460, 740});
    panels->winLevel = kit.Label("win-level", winCard, "", {0, 222}, {420, 44}, 32, kInk, true);
    panels->winName = kit.Label("win-name", winCard, "", {0, 184}, {420, 34}, 24, kMuted, true);
    // The pair comes back with labels first and values second; the order inside the tie must match
    // or the columns change places.
    std::tie(panels->winLabels, panels->winValues) = kit.NumberColumns("win", winCard, 40);
    // Added before the buttons so that their callbacks can copy the pointer; its two menus are
    // filled in further down, once both cards exist.
    auto* done = canvas->AddComponent<LevelsDone>();
    kit.MakeButton(controls::kNextLevel, winCard, {0, -116}, {320, 76}, "button-accent",
                   "Next level", [done] { done->NextLevel(); });
    // Levels goes back to the list, as leaving a level always has; Home to the modes.
    kit.MakeButton(controls::kLevels, winCard, {0, -204}, {320, 76}, "button", "Levels",
                   OnGame([](ControlGame& g) { g.ReturnHome(); }));
    kit.MakeButton(controls::kHome, winCard, {0, -292}, {320, 76}, "button", "Home",
                   OnGame([](ControlGame& g) {
                       // The order matters: ReturnHome leaves the level for the list, and only
                       // then can the home screen step back from the list to the modes. Without a
                       // home screen the press ends after the first step.
                       g.ReturnHome();
                       if (UIHome::instance) UIHome::instance->BackToChangeMode();
                   }))
        ->goesBack = true;

    // After the last level there is no next one: a closing panel says so.
    SceneObject* doneCard = kit.Menu("LevelsDoneMenu", ingame, "All levels done!", {460, 460});
    kit.Label("levels-done-hint", doneCard, "You have finished every level.", {0, 90}, {420, 44},
              26, kInk);
    kit.MakeButton(controls::kLevels, doneCard, {0, -30}, {320, 90}, "button-accent", "Levels",
                   [done] { done->ToLevels(); });
    kit.MakeButton(controls::kHome, doneCard, {0, -140}, {320, 90}, "button", "Home",
                   [done] { done->ToHome(); })
        ->goesBack = true;
    // LevelsDone needs both menus because it goes from the win card to this one when no level is
    // left.
    done->panel = screen_kit::ScreenKit::MenuOf(doneCard);
    done->winMenu = screen_kit::ScreenKit::MenuOf(winCard);

    SceneObject* overCard = kit.Menu("GameOverMenu", ingame, "Game over", {460, 740});
    panels->overScore = kit.Label("over-score", overCard, "0", {0, 222}, {420, 76}, 64, kInk, true);
    panels->overBest = kit.Label("over-best", overCard, "", {0, 166}, {420, 36}, 28, kAccent, true);
    std::tie(panels->overLabels, panels->overValues) = kit.NumberColumns("over", overCard, 40);
    // The game just over, to watch again or to share; shown once its replay is kept.
    menus.replays.watch =
        &kit.MakeButton(controls::kWatch, overCard, {-85, -95}, {160, 66}, "button", "Watch",
                        [] { ReplayPanel::instance->Watch(ReplayPick::ThisGame); })
             ->Object();
    menus.replays.share =
        &kit.MakeButton(controls::kShareReplay, overCard, {85, -95}, {160, 66}, "button", "Share",
                        [] { ReplayPanel::instance->Share(ReplayPick::ThisGame); })
             ->Object();
    // Fits between the rows: the replay buttons end at -128, this label spans -128 to -168, and
    // "Play again" starts at -175.
    menus.replays.notice = kit.Label("over-notice", overCard, "", {0, -148}, {430, 40}, 16, kMuted);
    // Restarts without a question, as the finished game has no score left to lose.
    kit.MakeButton(controls::kRestart, overCard, {0, -215}, {320, 80}, "button-accent",
                   "Play again", OnGame([](ControlGame& g) { g.Restart(); }));
    kit.MakeButton(controls::kHome, overCard, {0, -305}, {320, 80}, "button", "Home",
                   OnGame([](ControlGame& g) { g.ReturnHome(); }))
        ->goesBack = true;
    // Must be set before menus.gameOver is copied from it below, so that the replay buttons and
    // the display refer to the same menu.
    menus.replays.menu = screen_kit::ScreenKit::MenuOf(overCard);

    menus.pause = screen_kit::ScreenKit::MenuOf(pause);
    menus.lost = screen_kit::ScreenKit::MenuOf(lostCard);
    menus.win = screen_kit::ScreenKit::MenuOf(winCard);
    menus.gameOver = menus.replays.menu;
    menus.countdown = count;
    return menus;
}
