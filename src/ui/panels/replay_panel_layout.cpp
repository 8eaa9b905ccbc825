/*
 * Builds the Replays menu card and fills the ReplayPanel component that drives it. Each row's
 * score text and buttons are handed to that component, and the button callbacks lead back into its
 * Watch, Share and Close. The game-over widgets arrive ready made and are only passed on, so one
 * component serves both places.
 */
#include <array>
#include <string>

#include "ui/control_names.h"
#include "ui/panels/replay_panel.h"
#include "ui/screen_kit.h"

ReplayPanel* BuildReplayPanel(screen_kit::ScreenKit& kit, engine::SceneObject* canvas,
                              ReplayActions actions, engine::SceneObject* opener,
                              const GameOverReplays& gameOver) {
    using art::palette::kInk;
    using art::palette::kMuted;
    engine::SceneObject* card = kit.Menu("ReplaysMenu", canvas, "Replays", {460, 600});
    auto* replays = canvas->AddComponent<ReplayPanel>();
    replays->actions = std::move(actions);
    // The whole menu, not the card: hiding the card alone would leave the dimmed screen up, still
    // taking every touch.
    replays->panel = screen_kit::ScreenKit::MenuOf(card);
    replays->opener = opener;
    replays->gameOverMenu = gameOver.menu;
    replays->overWatch = gameOver.watch;
    replays->overShare = gameOver.share;
    replays->overNotice = gameOver.notice;
    kit.Label("replays-hint", card, "The best game of each", {0, 178}, {420, 32}, 22, kMuted);
    struct Choice {
        ReplayPick pick;
        const char* name;
        const char* watch;
        const char* share;
    };
    // Entry i fills rows[i], so a fourth choice also needs a larger array in ReplayPanel.
    constexpr std::array<Choice, 3> choices{{
        {ReplayPick::BestClassic, "Classic", controls::kWatchClassic, controls::kShareClassic},
        {ReplayPick::BestHardMode, "Hard Mode", controls::kWatchHard, controls::kShareHard},
        {ReplayPick::BestDaily, "Daily", controls::kWatchDaily, controls::kShareDaily},
    }};
    // The rows are centred at 110, 18 and -74. The last row's 66-high buttons end at -107, just
    // above the notice, whose top is at -113.
    float y = 110;
    for (size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        ReplayPanel::Row& row = replays->rows[i];
        row.pick = c.pick;
        kit.Label(std::string(c.watch) + "-name", card, c.name, {-112, y + 14}, {196, 34}, 26, kInk,
                  true)
            ->align = engine::TextAlign::Left;
        row.score = kit.Label(std::string(c.watch) + "-score", card, "", {-112, y - 18}, {196, 28},
                              20, kMuted);
        row.score->align = engine::TextAlign::Left;
        // Copied out because `c` refers into a local array, while the callbacks run long after
        // this function has returned.
        const ReplayPick pick = c.pick;
        row.watch = &kit.MakeButton(c.watch, card, {40, y}, {116, 66}, "button", "Watch",
                                    [replays, pick] { replays->Watch(pick); })
                         ->Object();
        row.share = &kit.MakeButton(c.share, card, {152, y}, {100, 66}, "button", "Share",
                                    [replays, pick] { replays->Share(pick); })
                         ->Object();
        y -= 92;
    }
    // Room for a few lines: why a linked replay is not played is the reader's whole reason.
    replays->notice = kit.Label("replays-notice", card, "", {0, -150}, {430, 74}, 16, kMuted);
    replays->notice->wrap = true;
    kit.MakeButton(controls::kReplaysBack, card, {0, -230}, {320, 80}, "button", "Back",
                   [replays] { replays->Close(); })
        ->goesBack = true;
    return replays;
}
