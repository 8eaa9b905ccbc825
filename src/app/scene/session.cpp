/*
 * Runs one session of the game: it claims the data dir, seeds the random numbers, loads settings
 * and levels, then makes the runtime, the ads and the recorder and builds the main scene. Screens
 * reach replays, sharing and progress through callbacks in services, which capture the session.
 * Watching a replay only leaves a WatchRequest behind; the caller takes it, and Reopening and
 * ComeBack later bring the player back to the interrupted run. Quit flushes the recorder before
 * the runtime quits, and the destructor calls it too.
 */
#include "app/scene/session.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "ads/json_lines_analytics.h"
#include "ads/no_ad_sdk.h"
#include "ads/replay_ad_sdk.h"
#include "ads/scripted_ad_sdk.h"
#include "ads/simulated_ad_sdk.h"
#include "app/scene/ad_test_scene.h"
#include "app/scene/level_opener.h"
#include "app/scene/scene_builder.h"
#include "app/scene/shared_file.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store/whole_file.h"
#include "game/control_game.h"
#include "levels/level_assets.h"
#include "replay/replay_link.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"
#include "save/level_manager.h"
#include "save/progress_transfer.h"
#include "ui/control_ui.h"
#include "ui/game_options.h"

namespace {

// Follows Linux's /proc link to the running program. When the link cannot be read the path is
// empty, which FindAsset takes as an unknown location.
std::filesystem::path ProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Compares canonical paths, so symlinks and dots do not mislead it. With the tree at /b, the
// folder /b/bin becomes "bin" and is inside, while /c becomes "../c" and is not. A path that
// cannot be resolved counts as outside.
bool InBuildTree(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto tree = std::filesystem::weakly_canonical(
        std::filesystem::path(STACKFALL_BUILD_ASSET_DIR).parent_path(), ec);
    if (ec) return false;
    const auto here = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return false;
    const auto inside = here.lexically_relative(tree);
    return !inside.empty() && *inside.begin() != "..";
}

// Only the simulated kind uses the runtime, the settings and the seed. It gets the session's own
// seed, so a run repeated with that seed sets up its simulated ads the same way.
std::unique_ptr<ads::AdSdk> MakeAdSdk(const std::string& kind, engine::Runtime& runtime,
                                      const SceneSettings& settings, uint64_t seed) {
    if (kind == "simulated") {
        ads::SimulatedAdConfig config;
        config.loadDelay = settings.simulatedAdLoadDelay;
        config.fillRate = settings.simulatedAdFillRate;
        config.failureRate = settings.simulatedAdFailureRate;
        config.seed = seed;
        return std::make_unique<ads::SimulatedAdSdk>(runtime, config);
    }
    if (kind == "none") return std::make_unique<ads::NoAdSdk>();
    if (kind == "scripted") return std::make_unique<ads::ScriptedAdSdk>();
    throw SessionError(fmt::format("unknown ad SDK '{}' (simulated, none or scripted)", kind));
}

}  // namespace

// The order of the folders is their priority: the caller's assetDir, then the share folder next to
// the program's own, then the build and source assets where those are allowed. For a program in
// /opt/bin the second is /opt/share/stackfall.
std::filesystem::path FindAsset(const std::string& name, const std::filesystem::path& assetDir) {
    std::vector<std::filesystem::path> folders;
    if (!assetDir.empty()) folders.push_back(assetDir);
    const auto exeDir = ProgramDir();
    if (!exeDir.empty()) folders.push_back(exeDir / "../share/stackfall");
    // Only a program of this build tree takes the tree's files: an installed one would run on
    // whatever the checkout holds today, and a broken install would pass unnoticed.
    if (exeDir.empty() || InBuildTree(exeDir)) {
        folders.emplace_back(STACKFALL_BUILD_ASSET_DIR);
        folders.emplace_back(STACKFALL_SOURCE_ASSET_DIR);
        return FindAssetIn(name, folders);
    }
    // Only a program known to lie outside the build tree gets here. The advice to install again is
    // put in front, and the list of places tried is kept.
    try {
        return FindAssetIn(name, folders);
    } catch (const SessionError& e) {
        throw SessionError(
            fmt::format("the installed game is incomplete (install it again): {}", e.what()));
    }
}

