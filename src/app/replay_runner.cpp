#include "app/replay_runner.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "ads/replay_ad_sdk.h"
#include "app/game_run.h"
#include "app/replay_player.h"
#include "app/session.h"
#include "app/state_out.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/whole_file.h"
#include "platform/headless/headless_backend.h"

Replay LoadReplayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError(fmt::format("cannot read the replay {}", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ParseReplay(text.str());
    } catch (const ReplayError& e) {
        throw ReplayError(fmt::format("{}: {}", path.string(), e.what()));
    }
}

void WriteReplayFile(const std::filesystem::path& path, const Replay& replay) {
    engine::WriteWholeFile(path, ReplayToText(replay));
}

int RunReplayHeadless(const ReplayRunOptions& options) {
    ScratchDataDir scratch;
    SessionOptions so;
    so.dataDir = scratch.Path();
    so.ads = "replay";
    so.record = false;
    Session session(so);
    engine::Runtime& runtime = session.Runtime();
    platform::headless::HeadlessBackend backend(runtime, options.frameDt);
    ReplayPlayer player(runtime, static_cast<ads::ReplayAdSdk&>(session.AdSdk()), options.replay);

    // Each stretch needs a frame or two to set up besides its own.
    const uint64_t limit = player.FramesInAll() + 4 * options.replay.segments.size() + 4;
    for (uint64_t i = 0; i < limit && !player.Done() && !runtime.QuitRequested(); ++i) {
        backend.Step();
    }
    if (!player.Done()) {
        engine::Log::Error("the replay did not reach its last frame");
        return 1;
    }
    const bool hookDone = !options.beforeQuit || options.beforeQuit(runtime);
    if (!options.stateOut.empty() && !WriteStateOut(runtime, options.stateOut)) return 1;
    session.Quit();
    return hookDone ? 0 : 1;
}
