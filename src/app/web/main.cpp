// stackfall in a browser: the page owns the loop and calls one turn per animation frame.

#include <SDL.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "app/session.h"
#include "app/web/probe.h"
#include "app/window_runner.h"
#include "platform/web/browser.h"

namespace {

struct WebGame {
    explicit WebGame(const SessionOptions& options)
        : session(options), window(session.Runtime(), {}), loop(session.Runtime(), window) {}

    Session session;
    platform::sdl::SdlWindow window;
    FrameLoop loop;
    bool started = false;
};

WebGame* g_game = nullptr;

void Turn() {
    WebGame& game = *g_game;
    const double start = emscripten_get_now();
    if (platform::web::TakeReturnFromBackground()) {
        platform::web::SetAudioRunning(true);
        game.window.PauseAtNextEvents();
    }
    if (!game.started) {
        // The loop runs a frame once a step of time has passed since its first turn; the page
        // would stay blank for that step. It starts a step back, so the first turn draws.
        game.started = true;
        game.loop.Turn(start / 1000.0 - 1.01 * game.loop.Step());
    }
    const int frames = game.loop.Turn(start / 1000.0);
    platform::web::SyncSavesIfWritten();
    platform::web::ReportTurn(frames, emscripten_get_now() - start);
    if (game.session.Runtime().QuitRequested()) {
        // A page is not closed by its game; what quitting commits is saved, and the loop ends.
        emscripten_cancel_main_loop();
        game.session.Quit();
        platform::web::SyncSavesIfWritten();
    }
}

}  // namespace

int main() {
    SessionOptions options;
    options.dataDir = platform::web::kDataDir;
    options.assetDir = platform::web::kAssetDir;
    options.seed = platform::web::SeedFromPage();
    options.withSoundSamples = true;
    try {
        // Kept for the page's lifetime: main returns and the browser calls the turns.
        g_game = new WebGame(options);
    } catch (const std::exception& e) {
        fmt::print(stderr, "stackfall: {}\n", e.what());
        return 1;
    }
    g_game->session.Runtime().GetApp().platform = "web";
    g_game->session.Runtime().GetApp().setClipboard = platform::web::ShareText;
    g_game->session.Runtime().GetApp().shareFile = [](const std::string& name,
                                                      const std::string& contents) {
        switch (platform::web::ShareFile(name, contents)) {
            case platform::web::FileShare::Downloaded:
                return fmt::format("Replay downloaded as\n{}", name);
            case platform::web::FileShare::DownloadedAndShared:
                return fmt::format("Replay downloaded as\n{} and offered to share", name);
            case platform::web::FileShare::Failed:
                break;
        }
        return std::string("The replay could not be downloaded");
    };
    web_probe::Attach(&g_game->session.Runtime(), &g_game->window);
    emscripten_set_main_loop(Turn, 0, false);
    return 0;
}