std::filesystem::path FindAssetIn(const std::string& name,
                                  const std::vector<std::filesystem::path>& folders) {
    // Each place tried and why it would not do, so that a folder the user cannot enter is not
    // taken for a file that is not there.
    std::vector<std::string> tried;
    for (const auto& folder : folders) {
        std::filesystem::path c = folder / name;
        const std::string shown = c.lexically_normal().string();
        std::error_code ec;
        const auto status = std::filesystem::status(c, ec);
        std::string why;
        if (ec) {
            // Any error other than denied access is shown as missing, which also covers a library
            // that sets ec for a path that is not there.
            why = ec == std::errc::permission_denied ? "permission denied" : "missing";
        } else if (!std::filesystem::exists(status)) {
            why = "missing";
        } else if (!std::filesystem::is_regular_file(status)) {
            why = "not a file";
        } else if (std::FILE* f = std::fopen(c.c_str(), "rb")) {
            // Opening was only a test that the file can be read, which its status does not tell.
            // The caller opens the path again itself.
            std::fclose(f);
            return c;
        } else {
            // errno still holds the reason fopen failed, as no other call has run since; keep it
            // that way.
            why = errno == EACCES ? "permission denied" : std::generic_category().message(errno);
        }
        const std::string entry = fmt::format("{} ({})", shown, why);
        // Two folders can normalize to the same path, so an entry already listed is not repeated
        // in the message.
        if (std::find(tried.begin(), tried.end(), entry) == tried.end()) tried.push_back(entry);
    }
    throw SessionError(
        fmt::format("cannot find the game's {}: tried {}", name, fmt::join(tried, ", ")));
}

// A variable that is set but empty counts as unset. XDG_DATA_HOME=/d gives /d/stackfall; with only
// HOME=/h it is /h/.local/share/stackfall; with neither, a folder under the current directory.
std::filesystem::path Session::DefaultDataDir() {
    // The per-user data folder of the desktop, as the window's platform layer also reports it.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "stackfall";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local/share/stackfall";
    }
    return std::filesystem::current_path() / "stackfall-data";
}

namespace {
constexpr const char* kStoreFile = "settings.db";
constexpr const char* kLogFile = "log.txt";
constexpr const char* kAnalyticsFile = "analytics.jsonl";
}  // namespace

// The paths are put together from names and not looked up, so a file listed here need not exist.
std::vector<std::filesystem::path> Session::LiveFiles(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> files;
    // These are the suffixes SQLite gives the files it keeps beside a database, such as
    // settings.db-wal.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        files.push_back(dataDir / (std::string(kStoreFile) + suffix));
    }
    files.push_back(engine::InstanceLock::PathIn(dataDir));
    files.push_back(dataDir / kLogFile);
    files.push_back(engine::Log::OlderPartOf(dataDir / kLogFile));
    files.push_back(dataDir / kAnalyticsFile);
    return files;
}

bool Session::IsStoreFileName(const std::filesystem::path& fileName) {
    // This is a prefix test: settings.db-shm passes as settings.db does, and so would
    // settings.db.old.
    return fileName.string().starts_with(kStoreFile);
}

