#pragma once
// Watch and Share of recorded games. On the game-over panel they take the game just over; the
// home screen's Replays panel has the best game of each mode and of the daily challenge.
// Watching closes this scene for the replay's own, and the game then comes back to the screen
// the player left, as a ReturnScreen keeps it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "game/types/enums.h"
#include "replay/replay_recorder.h"

namespace screen_kit {
class ScreenKit;
}

// The screen a Watch was pressed on, and on the game-over panel the game as it ended, so a new
// main scene can show it again.
struct ReturnScreen {
    enum class Where { Home, Replays, GameOver };
    Where where = Where::Home;
    GameMode mode = GameMode::Classic;
    bool daily = false;
    int32_t score = 0;
    int32_t best = 0;
    float timeToMoveDown = 0;
    int32_t nextType = -1;
    int32_t nextColor = 0;
    int32_t holdType = -1;
    int32_t holdColor = 0;
    struct Cell {
        int32_t x = 0;
        int32_t y = 0;
        BoxColor color = BoxColor::Space;
    };
    std::vector<Cell> board;
    // The words of the game-over panel and of the playing screen's mode line.
    std::string overScore, overBest, overLabels, overValues, modeName;
    // The numbers across the top as they read (the best may be the new one the store took).
    std::string scoreText, bestText, speedText;
};

// What the session does for the panels. Any may be null: that button is not shown.
struct ReplayActions {
    // The score of the replay `pick` names; nothing when there is none to watch.
    std::function<std::optional<int32_t>(ReplayPick)> score;
    std::function<void(ReplayPick, const ReturnScreen&)> watch;
    // Hands the replay to the player; returns what to tell them.
    std::function<std::string(ReplayPick)> share;
};

class ReplayPanel : public engine::Component {
public:
    static ReplayPanel* instance;

    struct Row {
        ReplayPick pick = ReplayPick::BestClassic;
        engine::Text* score = nullptr;
        engine::SceneObject* watch = nullptr;
        engine::SceneObject* share = nullptr;
    };

    // --- scene settings ---
    ReplayActions actions;
    engine::SceneObject* opener = nullptr;  // the home screen's Replays button
    engine::SceneObject* panel = nullptr;   // the home screen's Replays panel
    std::array<Row, 3> rows{};
    engine::Text* notice = nullptr;
    engine::SceneObject* gameOverMenu = nullptr;
    engine::SceneObject* overWatch = nullptr;
    engine::SceneObject* overShare = nullptr;
    engine::Text* overNotice = nullptr;

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void Open();
    void Close();
    void Refresh();
    void Watch(ReplayPick pick);
    void Share(ReplayPick pick);
    // Opens the panel saying `message` (a replay that could not be watched).
    void Tell(const std::string& message);

    // What is on screen now, to come back to after a replay.
    ReturnScreen Capture(ReturnScreen::Where where) const;
    // Shows `screen` again in this (new) scene, after its first frame.
    void Restore(const ReturnScreen& screen);

private:
    bool overShown = false;
};

// The game-over panel's Watch and Share, which the Replays panel drives too.
struct GameOverReplays {
    engine::SceneObject* menu = nullptr;
    engine::SceneObject* watch = nullptr;
    engine::SceneObject* share = nullptr;
    engine::Text* notice = nullptr;
};

// `opener` is the home screen's Replays button.
ReplayPanel* BuildReplayPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                              ReplayActions actions, engine::SceneObject* opener,
                              const GameOverReplays& gameOver);
