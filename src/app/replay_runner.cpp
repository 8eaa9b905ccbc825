/*
 * Keeps replays as files and plays them without a window. Loading reports failure by ReplayError,
 * while WriteRecordedGame and KeepSharedFile log it and return; the text from KeepSharedFile is
 * meant for display, with the folder shortened by ShownFolder. RunReplayHeadless sets up a session
 * on a scratch folder, puts a ReplayPlayer in front of the runtime's platform, steps the backend
 * until the player is done and turns the outcome into an exit code.
 */
#include "app/replay_runner.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ads/replay_ad_sdk.h"
#include "app/game_run.h"
#include "app/quit_signals.h"
#include "app/replay_player.h"
#include "app/session.h"
#include "app/state_out.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#include "platform/headless/headless_backend.h"

Replay LoadReplayFile(const std::filesystem::path& path) {
    std::string text;
    try {
        text = engine::ReadWholeFile(path, kReplayMaxBytes);
    } catch (const engine::FileReadError& e) {
        throw ReplayError(fmt::format("cannot read the replay {}: {}", path.string(), e.what()));
    }
    try {
        return ParseReplay(text);
    } catch (const ReplayError& e) {
        throw ReplayError(fmt::format("{}: {}", path.string(), e.what()));
    }
}

void WriteReplayFile(const std::filesystem::path& path, const Replay& replay) {
    engine::WriteWholeFile(path, ReplayToText(replay));
}

bool WriteRecordedGame(const Replay* latest, const std::string& path) {
    if (!latest) {
        engine::Log::Error(
            "no Classic or Hard Mode game was played, so there is no replay to write");
        return false;
    }
    try {
        WriteReplayFile(path, *latest);
        return true;
    } catch (const engine::FileWriteError& e) {
        engine::Log::Error(fmt::format("cannot write the replay to {}: {}", path, e.what()));
        return false;
    }
}

std::string ReplayFileName(const Replay& replay) {
    // Daily wins over the mode: a daily game in Hard Mode with 1200 points becomes
    // "daily-1200.replay".
    const char* mode = replay.daily                        ? "daily"
                       : replay.mode == GameMode::HardMode ? "hard-mode"
                                                           : "classic";
    return fmt::format("{}-{}.replay", mode, replay.score);
}

std::string ShownFolder(const std::filesystem::path& folder, const std::string& home) {
    std::string path = folder.string();
    std::string root = home;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The match has to end at a slash or at the end of the path: with home /home/me,
    // /home/me/replays becomes ~/replays, but /home/me2 stays as it is. An empty home shortens
    // nothing.
    if (!root.empty() && root != "/" && path.starts_with(root) &&
        (path.size() == root.size() || path[root.size()] == '/')) {
        path = "~" + path.substr(root.size());
    }
    // The end of the path says most about where the file is: the start goes first.
    if (path.size() <= kNoticeLineChars) return path;
    size_t cut = path.find('/', 1);
    // Drops leading folders until the rest fits with its three dots. If the limit were 12,
    // "~/games/data/out" would become ".../data/out", exactly 12. The last folder is kept whole
    // even when it is too long.
    while (cut != std::string::npos && path.size() - cut + 3 > kNoticeLineChars) {
        const size_t next = path.find('/', cut + 1);
        if (next == std::string::npos) break;
        cut = next;
    }
    return cut == std::string::npos ? path : "..." + path.substr(cut);
}

namespace {

std::string ShownFromHome(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    return ShownFolder(folder, home ? home : "");
}

}  // namespace

std::string KeepSharedFile(const std::filesystem::path& folder, const std::string& name,
                           const std::string& contents) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path base(name);
    // Tries classic-900.replay, then classic-900-2.replay and so on up to -999. A folder that
    // cannot be made sets `ec`, and no name is tried.
    for (int n = 1; n < 1000 && !ec; ++n) {
        const std::filesystem::path path =
            folder /
            (n == 1 ? base.string()
                    : fmt::format("{}-{}{}", base.stem().string(), n, base.extension().string()));
        if (std::filesystem::exists(path, ec)) continue;
        // Made only if it is not there yet: a file that appears meanwhile is not written over.
        std::FILE* f = std::fopen(path.c_str(), "wx");
        if (!f) {
            if (errno == EEXIST) continue;
            break;
        }
        const bool whole = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts too, because buffered bytes may fail to reach the disk only then.
        if (std::fclose(f) == 0 && whole) {
            return fmt::format("Replay saved as {}\nin {}", path.filename().string(),
                               ShownFromHome(folder));
        }
        std::filesystem::remove(path, ec);
        break;
    }
    engine::Log::Error(fmt::format("the replay {} cannot be written in {}", name, folder.string()));
    return fmt::format("The replay could not be saved in\n{}", ShownFromHome(folder));
}

uint64_t ReplaySeed(const Replay& replay) {
    // Only the first segment's seed is needed here: ReplayPlayer restores each segment's own
    // random state as it starts.
    return replay.segments.empty() ? 0 : replay.segments.front().random.seed;
}

int RunReplayHeadless(const ReplayRunOptions& options) {
    // Locals go in reverse order, so the player gives the platform back before the backend goes,
    // and the folder outlasts the session using it.
    ScratchDataDir scratch;
    SessionOptions so;
    so.dataDir = scratch.Path();
    // The unchecked cast to ReplayAdSdk below relies on this choice.
    so.ads = "replay";
    so.record = false;
    so.replaySeed = ReplaySeed(options.replay);
    so.storedInts = options.storedInts;
    Session session(so);
    engine::Runtime& runtime = session.Runtime();
    platform::headless::HeadlessBackend backend(runtime, options.frameDt);
    ReplayPlayer player(runtime, static_cast<ads::ReplayAdSdk&>(session.AdSdk()), options.replay);

    // Each stretch needs a frame or two to set up besides its own.
    const uint64_t limit = player.FramesInAll() + 4 * options.replay.segments.size() + 4;
    // Segments with frames 2 and 3 play 3 + 4 = 7 frames, plus one for warmup and one for going
    // home. That makes 9 steps against a limit of 7 + 8 + 4 = 19, so a stuck replay still ends.
    for (uint64_t i = 0;
         i < limit && !player.Done() && !runtime.QuitRequested() && quit_signals::Received() == 0;
         ++i) {
        backend.Step();
    }
    // A signal ends the replay where it stands; the scratch folder goes with the session.
    if (const int signal = quit_signals::Received(); signal != 0) {
        engine::Log::Info(fmt::format("quitting the replay on {}", quit_signals::Name(signal)));
        session.Quit();
        // The shell's convention for a program ended by a signal: an interrupt, signal 2, gives
        // 130.
        return 128 + signal;
    }
    if (!player.Done()) {
        engine::Log::Error("the replay did not reach its last frame");
        return 1;
    }
    // The hook runs before the snapshot and while the session is still up. Its failure does not
    // hold back the snapshot, only the exit code; no hook counts as success.
    const bool hookDone = !options.beforeQuit || options.beforeQuit(runtime);
    if (!options.stateOut.empty() && !WriteStateOut(runtime, options.stateOut)) return 1;
    session.Quit();
    return hookDone ? 0 : 1;
}