Session::Session(const SessionOptions& options)
    : dataDir(options.dataDir.empty() ? DefaultDataDir() : options.dataDir) {
    SceneBuilder(options.scene);  // an unknown scene is refused before anything is opened
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir)) {
        throw SessionError(fmt::format("cannot use the data dir {}: {}", dataDir.string(),
                                       ec ? ec.message() : "not a directory"));
    }
    // The lock is taken before the log and the store are opened, so a second game is refused
    // before it writes to files the first one has open. A session reopened after a Watch brings
    // the lock it already holds, and trying to acquire it again is skipped.
    instanceLock = options.heldLock ? options.heldLock : engine::InstanceLock::TryAcquire(dataDir);
    if (!instanceLock) {
        throw AlreadyOpenError(
            fmt::format("the game is already open with the data dir {}", dataDir.string()));
    }
    engine::Log::OpenFile((dataDir / kLogFile).string());
    // The replay's own seed comes first, then a generator state saved before a Watch, then a given
    // or drawn seed. Restoring differs from seeding: a state saved after 40 draws goes on with the
    // 41st, where seeding would start again at the first.
    if (options.replaySeed) {
        seed = *options.replaySeed;
        engine::Random::Seed(seed);
        engine::Log::Info(fmt::format("random seed {} (the replay's own)", seed));
    } else if (options.resumeRandom) {
        // Back from a Watch: the run's pieces go on as they would have.
        seed = options.resumeRandom->seed;
        engine::Random::Restore(*options.resumeRandom);
        engine::Log::Info(fmt::format("random seed {} goes on after {} draws", seed,
                                      options.resumeRandom->draws));
    } else {
        seed = options.seed ? *options.seed : engine::Random::EntropySeed();
        engine::Random::Seed(seed);
        engine::Log::Info(
            options.seed
                ? fmt::format("random seed {}", seed)
                : fmt::format("random seed {} (drawn; --seed {} replays this run)", seed, seed));
    }

    try {
        settings = SceneSettings::Load(FindAsset("scene.json", options.assetDir));
    } catch (const std::exception& e) {
        // A missing, unreadable or malformed settings file all end as the same SessionError, with
        // the original message kept.
        throw SessionError(e.what());
    }
    std::vector<LevelInfo> levels;
    if (options.levels) {
        levels = *options.levels;
    } else {
        try {
            levels = LoadLevelAssets(FindAsset("levels.json", options.assetDir));
        } catch (const SessionError&) {
            // FindAsset's message already lists the places it tried, so it goes on unchanged; the
            // handler below is for a file that was found but could not be loaded.
            throw;
        } catch (const std::exception& e) {
            throw SessionError(fmt::format("the level data cannot be read: {}", e.what()));
        }
    }
    if (levels.empty()) throw SessionError("the level data holds no level");
    // Zero stands for no level asked for. With 100 levels, 100 is accepted and 101 is refused.
    if (options.startLevel < 0 || options.startLevel > static_cast<int>(levels.size())) {
        throw SessionError(fmt::format("there is no level {}: the game has levels 1 to {}",
                                       options.startLevel, levels.size()));
    }

    // Putting the samples off matters only when samples are wanted at all; what is put off is made
    // bit by bit in MakeSomeSounds.
    sounds = options.withSoundSamples && options.soundSamplesLater
                 ? SoundBank::MakeLater()
                 : SoundBank::Make(options.withSoundSamples);
    analytics = std::make_unique<ads::JsonLinesAnalytics>(dataDir / kAnalyticsFile);

    runtime = std::make_unique<engine::Runtime>();
    runtime->GetApp().platform = options.platform;
    runtime->GetApp().vibrate = options.vibrate;
    runtime->GetApp().touchFirst = options.touchFirst;
    // The store has to be open before the scene is built, because the store managers load from it
    // when they are created.
    runtime->OpenSettings((dataDir / kStoreFile).string());
    // Written before the scene is built, so its parts start from these values rather than from
    // what was stored.
    for (const auto& [key, value] : options.storedInts) runtime->GetSettings().SetInt(key, value);
    // The simulated network ticks on the runtime, so it comes after it.
    if (options.replayAds) {
        // The ads given for a replay replace the kind named in options.ads, which is then not
        // looked at.
        adSdk = options.replayAds;
    } else {
        adSdk = MakeAdSdk(options.ads, *runtime, settings, seed);
    }
    // From here services holds plain pointers to things this session owns. Scenes loaded later are
    // built from the same services, so these must stay in place as long as the runtime does.
    services.adSdk = adSdk.get();
    services.analytics = analytics.get();
    services.adGate = &adGate;
    services.sounds = &sounds;
    services.today = options.today;
    if (options.record) {
        recorder = std::make_unique<ReplayRecorder>(*runtime);
        services.playLog = recorder.get();
        if (options.carriedGame) recorder->CarryOver(*options.carriedGame);
    }
    if (!runtime->GetApp().shareFile) {
        // Used only where no shareFile has been set: the text is then kept in the Replays folder
        // of the data dir. The folder is captured by value.
        runtime->GetApp().shareFile = [folder = dataDir / "Replays"](const std::string& name,
                                                                     const std::string& text) {
            return KeepSharedFile(folder, name, text);
        };
    }
    // A replay being watched records nothing and has no replays of its own to offer.
    if (recorder) {
        services.replays.score = [this](ReplayPick pick) -> std::optional<int32_t> {
            if (pick == ReplayPick::ThisGame) {
                // The game just finished is read in place, without copying a whole replay for its
                // score; the other picks need a copy from the store.
                const Replay* game = recorder ? recorder->Finished() : nullptr;
                return game ? std::optional<int32_t>(game->score) : std::nullopt;
            }
            const std::optional<Replay> best = FindReplay(pick);
            return best ? std::optional<int32_t>(best->score) : std::nullopt;
        };
        services.replays.share = [this](ReplayPick pick) { return ShareReplay(pick); };
        services.shareDaily = [this](const std::string& result) { return ShareDaily(result); };
        if (options.canWatch) {
            services.replays.watch = [this](ReplayPick pick, const ReturnScreen& back) {
                std::optional<Replay> replay = FindReplay(pick);
                if (!replay) return;
                // Nothing is played here. The request waits until TakeWatchRequest hands it out,
                // and that call fills the fields left blank: the random state, the latest game,
                // the lock and the view options.
                watchRequest =
                    WatchRequest{std::move(*replay), back, {}, std::nullopt, nullptr, {}};
            };
        }
    }
    // A replay's scratch session keeps no progress of the player's. A page's data folder is no
    // place the player can reach: the page downloads the file and picks one to import.
    if (recorder && options.platform != "web") {
        services.progress.exportProgress = [this] { return ExportProgress(); };
        services.progress.importProgress = [this] { return ImportProgress(); };
    } else if (recorder) {
        services.progress.exportProgress = [this] {
            const engine::App& app = runtime->GetApp();
            if (!app.shareFile) return std::string("The progress cannot be saved here");
            return app.shareFile(
                std::string(progress::kFileName),
                progress::Export(runtime->GetSettings(), settings.classicKeyPrefix));
        };
        services.progress.importProgress = [this] {
            const engine::App& app = runtime->GetApp();
            // The text of the file does not come back from this call but later, through
            // fileChosen, so the sentence returned below is a prompt and not a result.
            if (!app.chooseFile || !app.chooseFile())
                return std::string("Files cannot be opened here");
            return std::string("Choose the progress file to import");
        };
        // By now importProgress has long returned its prompt, so the outcome is shown through the
        // options panel, if one exists.
        runtime->GetApp().fileChosen = [this](const std::string& text) {
            const std::string said = ImportProgressText(text, "the chosen file");
            if (OptionsPanel::instance) OptionsPanel::instance->ShowProgressNotice(said);
        };
    }
    // The levels have to be in services before the scene is built: the home screen gets their
    // count and the controller gets the list.
    services.levels = std::move(levels);
    services.backToMain = [this] { runtime->LoadScene("main", SceneBuilder("main")); };
    BuildMainScene(*runtime, settings, services);
    // A start level counts only together with the main scene; with another scene it is ignored.
    // The opener does its work at the first frame, not here.
    if (options.startLevel > 0 && options.scene == "main") {
        runtime->CreateObject("LevelOpener")->AddComponent<LevelOpener>()->level =
            options.startLevel;
    }
    // Any other scene is reached from the main one, as the game reaches it, so what the main
    // scene keeps across scenes (the stores, the ads manager) is there as in play.
    if (options.scene != "main") runtime->LoadScene(options.scene, SceneBuilder(options.scene));
}

