/*
 * Offers recorded games to watch and share, both from its own panel and from the game-over menu,
 * through callbacks that may be absent. Before watching, Capture takes down the screen to come
 * back to, and Restore later rebuilds it from that record. For the replay list the record is just
 * the place, as Open reads the rest afresh. For a finished game it holds the board, the pieces,
 * the figures and the label texts, because Restore puts the screen back without starting a game.
 */
#include "ui/panels/replay_panel.h"

#include <fmt/format.h>

#include "engine/runtime.h"
#include "game/control_game.h"
#include "ui/control_ui.h"
#include "ui/home/ui_home.h"
#include "ui/ingame/game_panels.h"
#include "ui/ingame/play_feedback.h"
#include "ui/ingame/ui_ingame.h"

ReplayPanel* ReplayPanel::instance = nullptr;

namespace {

// Show, Write and Read accept null, so a scene without some label or button needs no checks at
// each call.
void Show(engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

void Write(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

std::string Read(const engine::Text* text) {
    return text ? text->GetText() : std::string();
}

}  // namespace

void ReplayPanel::OnCreated() {
    engine::ClaimInstance(instance, this);
}

void ReplayPanel::OnStart() {
    Show(panel, false);
    // Where this run cannot watch (a replay's own scene, the browser), there is nothing to open.
    Show(opener, static_cast<bool>(actions.score));
}

void ReplayPanel::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

void ReplayPanel::OnFrame() {
    // The game's replay is kept as its game-over bookkeeping runs, which may be after the panel
    // shows (behind an interstitial): the buttons follow the recorder.
    const bool shown = gameOverMenu && gameOverMenu->ActiveInHierarchy();
    // Cleared only on the frame the menu appears; clearing it on each frame would wipe the answer
    // Share writes there.
    if (shown && !overShown) Write(overNotice, "");
    overShown = shown;
    if (!shown) return;
    // Asked every frame while the menu is up. An empty score means no replay is kept yet, and both
    // buttons stay hidden until one is.
    const bool has = actions.score && actions.score(ReplayPick::ThisGame).has_value();
    Show(overWatch, has && static_cast<bool>(actions.watch));
    Show(overShare, has && static_cast<bool>(actions.share));
}

void ReplayPanel::Open() {
    Write(notice, "");
    Refresh();
    Show(panel, true);
}

void ReplayPanel::Close() {
    Show(panel, false);
}

void ReplayPanel::Refresh() {
    for (const Row& row : rows) {
        // Empty when there is no callback as well as when there is no such game; a score of 0
        // still counts as a game and keeps its buttons.
        const std::optional<int32_t> score =
            actions.score ? actions.score(row.pick) : std::optional<int32_t>();
        Write(row.score, score ? fmt::format("{} points", *score) : std::string("no game yet"));
        Show(row.watch, score && static_cast<bool>(actions.watch));
        Show(row.share, score && static_cast<bool>(actions.share));
    }
}

void ReplayPanel::Watch(ReplayPick pick) {
    if (!actions.watch) return;
    const bool over = pick == ReplayPick::ThisGame;
    // Capture is an argument, so the screen is recorded before the watch callback can change
    // anything.
    actions.watch(pick,
                  Capture(over ? ReturnScreen::Where::GameOver : ReturnScreen::Where::Replays));
}

void ReplayPanel::Share(ReplayPick pick) {
    if (!actions.share) return;
    // The answer goes where the player pressed: under the game-over menu for the game just ended,
    // otherwise in the panel.
    Write(pick == ReplayPick::ThisGame ? overNotice : notice, actions.share(pick));
}

void ReplayPanel::Tell(const std::string& message) {
    // Opening comes first because it blanks the notice.
    Open();
    Write(notice, message);
}

ReturnScreen ReplayPanel::Capture(ReturnScreen::Where where) const {
    ReturnScreen s;
    s.where = where;
    const ControlGame* game = ControlGame::instance;
    // Back to the replay list only `where` matters. With no game to read, the rest keeps its
    // default values.
    if (where != ReturnScreen::Where::GameOver || !game) return s;
    s.mode = game->gameMode;
    s.daily = game->daily;
    s.score = game->score;
    s.best = game->best;
    s.timeToMoveDown = game->timeToMoveDown;
    s.nextType = static_cast<int32_t>(game->nextType);
    s.nextColor = game->nextColor;
    s.holdType = game->holdType;
    s.holdColor = game->holdColor;
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            // Only filled cells are recorded, each with its place and colour.
            if (const ControlBox* cell = game->Cell(Location(x, y))) {
                s.board.push_back({x, y, cell->color});
            }
        }
    }
    // Texts are taken as they stand on screen, so Restore need not work out again how each was
    // formatted.
    if (const UIIngame* display = UIIngame::instance) {
        s.scoreText = Read(display->scoreText);
        s.bestText = Read(display->bestText);
        s.speedText = Read(display->speed);
    }
    if (const GamePanels* panels = GamePanels::instance) {
        s.overScore = Read(panels->overScore);
        s.overBest = Read(panels->overBest);
        s.overLabels = Read(panels->overLabels);
        s.overValues = Read(panels->overValues);
    }
    if (const PlayFeedback* feedback = PlayFeedback::instance)
        s.modeName = Read(feedback->modeName);
    return s;
}

