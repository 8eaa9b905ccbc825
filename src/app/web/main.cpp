// stackfall in a browser: the page owns the loop and calls one turn per animation frame.

#include <SDL.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/runs/window_runner.h"
#include "app/scene/session.h"
#include "app/web/observer.h"
#include "engine/store/instance_lock.h"
#include "platform/web/browser.h"

namespace {

// The game and its Watch swaps. A swap replaces the runtime and the window, and it happens
// inside a turn, so between two browser frames; the page never sees half of one.
struct WebGame {
    explicit WebGame(const WindowRunOptions& options) : game(options) {}

    WindowGame game;
    // The swap the page's services were last given to; none yet before the first.
    int followed = -1;
    bool started = false;
    bool over = false;
    // A replay link the page was opened with, until the game takes it.
    std::optional<std::string> link;
};

WebGame* g_web = nullptr;
// Constant-initialised: set before main, whatever order the static initialisers run in.
web_page::Observer g_observer = nullptr;

void Observe(engine::Runtime* runtime, platform::sdl::SdlWindow* window) {
    if (g_observer) g_observer(runtime, window);
}

// What the platform gives a runtime; a runtime rebuilt by a swap needs it again.
void Equip(engine::Runtime& runtime) {
    engine::App& app = runtime.GetApp();
    app.setClipboard = platform::web::ShareText;
    app.chooseFile = platform::web::ChooseFile;
    app.storageGeneration = platform::web::StorageGeneration;
    app.storageProblem = platform::web::StorageProblem;
    app.storageWord = platform::web::StorageWord;
    app.shareFile = [](const std::string& name, const std::string& contents) {
        switch (platform::web::ShareFile(name, contents)) {
            case platform::web::FileShare::Downloaded:
                return fmt::format("Downloaded as\n{}", name);
            case platform::web::FileShare::DownloadedAndShared:
                return fmt::format("Downloaded as\n{} and offered to share", name);
            case platform::web::FileShare::Failed:
                break;
        }
        return fmt::format("{} could not be downloaded", name);
    };
    app.shareLink = [](const std::string& text, const std::string& fragment) {
        const platform::web::LinkShare done = platform::web::ShareLink(text, fragment);
        if (done.copied && done.offered) return std::string("Link copied and offered to share");
        if (done.copied) return std::string("Link copied");
        if (done.offered) return std::string("Link offered to share");
        return std::string("The link could not be copied");
    };
}

// The page's read-outs and the platform's services follow the runtime on screen.
void Follow(WebGame& web) {
    WindowGame& game = web.game;
    if (game.Swaps() == web.followed) return;
    web.followed = game.Swaps();
    platform::web::GuardAudio();
    Equip(game.Runtime());
    Observe(&game.Runtime(), &game.Window());
}

// The page's safe-area insets, in the view's pixels, for the screens to keep clear of.
void KeepClearOfTheEdges(engine::Runtime& runtime) {
    const platform::web::SafeArea area = platform::web::PageSafeArea();
    engine::Screen& screen = runtime.GetApp().screen;
    const float k =
        area.canvasWidth > 0 ? static_cast<float>(screen.ViewWidth()) / area.canvasWidth : 0;
    screen.safe = {area.top * k, area.bottom * k, area.left * k, area.right * k};
}

// A page is not closed by its game; what quitting commits is saved, and the loop ends.
void Stop(WebGame& web) {
    web.over = true;
    emscripten_cancel_main_loop();
    Observe(nullptr, nullptr);
    web.game.Quit();
    platform::web::SyncSavesIfWritten();
}

void Turn() {
    WebGame& web = *g_web;
    if (web.over) return;
    WindowGame& game = web.game;
    const double start = emscripten_get_now();
    if (platform::web::TakeReturnFromBackground()) {
        platform::web::SetAudioRunning(true);
        game.Window().PauseAtNextEvents();
    }
    KeepClearOfTheEdges(game.Runtime());
    int frames = 0;
    if (!web.started) {
        // The loop runs a frame once a step of time has passed since its first turn; the page
        // would stay blank for that step. It starts a step back, so the first turn draws.
        web.started = true;
        frames += game.Turn(start / 1000.0 - 1.01 * game.Loop().Step());
        Follow(web);
    }
    frames += game.Turn(start / 1000.0);
    Follow(web);
    if (std::optional<std::string> chosen = platform::web::TakeChosenFile()) {
        const engine::App& app = game.Runtime().GetApp();
        if (app.fileChosen) app.fileChosen(*chosen);
    }
    // A link opened in a tab already playing waits for the home screen: it would take the
    // player away from a game or a level, and a replay's own scene takes none.
    if (!web.link) web.link = platform::web::TakeOpenedLink();
    if (web.link && !game.Watching() && game.Main().OnHomeScreen()) {
        game.Main().WatchLinkedReplay(*web.link);
        web.link.reset();
    }
    platform::web::SyncSavesIfWritten();
    platform::web::ReportTurn(frames, emscripten_get_now() - start);
    if (game.Over()) Stop(web);
}

}  // namespace

void web_page::SetObserver(Observer observer) {
    g_observer = observer;
}

// Another tab of the page takes the game over: this one commits what it has, as a closing app
// would, and falls silent; the page writes it back before it lets go of the store.
extern "C" EMSCRIPTEN_KEEPALIVE void stackfall_let_go() {
    if (!g_web || g_web->over) return;
    Stop(*g_web);
    platform::web::SetAudioRunning(false);
}

int main() {
    WindowRunOptions options;
    options.session.dataDir = platform::web::kDataDir;
    options.session.assetDir = platform::web::kAssetDir;
    options.session.seed = platform::web::SeedFromPage();
    options.session.withSoundSamples = true;
    options.session.soundSamplesLater = true;
    // Before the scene is built: a page is not closed by its game, so it offers no Quit.
    options.session.platform = "web";
    // Files cannot be locked in the browser: the page holds the store's Web Lock, where it has
    // one, before the game starts.
    options.session.heldLock = engine::InstanceLock::HeldByPlatform();
    if (platform::web::CanVibrate()) options.session.vibrate = platform::web::Vibrate;
    options.session.touchFirst = platform::web::TouchFirst();
    options.keepPlacement = false;
    // At a phone's pixel ratio painting every picture first would hold the first frame back.
    options.window.paintAhead = true;
    options.window.partialRedraw = platform::web::CanvasKeepsItsPicture();
    try {
        // Kept for the page's lifetime: main returns and the browser calls the turns.
        g_web = new WebGame(options);
    } catch (const std::exception& e) {
        fmt::print(stderr, "stackfall: {}\n", e.what());
        return 1;
    }
    Follow(*g_web);
    emscripten_set_main_loop(Turn, 0, false);
    return 0;
}
