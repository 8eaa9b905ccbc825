/*
 * Fills the end panels from the game controller and PlayFeedback when the game-over or win event
 * arrives, and puts a question before a restart or a return home that would cost the player
 * something. The Ask methods either act at once or show a question; ConfirmRestart,
 * EndDailyAttempt and KeepPlaying are the answers to it. The leavingHome flag carries the choice
 * from the asking method to EndDailyAttempt, as both ways out share one daily question.
 */
#include "ui/ingame/game_panels.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/runtime.h"
#include "events/event_dispatcher_extension.h"
#include "game/control_game.h"
#include "ui/ingame/play_feedback.h"
#include "ui/ingame/ui_ingame.h"

GamePanels* GamePanels::instance = nullptr;

void GamePanels::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void GamePanels::OnStart() {
    if (instance != this) return;
    // After the display's own answers, so the panels it shows are filled before they are drawn.
    Observer::EventDispatcherExtension::RegisterListener(
        this, EventID::GameOver, Observer::Callback(this, &GamePanels::FillGameOver));
    Observer::EventDispatcherExtension::RegisterListener(
        this, EventID::Win, Observer::Callback(this, &GamePanels::FillWin));
    // Records that the listeners were added, so that a component which returned early above does
    // not try to remove them in OnDestroyed.
    listening = true;
    if (restartQuestion) restartQuestion->SetActive(false);
    if (dailyQuestion) dailyQuestion->SetActive(false);
}

void GamePanels::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
    // The dispatcher may already be gone at teardown, so its existence is checked before
    // Instance() is called. The callbacks below are built afresh and must name the same object and
    // methods as in OnStart.
    if (!listening || !Observer::EventDispatcher::HasInstance()) return;
    auto& bus = Observer::EventDispatcher::Instance();
    bus.RemoveListener(EventID::GameOver, Observer::Callback(this, &GamePanels::FillGameOver));
    bus.RemoveListener(EventID::Win, Observer::Callback(this, &GamePanels::FillWin));
}

void GamePanels::AskRestart() {
    const ControlGame* game = ControlGame::instance;
    if (!game) return;
    // The daily test comes first because a daily attempt also runs in Classic mode; below the
    // score test, a scored attempt would get the ordinary restart question.
    if (game->InDailyAttempt() && dailyQuestion) {
        leavingHome = false;
        dailyQuestion->SetActive(true);
        return;
    }
    const bool saved = game->gameMode == GameMode::Classic || game->gameMode == GameMode::HardMode;
    // A Classic or Hard Mode game at score 0 has nothing to lose and restarts at once, as does a
    // Level game at any score.
    if (saved && game->score > 0 && restartQuestion) {
        restartQuestion->SetActive(true);
        return;
    }
    ControlGame::instance->Restart();
}

void GamePanels::ConfirmRestart() {
    if (restartQuestion) restartQuestion->SetActive(false);
    if (ControlGame::instance) ControlGame::instance->Restart();
}

void GamePanels::AskHome() {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    if (game->InDailyAttempt() && dailyQuestion) {
        leavingHome = true;
        dailyQuestion->SetActive(true);
        return;
    }
    game->ReturnHome();
}

// Carries out what the player asked for before the daily question appeared. The question is hidden
// first, so it closes even when there is no controller.
void GamePanels::EndDailyAttempt() {
    if (dailyQuestion) dailyQuestion->SetActive(false);
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    if (leavingHome) {
        game->ReturnHome();
    } else {
        game->Restart();
    }
}

void GamePanels::KeepPlaying() {
    if (restartQuestion) restartQuestion->SetActive(false);
    if (dailyQuestion) dailyQuestion->SetActive(false);
}

std::string GamePanels::Clock(double seconds) {
    // Rounding comes before the split, so 59.6 becomes 60 and reads "1:00", never "0:60". Negative
    // times count as 0, and minutes run on past an hour: 3600 gives "60:00".
    const long total = std::lround(std::max(0.0, seconds));
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

void GamePanels::Columns(const GameNumbers& n, bool withSpeed, std::string& labels,
                         std::string& values) {
    // The two strings are matched by line alone, so a row added to one must go into the other at
    // the same place. clears[0] counts singles and clears[3] quads.
    labels = "Pieces\nSingles\nDoubles\nTriples\nQuads\nTime played";
    values = fmt::format("{}\n{}\n{}\n{}\n{}\n{}", n.pieces, n.clears[0], n.clears[1], n.clears[2],
                         n.clears[3], Clock(n.seconds));
    if (withSpeed) {
        labels += "\nHighest speed";
        values += fmt::format("\n{}", n.highestSpeed);
    }
}

void GamePanels::FillGameOver() {
    const ControlGame* game = ControlGame::instance;
    PlayFeedback* watch = PlayFeedback::instance;
    if (!game || !watch) return;
    // CatchUp goes ahead of the NewBest and Numbers calls, so what they return is read after it.
    watch->CatchUp();
    if (overScore) overScore->SetText(fmt::format("{}", game->score));
    if (overBest) overBest->SetText(watch->NewBest() ? "New best!" : "");
    // The store takes the new best as the game ends; the numbers at the top say so at once.
    if (watch->NewBest() && UIIngame::instance && UIIngame::instance->bestText) {
        UIIngame::instance->bestText->SetText(fmt::format("{}", game->score));
    }
    std::string labels, values;
    // A daily game is in Classic mode too, so it also gets the speed row; Hard Mode and the win
    // panel do not.
    Columns(watch->Numbers(), game->gameMode == GameMode::Classic, labels, values);
    if (overLabels) overLabels->SetText(labels);
    if (overValues) overValues->SetText(values);
}

void GamePanels::FillWin() {
    const ControlGame* game = ControlGame::instance;
    PlayFeedback* watch = PlayFeedback::instance;
    if (!game || !watch) return;
    watch->CatchUp();
    if (winLevel) winLevel->SetText(fmt::format("Level {}", game->levelIndex + 1));
    // levelIndex counts from 0, so index 2 shows as "Level 3". An index outside the list still
    // shows its number, but the name is cleared so that no earlier level's name remains.
    const bool known =
        game->levelIndex >= 0 && static_cast<size_t>(game->levelIndex) < game->levels.size();
    if (winName) {
        winName->SetText(known ? game->levels[static_cast<size_t>(game->levelIndex)].levelName
                               : std::string());
    }
    std::string labels, values;
    Columns(watch->Numbers(), false, labels, values);
    if (winLabels) winLabels->SetText(labels);
    if (winValues) winValues->SetText(values);
}
