/*
 * Plays a recorded game frame by frame without a window, in a session on a temporary data folder.
 * The player drives the session's runtime while the backend steps it, until the replay is done, a
 * quit or signal comes, or the frame budget runs out.
 */
#include "app/runs/replay_run.h"

#include <fmt/format.h>

#include <memory>

#include "ads/replay_ad_sdk.h"
#include "app/replay/replay_player.h"
#include "app/runs/game_run.h"
#include "app/runs/quit_signals.h"
#include "app/runs/state_out.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "platform/headless/headless_backend.h"

int RunReplayHeadless(const ReplayRunOptions& options) {
    // Declared before the session so that it is destroyed after it: the folder must outlive the
    // session using it.
    ScratchDataDir scratch;
    SessionOptions so;
    so.dataDir = scratch.Path();
    const auto replayAds = std::make_shared<ads::ReplayAdSdk>();
    so.replayAds = replayAds;
    so.record = false;
    so.replaySeed = ReplaySeed(options.replay);
    so.storedInts = options.storedInts;
    Session session(so);
    engine::Runtime& runtime = session.Runtime();
    platform::headless::HeadlessBackend backend(runtime, options.frameDt);
    ReplayPlayer player(runtime, *replayAds, options.replay);

    // Each stretch needs a frame or two to set up besides its own.
    const uint64_t limit = player.FramesInAll() + 4 * options.replay.segments.size() + 4;
    // The limit ends a replay that never finishes: 600 frames in 2 segments give 600 + 8 + 4 = 612
    // steps.
    for (uint64_t i = 0;
         i < limit && !player.Done() && !runtime.QuitRequested() && quit_signals::Received() == 0;
         ++i) {
        backend.Step();
    }
    // A signal ends the replay where it stands; the scratch folder goes with the session.
    if (const int signal = quit_signals::Received(); signal != 0) {
        engine::Log::Info(fmt::format("quitting the replay on {}", quit_signals::Name(signal)));
        session.Quit();
        return 128 + signal;
    }
    if (!player.Done()) {
        engine::Log::Error("the replay did not reach its last frame");
        return 1;
    }
    // Runs before Quit, while the last frame still stands. A false result is held back until the
    // end, so the state is still written.
    const bool hookDone = !options.beforeQuit || options.beforeQuit(runtime);
    if (!options.stateOut.empty() && !WriteStateOut(runtime, options.stateOut)) return 1;
    session.Quit();
    return hookDone ? 0 : 1;
}