// Does one portion of the sound making that was put off and returns whether more is left, so the
// caller repeats it until it gets false. A finished clip is announced to the audio output if there
// is one.
bool Session::MakeSomeSounds() {
    if (const engine::AudioClip* made = sounds.MakeSome()) {
        if (engine::AudioOutput* out = runtime->GetAudioOutput()) out->ClipMade(*made);
    }
    return sounds.Pending();
}

// Also serves as the check of a scene name, since an unknown one throws before any function is
// returned. The functions capture the session and must not be called after it is gone.
std::function<void(engine::Runtime&)> Session::SceneBuilder(const std::string& name) {
    // The controller, kept across scenes, first lets go of the scene that is going.
    if (name == "main") {
        return [this](engine::Runtime& rt) {
            if (ControlGame::instance) ControlGame::instance->LeaveScene();
            BuildMainScene(rt, settings, services);
        };
    }
    if (name == ad_test::kScene) {
        return [this](engine::Runtime& rt) {
            if (ControlGame::instance) ControlGame::instance->LeaveScene();
            BuildAdTestScene(rt, settings, services);
        };
    }
    throw SessionError(fmt::format("unknown scene '{}' (main or {})", name, ad_test::kScene));
}

// Returns a copy, so the caller's replay does not change or vanish when the recorder goes on to
// another game.
std::optional<Replay> Session::FindReplay(ReplayPick pick) const {
    if (pick == ReplayPick::ThisGame) {
        const Replay* game = recorder ? recorder->Finished() : nullptr;
        return game ? std::optional<Replay>(*game) : std::nullopt;
    }
    // A replay being watched keeps no best games of its own to offer.
    if (!recorder || !runtime || !runtime->HasSettings()) return std::nullopt;
    return StoredBest(runtime->GetSettings(), pick);
}

