#include "app/runs/game_run.h"

#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "app/replay/replay_file.h"
#include "app/runs/quit_signals.h"
#include "app/runs/replay_run.h"
#include "app/runs/script.h"
#include "app/scene/session.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#ifdef STACKFALL_HAS_WINDOW
#include "app/runs/window_runner.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/screenshot.h"
#endif

namespace {

#ifdef STACKFALL_HAS_WINDOW
// The window of a game or of a replay, as the command line asks for it.
WindowRunOptions WindowOptionsOf(const GameRunRequest& request) {
    WindowRunOptions window;
    window.session = request.run.session;
    window.session.withSoundSamples = true;
    window.window.fullscreen = request.fullscreen;
    window.recordOut = request.run.recordOut;
    return window;
}
#endif

// `--replay FILE`: the recorded game instead of a new one, on a scratch folder of its own.
template <class Fail>
int RunReplay(const GameRunRequest& request, Fail fail) {
    if (!request.scriptPath.empty() || !request.run.recordOut.empty()) {
        return fail(2, "--replay plays a recorded game; it takes no --script or --record");
    }
    ReplayRunOptions replay;
    try {
        replay.replay = LoadReplayFile(request.replayPath);
    } catch (const ReplayError& e) {
        return fail(2, e.what());
    }
#ifdef STACKFALL_HAS_WINDOW
    if (!request.headless) {
        try {
            return RunWindowReplay(replay.replay, WindowOptionsOf(request));
        } catch (const SessionError& e) {
            return fail(2, e.what());
        } catch (const std::runtime_error& e) {
            return fail(1, e.what());
        }
    }
#endif
    replay.frameDt = request.run.frameDt;
    replay.stateOut = request.run.stateOut;
    replay.beforeQuit = request.run.beforeQuit;
    // Caught, not left to end the process, so the replay's scratch folder is removed.
    const quit_signals::Catch signals;
    try {
        return RunReplayHeadless(replay);
    } catch (const SessionError& e) {
        return fail(2, e.what());
    } catch (const std::runtime_error& e) {
        return fail(1, e.what());
    }
}

// A name with no extension (a device, a pipe) says no kind and is written as it is.
bool NamesAnotherKindThanPng(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !extension.empty() && extension != ".png";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (engine::ResolvedPath(a) == engine::ResolvedPath(b)) return true;
    // A hard link is the same file under another name.
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// An output naming a file of the run's data folder, or of the player's own, would write over
// the saved games while a game holds them; it is refused before anything is opened.
std::optional<std::string> OutputOverLiveFile(const GameRunRequest& request) {
    std::vector<std::filesystem::path> folders = {Session::DefaultDataDir()};
    if (!request.run.session.dataDir.empty()) folders.push_back(request.run.session.dataDir);
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--state-out", &request.run.stateOut},
        {"--screenshot", &request.screenshot},
        {"--record", &request.run.recordOut},
    };
    for (const auto& [option, path] : outputs) {
        if (path->empty()) continue;
        for (const std::filesystem::path& folder : folders) {
            const auto refusal = [&, option = option, path = path](const std::string& name) {
                return fmt::format("{} {} is the game's own {} in {}: write it elsewhere", option,
                                   *path, name, folder.string());
            };
            // A path that cannot be resolved fails when it is written; here it names nothing.
            try {
                for (const std::filesystem::path& file : Session::LiveFiles(folder)) {
                    if (SameFile(*path, file)) return refusal(file.filename().string());
                }
                const std::filesystem::path resolved = engine::ResolvedPath(*path);
                if (resolved.parent_path() == engine::ResolvedPath(folder / "x").parent_path() &&
                    Session::IsStoreFileName(resolved.filename())) {
                    return refusal(resolved.filename().string());
                }
            } catch (const std::exception&) {
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int RunGame(GameRunRequest request, const std::string& program) {
    auto fail = [&program](int code, const std::string& what) {
        // Each names files and quotes what they hold.
        fmt::print(stderr, "{}: {}\n", program, engine::PrintableText(what));
        return code;
    };
    if (const std::optional<std::string> refused = OutputOverLiveFile(request)) {
        return fail(2, *refused);
    }
    if (!request.headless) {
        // The window plays in real time until the player closes it, runs no script and
        // snapshots nothing at its end: these were dropped without a word.
        const std::pair<bool, const char*> headlessOnly[] = {
            {!request.scriptPath.empty(), "--script"},
            {request.run.seconds > 0, "--seconds"},
            {request.run.frameDt != HeadlessRunOptions{}.frameDt, "--frame-dt"},
            {!request.run.stateOut.empty(), "--state-out"},
        };
        for (const auto& [given, option] : headlessOnly) {
            if (given) {
                return fail(2, fmt::format("{} is for a --headless run: add --headless, or leave "
                                           "it out",
                                           option));
            }
        }
    }
    if (request.headless && request.fullscreen) {
        return fail(2, "--fullscreen opens the window full screen; a --headless run has none");
    }
    if (NamesAnotherKindThanPng(request.screenshot)) {
        // Only PNG is written: any other name would hold a PNG under a kind it is not.
        return fail(2, fmt::format("--screenshot writes a PNG picture: name it .png, not {}",
                                   request.screenshot));
    }
    if (request.screenshotWidth > 0 && request.screenshot.empty()) {
        return fail(2, "--screenshot-size is the size of the --screenshot picture: give both");
    }
    if (!request.replayPath.empty()) {
        if (!request.headless && !request.screenshot.empty()) {
            return fail(2, "--screenshot draws the end of a --headless run");
        }
#ifdef STACKFALL_HAS_WINDOW
        if (!request.screenshot.empty()) {
            request.run.beforeQuit = [screenshot = request.screenshot, w = request.screenshotWidth,
                                      h = request.screenshotHeight](engine::Runtime& runtime) {
                return platform::sdl::WriteScreenshot(runtime, screenshot, w, h);
            };
        }
#endif
        return RunReplay(request, fail);
    }
#ifdef STACKFALL_HAS_WINDOW
    if (!request.headless && !request.screenshot.empty()) {
        return fail(2, "--screenshot draws the end of a --headless run");
    }
    if (!request.headless) {
        try {
            return RunWindow(WindowOptionsOf(request));
        } catch (const AlreadyOpenError& e) {
            // Its window is up already; this one only says so.
            std::string message = e.what();
            message[0] = 'T';
            platform::sdl::TellPlayer(program, message + ".");
            return 0;
        } catch (const SessionError& e) {
            return fail(2, e.what());
        } catch (const std::runtime_error& e) {
            return fail(1, e.what());
        }
    }
    if (!request.screenshot.empty()) {
        request.run.beforeQuit = [screenshot = request.screenshot, w = request.screenshotWidth,
                                  h = request.screenshotHeight](engine::Runtime& runtime) {
            return platform::sdl::WriteScreenshot(runtime, screenshot, w, h);
        };
    }
#else
    if (!request.headless || !request.screenshot.empty()) {
        return fail(2, "this build has no window; use --headless");
    }
#endif
    try {
        if (!request.scriptPath.empty()) request.run.script = LoadScript(request.scriptPath);
    } catch (const ScriptError& e) {
        return fail(2, e.what());
    }
    try {
        return RunHeadless(request.run);
    } catch (const SessionError& e) {
        return fail(2, e.what());
    }
}

ScratchDataDir::ScratchDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "stackfall-play-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error(fmt::format("cannot make a scratch data folder in {}: {}",
                                             std::filesystem::temp_directory_path().string(),
                                             std::generic_category().message(errno)));
    }
    path = pattern;
}

ScratchDataDir::~ScratchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}
