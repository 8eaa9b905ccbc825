/*
 * Gathers the state of a running game from its live singletons into one JSON object and saves that
 * as text. GameStateSnapshot reads the controller first, then the ingame texts, the menus and the
 * unlocked count; WriteStateOut dumps the result to a file. Outside the main scene, or with no
 * controller, the object comes back early and short, so a reader must expect missing keys. Missing
 * UI objects keep their keys and read as empty text or false.
 */
#include "app/runs/state_out.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/store/whole_file.h"
#include "game/control_game.h"
#include "save/level_manager.h"
#include "ui/control_ui.h"
#include "ui/home/ui_home.h"
#include "ui/ingame/levels_done.h"
#include "ui/ingame/ui_ingame.h"

namespace {

// Null is tested first, so a menu that does not exist counts as hidden.
bool Shown(const engine::SceneObject* o) {
    return o && o->ActiveInHierarchy();
}

std::string TextOf(const engine::Text* t) {
    return t ? t->GetText() : std::string();
}

}  // namespace

engine::JsonValue GameStateSnapshot(engine::Runtime& runtime) {
    using engine::JsonValue;
    JsonValue out = JsonValue::object();
    // The controller outlives the main scene, but the board and menus it points at do not.
    if (runtime.SceneName() != "main") {
        // The only key in this case: a snapshot of the main scene has no "scene", so its presence
        // tells the two apart.
        out["scene"] = runtime.SceneName();
        return out;
    }
    const ControlGame* game = ControlGame::instance;
    // Leaves an empty object, without even "scene". Past this point `game` needs no more null
    // checks.
    if (!game) return out;

    out["mode"] = std::string(GameModeName(game->gameMode));
    out["levelIndex"] = game->levelIndex;
    out["score"] = game->score;
    out["best"] = game->StoredBest();
    out["countLine"] = game->CountLine();
    out["timeScale"] = runtime.GetClock().TimeScale();
    out["seed"] = engine::Random::LastSeed();

    JsonValue board = JsonValue::array();
    // Highest y first: the string at index i is row kBoardHeight - 1 - i, and y = 0 comes last.
    for (int y = kBoardHeight - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kBoardWidth; ++x) {
            const ControlBox* cell = game->Cell(Location(x, y));
            // One character per cell keeps the string index equal to x: colour 3 gives '3', an
            // empty cell '.'. This stays a digit only for colours 0 to 9.
            row += cell ? static_cast<char>('0' + static_cast<int>(cell->color)) : '.';
        }
        board.push_back(row);
    }
    out["board"] = board;
    JsonValue current = JsonValue::array();
    for (const ControlBox* cell : game->currentBox) {
        current.push_back(JsonValue::array({cell->location.x, cell->location.y}));
    }
    out["current"] = current;
    out["pivot"] = JsonValue::array({game->rotatePivot.x, game->rotatePivot.y});
    out["currentType"] = static_cast<int>(game->currentType);
    out["currentColor"] = game->currentColor;
    out["nextType"] = static_cast<int>(game->nextType);
    out["nextColor"] = game->nextColor;
    out["holdType"] = game->holdType;
    out["holdColor"] = game->holdColor;
    out["missions"] = JsonValue::array(
        {JsonValue::array({static_cast<int>(game->Mission1Type()), game->mission1Value}),
         JsonValue::array({static_cast<int>(game->Mission2Type()), game->mission2Value})});

    // May be null, so each read below checks it.
    const UIIngame* ui = UIIngame::instance;
    JsonValue texts = JsonValue::object();
    texts["score"] = TextOf(ui ? ui->scoreText : nullptr);
    texts["best"] = TextOf(ui ? ui->bestText : nullptr);
    texts["level"] = TextOf(ui ? ui->levelText : nullptr);
    texts["speed"] = TextOf(ui ? ui->speed : nullptr);
    texts["countdown"] = TextOf(ui ? ui->countTime : nullptr);
    texts["mission1"] = TextOf(ui ? ui->mission1Text : nullptr);
    texts["mission2"] = TextOf(ui ? ui->mission2Text : nullptr);
    out["texts"] = texts;

    const ControlUI* menus = ControlUI::instance;
    const UIHome* home = UIHome::instance;
    JsonValue visible = JsonValue::object();
    visible["homeMenu"] = Shown(menus ? menus->HomeMenu : nullptr);
    visible["ingameMenu"] = Shown(menus ? menus->IngameMenu : nullptr);
    visible["modePanel"] = Shown(home ? home->Home : nullptr);
    visible["levelList"] = Shown(home ? home->ChangeLevel : nullptr);
    visible["playField"] = Shown(game->playField);
    visible["pauseMenu"] = Shown(ui ? ui->pauseMenu : nullptr);
    visible["lostMenu"] = Shown(ui ? ui->lostMenu : nullptr);
    visible["winMenu"] = Shown(ui ? ui->winMenu : nullptr);
    visible["gameOverMenu"] = Shown(ui ? ui->gameOverMenu : nullptr);
    visible["levelsDoneMenu"] = Shown(LevelsDone::instance ? LevelsDone::instance->panel : nullptr);
    out["visible"] = visible;
    // The store may open more than this game has (a damaged count, or a build with more
    // levels): only the levels there are can be unlocked.
    const size_t open = LevelManager::instance ? LevelManager::instance->levels.size() : 0;
    // With 12 entries in the manager and 10 levels in the game this gives 10; without a manager it
    // gives 0.
    out["unlockedLevels"] = static_cast<int>(std::min(open, game->levels.size()));
    return out;
}

bool WriteStateOut(engine::Runtime& runtime, const std::string& path) {
    try {
        // The whole text is built before the write begins, so an exception while building it
        // leaves the file untouched. Only FileWriteError becomes false; other exceptions reach the
        // caller.
        engine::WriteWholeFile(path, engine::DumpJson(GameStateSnapshot(runtime), true) + '\n');
        return true;
    } catch (const engine::FileWriteError& e) {
        engine::Log::Error(fmt::format("cannot write the state to {}: {}", path, e.what()));
        return false;
    }
}