std::string Session::ShareReplay(ReplayPick pick) const {
    const std::optional<Replay> replay = FindReplay(pick);
    if (!replay) return "There is no replay to share";
    const engine::App& app = runtime->GetApp();
    // Where the game is a page, a link opens it on the replay; a game too long for an address
    // still goes as its file.
    if (app.shareLink) {
        if (const std::optional<std::string> link = ReplayToLinkFragment(*replay)) {
            // The words are left empty because a replay is shared as a bare link; ShareDaily
            // passes its result text in that place.
            return app.shareLink("", *link);
        }
    }
    if (!app.shareFile) return "Replays cannot be shared here";
    return app.shareFile(ReplayFileName(*replay), ReplayToText(*replay));
}

std::string Session::ShareDaily(const std::string& result) const {
    const engine::App& app = runtime->GetApp();
    // A page sends the day's game with the words; without it the link opens the game.
    if (app.shareLink) {
        const DailyManager* day = DailyManager::instance;
        // With no daily manager, or no counted game stored for its day, this stays empty and the
        // words are shared with an empty link.
        const std::optional<Replay> counted =
            day ? StoredCountedDaily(runtime->GetSettings(), day->today) : std::nullopt;
        const std::optional<std::string> link =
            counted ? ReplayToLinkFragment(*counted) : std::nullopt;
        return app.shareLink(result, link.value_or(""));
    }
    // A missing clipboard function and a copy that fails end in the same message below.
    if (app.setClipboard && app.setClipboard(result)) return "Result copied";
    return "The result could not be copied";
}

// False too when there are no menus at all, or when they have no home menu.
bool Session::OnHomeScreen() const {
    const ControlUI* menus = ControlUI::instance;
    return menus && menus->HomeMenu && menus->HomeMenu->ActiveInHierarchy();
}

// A link that cannot be parsed and a session that cannot watch end alike: the refusal is logged
// and, if the replay panel exists, shown there. On success the request is left for
// TakeWatchRequest, with a default ReturnScreen because no panel was open to return to.
void Session::WatchLinkedReplay(std::string_view fragment) {
    std::string refusal;
    try {
        Replay replay = ParseReplay(ReplayTextFromLinkFragment(fragment));
        // The callback is set only in a session that records and may watch, so its presence serves
        // as the permission. It is not called, since it looks a replay up by pick and this one
        // came with the link.
        if (services.replays.watch) {
            watchRequest =
                WatchRequest{std::move(replay), ReturnScreen{}, {}, std::nullopt, nullptr, {}};
            return;
        }
        refusal = "Replays cannot be watched here";
    } catch (const ReplayError& e) {
        refusal = fmt::format("The link: {}", e.what());
    }
    engine::Log::Warning(refusal);
    if (ReplayPanel::instance) ReplayPanel::instance->Tell(refusal);
}

std::string Session::ExportProgress() const {
    const std::filesystem::path path = dataDir / progress::kFileName;
    const char* home = std::getenv("HOME");
    try {
        engine::WriteWholeFile(path,
                               progress::Export(runtime->GetSettings(), settings.classicKeyPrefix),
                               engine::OtherTargets::Refuse);
    } catch (const engine::FileWriteError& e) {
        // The log gets the full path, while the player gets a shorter sentence with the reason.
        engine::Log::Error(
            fmt::format("the progress cannot be written to {}: {}", path.string(), e.what()));
        return fmt::format("The progress could not be saved: {}", e.what());
    }
    return fmt::format("Progress saved as {}\nin {}", progress::kFileName,
                       ShownFolder(dataDir, home ? home : ""));
}

