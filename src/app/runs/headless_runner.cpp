#include "app/runs/headless_runner.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>

#include "app/replay/replay_file.h"
#include "app/runs/quit_signals.h"
#include "app/runs/replay_run.h"
#include "app/runs/state_out.h"
#include "app/scene/scene_builder.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#include "ui/level_list/level_change.h"

namespace {

// `level N` presses the cell showing level N, scrolling the list to it first as a player would.
void PressLevelCell(platform::headless::HeadlessBackend& backend, engine::Runtime& runtime,
                    int level) {
    backend.Post([&runtime, level] {
        for (engine::SceneObject* root : runtime.Roots()) {
            auto* list = root->GetComponentInChildren<engine::ScrollList>();
            if (!list || !list->Object().ActiveInHierarchy() || !list->content) continue;
            const int index = level - 1;
            if (index < list->FirstVisibleIndex() ||
                index >= list->FirstVisibleIndex() + list->columns * list->visibleRows) {
                const int row = index / std::max(1, list->columns);
                list->ScrollBy(static_cast<float>(row) * list->cellHeight - list->Scroll());
            }
            engine::Transform& cells = list->content->GetTransform();
            for (int i = 0; i < cells.ChildCount(); ++i) {
                engine::SceneObject& cell = cells.GetChild(i)->Object();
                auto* change = cell.GetComponent<LevelChange>();
                if (cell.ActiveInHierarchy() && change && change->level == level) {
                    if (auto* button = cell.GetComponent<engine::Button>()) button->Click();
                    return;
                }
            }
        }
        engine::Log::Info(
            fmt::format("control 'level {}' is not on screen; nothing happens", level));
    });
}

}  // namespace

void PerformAction(platform::headless::HeadlessBackend& backend, const ScriptAction& a) {
    if (a.action == "press") {
        backend.Press(a.arg);
    } else if (a.action == "release") {
        backend.Release(a.arg);
    } else if (a.action == "mode") {
        backend.Click(a.arg == "classic" ? controls::kModeClassic
                      : a.arg == "hard"  ? controls::kModeHard
                      : a.arg == "daily" ? controls::kModeDaily
                                         : controls::kModeLevel);
    } else if (a.action == "level") {
        PressLevelCell(backend, engine::Runtime::Current(), std::stoi(a.arg));
    } else if (a.action == "quit") {
        backend.Post([] { engine::Runtime::Current().RequestQuit(); });
    } else {
        // Every other action is the button of the same name; the ad ones belong to the ad on
        // screen, if there is one.
        backend.Click(a.action);
    }
}

int RunHeadless(const HeadlessRunOptions& options) {
    const quit_signals::Catch signals;
    SessionOptions so = options.session;
    so.canWatch = true;
    std::optional<Session> session(std::in_place, so);
    std::optional<platform::headless::HeadlessBackend> backend(std::in_place, session->Runtime(),
                                                               options.frameDt);

    double length = options.seconds;
    if (length <= 0) length = (options.script.empty() ? 0.0 : options.script.back().seconds) + 1.0;

    // A Watch plays its replay to the end at once, on the replay's own session, and takes none of
    // the script's time: the run's clock goes on from where the main session stood.
    double before = 0;
    auto runTime = [&] { return before + backend->RunTime(); };
    auto watch = [&](const WatchRequest& request) {
        before = runTime();
        backend.reset();
        session.reset();
        ReplayRunOptions replay;
        replay.replay = request.replay;
        replay.frameDt = options.frameDt;
        replay.storedInts = request.viewOptions;
        if (options.watched) {
            replay.beforeQuit = [&](engine::Runtime& rt) {
                options.watched(rt);
                return true;
            };
        }
        if (RunReplayHeadless(replay) == 0) {
            engine::Log::Info(fmt::format("watched a replay of {} to its end, {} points",
                                          GameModeName(request.replay.mode), request.replay.score));
        } else if (quit_signals::Received() == 0) {
            engine::Log::Error("the watched replay did not play to its end");
        }
        session.emplace(Session::Reopening(so, request));
        backend.emplace(session->Runtime(), options.frameDt);
        backend->Step();
        session->ComeBack(request);
    };

    size_t next = 0;
    // However short the run, its first frame runs: before it nothing is laid out, and the state
    // and the picture would show every panel of the scene at once.
    while (!session->Runtime().QuitRequested() &&
           (backend->StepCount() == 0 || runTime() + options.frameDt / 2 < length)) {
        if (quit_signals::Received() != 0) break;
        // The frame about to run covers the time up to RunTime() + dt. Nothing is on screen
        // until the first frame has laid the scene out, so what falls due by its end acts on
        // the first frame shown, as a player's first touch would.
        const double frameEnd = runTime() + options.frameDt;
        while (backend->StepCount() > 0 && next < options.script.size() &&
               options.script[next].seconds <= frameEnd + 1e-9) {
            PerformAction(*backend, options.script[next++]);
        }
        backend->Step();
        if (std::optional<WatchRequest> request = session->TakeWatchRequest()) {
            session->Quit();
            watch(*request);
        }
    }

    // A signal ends the run where it is, as a closed window would: the last frame is written
    // out and the game quits through its quit rule; the exit code tells a script it was cut.
    engine::Runtime& runtime = session->Runtime();
    const int signal = quit_signals::Received();
    if (signal != 0) {
        engine::Log::Info(
            fmt::format("quitting on {} after {:.2f} s", quit_signals::Name(signal), runTime()));
    }
    const bool hookDone = !options.beforeQuit || options.beforeQuit(runtime);
    if (!options.stateOut.empty() && !WriteStateOut(runtime, options.stateOut)) {
        session->Quit();
        return 1;
    }
    session->Quit();
    if (!options.recordOut.empty() &&
        !WriteRecordedGame(session->Recorder() ? session->Recorder()->Latest() : nullptr,
                           options.recordOut)) {
        return 1;
    }
    if (!hookDone) return 1;
    return signal != 0 ? 128 + signal : 0;
}