// Expects a record made by Capture. One for the replay list just opens the panel; one for a
// finished game needs both the controller and the display, and without either nothing is changed.
void ReplayPanel::Restore(const ReturnScreen& s) {
    if (s.where == ReturnScreen::Where::Replays) {
        Open();
        return;
    }
    ControlGame* game = ControlGame::instance;
    UIIngame* display = UIIngame::instance;
    if (s.where != ReturnScreen::Where::GameOver || !game || !display) return;

    // The playing screen of that mode, as the home screen shows it, without starting a game:
    // the game is over and its saved game was closed as it ended.
    game->gameMode = s.mode;
    game->daily = s.daily;
    if (UIHome::instance) Show(UIHome::instance->ChangeLevel, false);
    if (ControlUI::instance) ControlUI::instance->ChangeMenu(static_cast<int>(Menu::Ingame));
    Show(game->playField, true);
    // The level display gives way to the one Classic and Hard share, and the part for Classic
    // alone shows only in that mode.
    Show(display->levelIngame, false);
    Show(display->classicAndHardModeIngame, true);
    Show(display->classicIngame, s.mode == GameMode::Classic);

    // Set before the previews are drawn below, which read the next and hold types from the game.
    game->score = s.score;
    game->best = s.best;
    game->timeToMoveDown = s.timeToMoveDown;
    game->nextType = static_cast<PieceType>(s.nextType);
    game->nextColor = s.nextColor;
    game->holdType = s.holdType;
    game->holdColor = s.holdColor;
    // Nothing here empties the board first, so this counts on finding it empty.
    for (const ReturnScreen::Cell& c : s.board) game->SpawnBox(Location(c.x, c.y), c.color);
    // True draws the next preview and false, in the following call, the hold preview; the game
    // keeps the hold type as a number, hence the cast there.
    display->SpawnPiece(game->nextType, s.nextColor, Location(0, 0), true);
    display->SpawnPiece(static_cast<PieceType>(game->holdType), s.holdColor, Location(0, 0), false);
    // The saved strings go straight into the labels rather than through the Display methods, so
    // they read exactly as before.
    Write(display->scoreText, s.scoreText);
    Write(display->bestText, s.bestText);
    Write(display->speed, s.speedText);
    if (const PlayFeedback* feedback = PlayFeedback::instance)
        Write(feedback->modeName, s.modeName);
    if (const GamePanels* panels = GamePanels::instance) {
        Write(panels->overScore, s.overScore);
        Write(panels->overBest, s.overBest);
        Write(panels->overLabels, s.overLabels);
        Write(panels->overValues, s.overValues);
    }
    Show(display->gameOverMenu, true);
    // Holds game time still behind the menu. Nothing in this class sets the scale back.
    GetRuntime().GetClock().SetTimeScale(0);
}
