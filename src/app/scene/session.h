#pragma once
// One run of the game: the runtime with its settings store and log on the data dir, the ad and
// analytics SDKs, the sounds, the levels and the scene. The backend (headless or window) drives
// its frames.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/scene/manager_ads_gate.h"
#include "app/scene/scene_builder.h"
#include "app/scene/scene_settings.h"
#include "art/sound_bank.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/store/instance_lock.h"
#include "game/types/level_records.h"
#include "replay/replay.h"
#include "replay/replay_recorder.h"
#include "ui/panels/replay_panel.h"

namespace ads {
class AdSdk;
class AnalyticsSdk;
class ReplayAdSdk;
}  // namespace ads

struct SessionOptions {
    std::filesystem::path dataDir;
    // Empty: a seed from the system's entropy source, so no two runs deal alike.
    std::optional<uint64_t> seed;
    std::string ads = "simulated";  // simulated | none | scripted (tests)
    // main | ad-test; the ad test scene is reached from the main one, which is built first.
    std::string scene = "main";
    bool withSoundSamples = false;
    // The samples made after the scene's first frame, a step each MakeSomeSounds (the page).
    bool soundSamplesLater = false;
    // Every Classic and HardMode game is recorded as a replay; a replay being watched is not.
    bool record = true;
    // The day of the daily challenge as YYYYMMDD; 0: today in UTC.
    int32_t today = 0;
    std::filesystem::path assetDir;  // empty: found next to the program or in the build tree
    // Levels to play instead of the shipped ones (tests and the level tool's bot).
    std::optional<std::vector<LevelInfo>> levels;
    // A level (counting from 1) opened at once, locked or not; 0: the home screen.
    int startLevel = 0;
    // The runner can close this session to play a replay and rebuild it afterwards: the Watch
    // buttons are offered.
    bool canWatch = false;
    // A session rebuilt after a Watch: the generator goes on from where it stood, and the game
    // the last session recorded stays the latest.
    std::optional<engine::Random::State> resumeRandom;
    // A replay's session: its pieces come from the seeds the replay recorded, so the run draws
    // none of its own (and offers none to replay it by).
    std::optional<uint64_t> replaySeed;
    std::optional<Replay> carriedGame;
    // A replay's network in place of `ads`, kept by the replay's player too: it tells the
    // network when the recorded game's videos were there and how each one ended.
    std::shared_ptr<ads::ReplayAdSdk> replayAds;
    // The folder's lock, kept by the runner while the replay played, so no other start of the
    // game took the folder meanwhile.
    std::shared_ptr<engine::InstanceLock> heldLock;
    // What the host is (engine::App::platform), known before the scene is built: the scene
    // offers what that host lacks, such as a way out of a desktop window.
    std::string platform = "desktop";
    // The host's vibration (engine::App::vibrate), null where it has none, and whether it is
    // played by touch first; both known before the scene is built, which offers what they allow.
    std::function<void(int ms)> vibrate;
    bool touchFirst = false;
    // Written into the store as it opens, before the scene reads it: the player's options,
    // carried onto a replay's scratch folder.
    std::vector<std::pair<std::string, int32_t>> storedInts;
};

// A Watch pressed: the replay to play, the screen to come back to, and what the run carries
// over the replay's own session into the main one rebuilt after it.
struct WatchRequest {
    Replay replay;
    ReturnScreen back;
    engine::Random::State random;
    std::optional<Replay> latest;
    std::shared_ptr<engine::InstanceLock> lock;
    // The player's options of how a game looks and sounds, which the replay is shown with.
    std::vector<std::pair<std::string, int32_t>> viewOptions;
};

// Failures of setting a run up: bad data dir, missing or broken assets. Reported on the
// command line; nothing runs.
class SessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another run of the game holds the data folder; nothing of it was touched.
class AlreadyOpenError : public SessionError {
public:
    using SessionError::SessionError;
};

class Session {
public:
    explicit Session(const SessionOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Runtime& Runtime() { return *runtime; }
    ads::AdSdk& AdSdk() { return *adSdk; }
    const SceneSettings& Settings() const { return settings; }
    const std::filesystem::path& DataDir() const { return dataDir; }
    // The seed of this run's pieces, given or drawn; `--seed` with it replays the run.
    uint64_t Seed() const { return seed; }
    // Null when the session records nothing.
    const ReplayRecorder* Recorder() const { return recorder.get(); }
    // The application quits: the quit rule runs and everything is committed.
    void Quit();
    // One step of the sounds left for later, a few milliseconds; a clip it completes goes to
    // the audio output. False once none is left.
    bool MakeSomeSounds();
    // A Watch was pressed since the last call; the runner then ends this session, plays the
    // replay and rebuilds the session with Reopening's options.
    std::optional<WatchRequest> TakeWatchRequest();
    static SessionOptions Reopening(SessionOptions options, const WatchRequest& request);
    // The replay a link to the page carries (the fragment after its '#'): watched as a Watch
    // would, back to the home screen; refused with its reason on the Replays panel.
    void WatchLinkedReplay(std::string_view fragment);
    // The home screen is up: no game or level on screen that a link would take the player from.
    bool OnHomeScreen() const;
    // The rebuilt session, after its first frame, shows the screen the Watch was pressed on.
    void ComeBack(const WatchRequest& request);

    static std::filesystem::path DefaultDataDir();
    // Every file a running game holds or writes in its data folder: the store and its journals,
    // the instance lock, the log and its older part, the analytics lines.
    static std::vector<std::filesystem::path> LiveFiles(const std::filesystem::path& dataDir);
    // A name of the store's in a data folder: the live store and its journals, and a damaged
    // store set aside (settings.db.corrupt-<time>), which is the only copy of what it held.
    static bool IsStoreFileName(const std::filesystem::path& fileName);

private:
    std::optional<Replay> FindReplay(ReplayPick pick) const;
    std::string ShareReplay(ReplayPick pick) const;
    std::string ShareDaily(const std::string& result) const;
    // Options' Export and Import: a file of the data folder on the desktop.
    std::string ExportProgress() const;
    std::string ImportProgress();
    // Merges a progress file's text and reloads the kept stores; what to tell the player.
    std::string ImportProgressText(const std::string& text, const std::string& from);

    // What makes the scene of that name; throws SessionError for a scene the game has not.
    std::function<void(engine::Runtime&)> SceneBuilder(const std::string& name);

    // First, so that it is let go last: nothing of the folder is used once it is.
    std::shared_ptr<engine::InstanceLock> instanceLock;
    std::filesystem::path dataDir;
    uint64_t seed = 0;
    SceneSettings settings;
    SoundBank sounds;
    std::shared_ptr<ads::AdSdk> adSdk;
    std::unique_ptr<ads::AnalyticsSdk> analytics;
    ManagerAdsGate adGate;
    SceneServices services;
    std::unique_ptr<ReplayRecorder> recorder;
    std::optional<WatchRequest> watchRequest;
    // Last, so the scene goes before the SDKs its components hold on to.
    std::unique_ptr<engine::Runtime> runtime;
};

// Where the scene settings and the imported levels are, for the tools and the tests too: in
// `assetDir`, in share/stackfall beside the program, and for a program of the build tree in
// the tree itself. An installed program missing one says it is incomplete (SessionError).
std::filesystem::path FindAsset(const std::string& name,
                                const std::filesystem::path& assetDir = {});
// The first of `folders` that holds `name` as a file this user can read; else SessionError
// naming each path tried and why it would not do (missing, permission denied, not a file).
std::filesystem::path FindAssetIn(const std::string& name,
                                  const std::vector<std::filesystem::path>& folders);
