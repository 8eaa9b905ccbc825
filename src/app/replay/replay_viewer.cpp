#include "app/replay/replay_viewer.h"

#include <fmt/format.h>

#include "app/scene/scene_builder.h"
#include "art/palette.h"
#include "engine/widget_kit.h"
#include "game/control_game.h"

namespace {

// The game's own controls have nothing to do while a replay plays.
constexpr const char* kGameControls[] = {controls::kLeft, controls::kRight,  controls::kDown,
                                         controls::kHold, controls::kRotate, controls::kPause};

// The game-over panel's own choices, locked for the watcher: shown as the game left them while
// the replay plays, and taken away once it stands on its last frame.
constexpr const char* kOverChoices[] = {controls::kWatch, controls::kShareReplay,
                                        controls::kRestart, controls::kHome};

template <size_t N>
void Hide(engine::Transform& t, const char* const (&names)[N]) {
    for (const char* name : names) {
        if (t.Object().Name() == name) t.Object().SetActive(false);
    }
    for (int i = 0; i < t.ChildCount(); ++i) Hide(*t.GetChild(i), names);
}

}  // namespace

ReplayViewer::ReplayViewer(engine::Runtime& rt, const ReplayPlayer& p,
                           std::function<void(int)> onSpeed)
    : runtime(rt), player(p), setSpeed(std::move(onSpeed)) {
    engine::SceneObject* canvas = runtime.Find("Canvas");
    if (!canvas) return;
    Hide(canvas->GetTransform(), kGameControls);
    widget_kit::WidgetKit kit(runtime, art::palette::kInk);
    engine::SceneObject* bar = kit.Object(kReplayViewerName, canvas);
    status = kit.Label("replay-status", bar, "", {0, -444}, {520, 36}, 22, art::palette::kMuted);
    engine::Button* pause = kit.MakeButton("replay-pause", bar, {-200, -370}, {116, 84}, "button",
                                           "Pause", [this] { TogglePause(); });
    pauseCaption =
        pause->Object().GetTransform().GetChild(0)->Object().GetComponent<engine::Text>();
    int x = -82;
    for (int factor : {1, 2, 4}) {
        kit.MakeButton(fmt::format("replay-{}x", factor), bar, {static_cast<float>(x), -370},
                       {84, 84}, "button", fmt::format("{}x", factor),
                       [this, factor] { SetSpeed(factor); });
        x += 92;
    }
    leave = &kit.MakeButton("replay-leave", bar, {204, -370}, {108, 84}, "button-accent", "Leave",
                            [this] { Leave(); })
                 ->Object();
    Update();
}

void ReplayViewer::TogglePause() {
    if (over) return;
    paused = !paused;
    // A paused replay runs no frames; its controls still take clicks and keys.
    runtime.SetSuspended(paused);
    if (pauseCaption) pauseCaption->SetText(paused ? "Play" : "Pause");
    Update();
}

void ReplayViewer::SetSpeed(int factor) {
    speed = factor;
    if (setSpeed) setSpeed(factor);
    Update();
}

void ReplayViewer::Leave() {
    left = true;
    runtime.RequestQuit();
}

void ReplayViewer::Update() {
    if (player.Done() && !over) {
        over = true;
        runtime.SetSuspended(true);
        // Nothing is left to pause or speed up, and a Play again or Home pressed here would do
        // nothing: what stays is the game's last frame and the way out.
        engine::SceneObject* menu = runtime.Find("GameOverMenu");
        if (menu && menu->ActiveInHierarchy()) {
            Hide(menu->GetTransform(), kOverChoices);
            // Where Play again stood, clear of the panel's edge.
            if (leave) leave->GetTransform().SetLocalPosition({0, -195, 0});
        }
        for (const char* name : {"replay-pause", "replay-1x", "replay-2x", "replay-4x"}) {
            if (engine::SceneObject* o = runtime.Find(name)) o->SetActive(false);
        }
    }
    if (!status) return;
    const Replay& r = player.Playing();
    const std::string mode = r.mode == GameMode::Classic ? "Classic" : "Hard Mode";
    const int32_t score = ControlGame::instance ? ControlGame::instance->score : 0;
    if (over) {
        status->SetText(fmt::format("Replay of {}: over at {} points", mode, score));
        return;
    }
    const uint64_t all = std::max<uint64_t>(1, player.FramesInAll());
    const uint64_t percent = std::min<uint64_t>(100, player.FramesPlayed() * 100 / all);
    status->SetText(fmt::format("Replay of {} {}x: {} points, {}%{}", mode, speed, score, percent,
                                paused ? ", paused" : ""));
}