std::string Session::ImportProgress() {
    const std::filesystem::path path = dataDir / progress::kFileName;
    const char* home = std::getenv("HOME");
    std::error_code ec;
    // A missing file is no error here: the answer tells the player where to put it.
    if (!std::filesystem::exists(path, ec)) {
        return fmt::format("Put {} in\n{} to import it", progress::kFileName,
                           ShownFolder(dataDir, home ? home : ""));
    }
    try {
        // One byte more than kMostBytes may be read, so a text over the limit can be told from one
        // exactly at it.
        return ImportProgressText(engine::ReadWholeFile(path, progress::kMostBytes + 1),
                                  path.string());
    } catch (const engine::FileReadError& e) {
        return fmt::format("{} cannot be read: {}", progress::kFileName, e.what());
    }
}

// Both ways of importing end here, from the data dir and from a chosen file. A refusal comes back
// as text just as success does, so callers only have to show what they get.
std::string Session::ImportProgressText(const std::string& text, const std::string& from) {
    engine::Settings& store = runtime->GetSettings();
    try {
        // A day set on the daily manager goes before the UTC date, so the import uses the same day
        // as the daily challenge. Zero counts as not set.
        const int32_t today = DailyManager::instance && DailyManager::instance->today
                                  ? DailyManager::instance->today
                                  : DailyManager::TodayUtc();
        std::string said = progress::Import(store, text, today, settings.classicKeyPrefix);
        engine::Log::Info(fmt::format("progress imported from {}: {}", from, said));
        // The kept stores hold the live copies the screens and the next game read.
        if (ClassicManager::instance) {
            ClassicManager::instance->FirstTimePlay(std::string(ClassicManager::firstPlayKey));
        }
        if (HardModeManager::instance) {
            HardModeManager::instance->FirstTimePlay(std::string(HardModeManager::firstPlayKey));
        }
        if (LevelManager::instance) {
            LevelManager::instance->FirstTimePlay(std::string(LevelManager::firstPlayKey));
        }
        return said;
    } catch (const progress::TransferError& e) {
        engine::Log::Warning(fmt::format("the progress in {} is refused: {}", from, e.what()));
        return e.what();
    }
}

// Hands a waiting request out once and completes it with a snapshot of this session, which
// Reopening later turns into options. Without a request it returns nothing.
std::optional<WatchRequest> Session::TakeWatchRequest() {
    if (!watchRequest) return std::nullopt;
    WatchRequest request = std::move(*watchRequest);
    // An optional that was moved from still holds a value, so without the reset the next call
    // would hand out a hollow request.
    watchRequest.reset();
    request.random = engine::Random::Current();
    // The game is copied, because the request is meant to last beyond this session and its
    // recorder.
    if (recorder && recorder->Latest()) request.latest = *recorder->Latest();
    // Carrying the lock along keeps the data dir claimed until the player's session is opened
    // again.
    request.lock = instanceLock;
    // Not the repeat delay or the gestures: those are the player's hands, and the replay has
    // its own.
    const engine::Settings& store = runtime->GetSettings();
    for (const char* key : {options::kSoundKey, options::kMusicKey, options::kShadowKey,
                            options::kReducedMotionKey}) {
        // Only options that were stored are passed on; one the player never set is left out rather
        // than sent as a made-up value.
        if (store.HasKey(key)) request.viewOptions.emplace_back(key, store.GetInt(key));
    }
    return request;
}

// Works on its own copy of the options. The constructor looks at replaySeed before resumeRandom,
// so the options given here must not carry a replay's seed, or the run would not go on where it
// stopped.
SessionOptions Session::Reopening(SessionOptions options, const WatchRequest& request) {
    // Back where the player was: the main scene, never a level opened again from the start.
    options.scene = "main";
    options.startLevel = 0;
    options.resumeRandom = request.random;
    options.carriedGame = request.latest;
    options.heldLock = request.lock;
    return options;
}

// To be called once the reopened session has built its main scene, since without a replay panel
// nothing is restored.
void Session::ComeBack(const WatchRequest& request) {
    if (ReplayPanel::instance) ReplayPanel::instance->Restore(request.back);
}

// May run more than once, as the destructor calls it again: QuitDone keeps the recorder from being
// flushed a second time. The flush goes first because the recorder was made on the runtime.
void Session::Quit() {
    if (recorder && runtime && !runtime->QuitDone()) recorder->Flush();
    if (runtime) runtime->Quit();
}

Session::~Session() {
    Quit();
    // The runtime goes before the log is closed, so its teardown can still write there, and before
    // the members its scene points to, such as the sounds and the ad gate, are destroyed.
    runtime.reset();
    engine::Log::CloseFile();
}
