/*
 * Brings a run of the game up and takes it down again. The constructor readies the data folder,
 * the log and the random generator, loads settings and levels, makes the sounds and SDKs, and then
 * opens the store and builds the scene on top of them. The scene borrows pointers to the session's
 * members, so the destructor removes the runtime first and closes the log last.
 */
#include "app/session.h"

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>

#include "ads/json_lines_analytics.h"
#include "ads/no_ad_sdk.h"
#include "ads/scripted_ad_sdk.h"
#include "app/scene_builder.h"
#include "engine/log.h"
#include "engine/random.h"
#include "levels/level_assets.h"

namespace {

// Follows Linux's link to the running program; an empty path when it cannot be read, and FindAsset
// then skips the folder beside the program.
std::filesystem::path ProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::unique_ptr<ads::AdSdk> MakeAdSdk(const std::string& kind) {
    if (kind == "none") return std::make_unique<ads::NoAdSdk>();
    if (kind == "scripted") return std::make_unique<ads::ScriptedAdSdk>();
    throw SessionError(fmt::format("unknown ad SDK '{}' (none or scripted)", kind));
}

}  // namespace

// The first match wins, so a folder given by the caller overrides the installed one, and that one
// the build and source trees. A program in /opt/game/bin looks in
// /opt/game/bin/../share/stackfall.
std::filesystem::path FindAsset(const std::string& name, const std::filesystem::path& assetDir) {
    std::vector<std::filesystem::path> candidates;
    if (!assetDir.empty()) candidates.push_back(assetDir / name);
    const auto exeDir = ProgramDir();
    if (!exeDir.empty()) candidates.push_back(exeDir / "../share/stackfall" / name);
    candidates.emplace_back(std::filesystem::path(STACKFALL_BUILD_ASSET_DIR) / name);
    candidates.emplace_back(std::filesystem::path(STACKFALL_SOURCE_ASSET_DIR) / name);
    for (const auto& c : candidates) {
        // An error in looking counts as not found, so the search goes on to the next folder.
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    throw SessionError(fmt::format("cannot find the game's {}", name));
}

std::filesystem::path Session::DefaultDataDir() {
    // The per-user data folder of the desktop, as the window's platform layer also reports it.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "stackfall";
    }
    // A variable that is set but empty counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local/share/stackfall";
    }
    return std::filesystem::current_path() / "stackfall-data";
}

Session::Session(const SessionOptions& options)
    : dataDir(options.dataDir.empty() ? DefaultDataDir() : options.dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir)) {
        throw SessionError(fmt::format("cannot use the data dir {}: {}", dataDir.string(),
                                       ec ? ec.message() : "not a directory"));
    }
    engine::Log::OpenFile((dataDir / "log.txt").string());
    engine::Random::Seed(options.seed);

    try {
        settings = SceneSettings::Load(FindAsset("scene.json", options.assetDir));
    } catch (const std::exception& e) {
        throw SessionError(e.what());
    }
    std::vector<LevelInfo> levels;
    if (options.levels) {
        levels = *options.levels;
    } else {
        try {
            levels = LoadLevelAssets(FindAsset("levels.json", options.assetDir));
        } catch (const SessionError&) {
            // Already worded for the player, so it passes without the prefix that other errors get
            // below.
            throw;
        } catch (const std::exception& e) {
            throw SessionError(fmt::format("the level data cannot be read: {}", e.what()));
        }
    }
    if (levels.empty()) throw SessionError("the level data holds no level");

    sounds = SoundBank::Make(options.withSoundSamples);
    adSdk = MakeAdSdk(options.ads);
    analytics = std::make_unique<ads::JsonLinesAnalytics>(dataDir / "analytics.jsonl");

    runtime = std::make_unique<engine::Runtime>();
    // Must be open before the scene is built, because the stores load as they are created.
    runtime->OpenSettings((dataDir / "settings.db").string());
    SceneServices services;
    services.adSdk = adSdk.get();
    services.analytics = analytics.get();
    services.sounds = &sounds;
    services.levels = std::move(levels);
    BuildMainScene(*runtime, settings, services);
    if (options.scene != "main") {
        throw SessionError(fmt::format("unknown scene '{}'", options.scene));
    }
}

void Session::Quit() {
    if (runtime) runtime->Quit();
}

Session::~Session() {
    // Also runs after an earlier call to Quit, so the runtime's Quit has to bear a second call.
    Quit();
    runtime.reset();
    engine::Log::CloseFile();
}
