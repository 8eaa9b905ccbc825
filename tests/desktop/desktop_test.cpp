// The game's window on a real X server with a real window manager (Xvfb and jwm), driven from
// outside by xdotool as a player's desktop drives it: full screen, signals, remembered place.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/runtime_fixture.h"
#include "support/stored_values.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ProgramRun;
using testing_support::StoredValues;

const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";
const std::string kTool = STACKFALL_BINARY_DIR "/tools/stackfall-levels";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The X server's core fonts, which SDL's own message box draws with: only the server's
// built-in two, which the box cannot use, or a scalable face it can.
enum class CoreFonts { BuiltIn, Scalable };

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/jwm", "/usr/bin/xdotool", "/usr/bin/xprop"}) {
            ASSERT_TRUE(fs::exists(tool)) << tool << " is missing: run scripts/setup";
        }
        // The font path is given, so that no font package on the machine changes what is
        // shown. The server picks a free display and writes its number.
        server = std::make_unique<ChildProcess>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{
                "-displayfd", "1", "-nolisten", "tcp", "-fp", FontPath(), "-screen", "0",
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"},
            dir.Path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (display.empty() && std::chrono::steady_clock::now() < deadline) {
            const std::string out = ReadFile(server->OutPath());
            if (out.find('\n') != std::string::npos) display = ":" + out.substr(0, out.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << server->Err();
        windowManager = std::make_unique<ChildProcess>("/usr/bin/jwm", std::vector<std::string>{},
                                                       dir.Path(), Env());
        // The manager is up once it has claimed the root window's substructure.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    std::string FontPath() const {
        if (coreFonts == CoreFonts::BuiltIn) return "built-ins";
        // The game's own face, listed as a core font the server scales to any size.
        const fs::path fonts = dir.Path() / "fonts";
        fs::create_directories(fonts);
        fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           fonts / "DejaVuSans.ttf");
        std::ofstream(fonts / "fonts.dir")
            << "1\nDejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n";
        return fonts.string() + ",built-ins";
    }

    // On X the renderer may load the GL stack, whose drivers leak at exit under LeakSanitizer;
    // the game's own leaks are the other suites' business.
    std::vector<std::string> Env() const {
        return {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "ASAN_OPTIONS=detect_leaks=0"};
    }

    std::unique_ptr<ChildProcess> StartGame(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--data-dir", dir.File("data"), "--ads", "none"});
        return std::make_unique<ChildProcess>(kGame, args, dir.Path(), Env());
    }

    ProgramRun Xdotool(const std::vector<std::string>& args) {
        return testing_support::RunProgram("/usr/bin/xdotool", args, dir.Path(), Env(), 30);
    }

    // The game's window, once it is mapped; activated so that it has the keyboard.
    std::string Window() {
        const ProgramRun run =
            Xdotool({"search", "--sync", "--onlyvisible", "--name", "^stackfall$"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string id = run.out.substr(0, run.out.find('\n'));
        Xdotool({"windowactivate", "--sync", id});
        return id;
    }

    ProgramRun Xprop(const std::vector<std::string>& args) {
        return testing_support::RunProgram("/usr/bin/xprop", args, dir.Path(), Env(), 30);
    }

    // Every window the manager holds that is titled as the game is: its own, and a message box
    // it shows. SDL's own box gives its title in UTF-8 alone, which `xdotool search --name`
    // does not read, so each title is read as _NET_WM_NAME. Ids as xdotool gives them.
    std::vector<std::string> TitledWindows() {
        // _NET_CLIENT_LIST(WINDOW): window id # 0x400002, 0x800002
        const std::string list = Xprop({"-root", "_NET_CLIENT_LIST"}).out;
        std::vector<std::string> ids;
        const std::size_t hash = list.find('#');
        if (hash == std::string::npos) return ids;
        std::istringstream words(list.substr(hash + 1));
        for (std::string word; std::getline(words, word, ',');) {
            // An empty list has no number after the mark.
            if (word.find("0x") == std::string::npos) continue;
            const std::string id = std::to_string(std::stoul(word, nullptr, 16));
            if (Xprop({"-id", id, "_NET_WM_NAME"}).out.find("= \"stackfall\"") !=
                std::string::npos) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    Rect Geometry(const std::string& window) {
        const ProgramRun run = Xdotool({"getwindowgeometry", "--shell", window});
        std::map<std::string, int> values;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        }
        return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }

    // Waits until the window's geometry passes `test` (window managers take their time).
    Rect WaitForGeometry(const std::string& window, const std::function<bool(const Rect&)>& test) {
        Rect rect;
        for (int i = 0; i < 100; ++i) {
            rect = Geometry(window);
            if (test(rect)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return rect;
    }

    // A click on the game's logical 540 x 960 canvas, letterboxed into the window.
    void ClickCanvas(const std::string& window, float x, float y) {
        const Rect r = Geometry(window);
        const float w = static_cast<float>(r.w);
        const float h = static_cast<float>(r.h);
        const float scale = std::min(w / 540.0f, h / 960.0f);
        const int wx = static_cast<int>((w - 540 * scale) / 2 + x * scale);
        const int wy = static_cast<int>((h - 960 * scale) / 2 + y * scale);
        Xdotool({"mousemove", "--window", window, std::to_string(wx), std::to_string(wy)});
        Xdotool({"click", "1"});
    }

    // The home screen's Classic button; the started game saves its piece as it falls. Waits
    // for that rather than for a fixed time, which a loaded machine overruns; a click that
    // came before the home screen was up is given once more.
    bool StartClassic(const std::string& window) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ClickCanvas(window, 270, 312);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                if (ClassicGameSaved()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }
    bool ClassicGameSaved() {
        const auto stored = StoredValues(dir.File("data/settings.db"));
        const auto piece = stored.find("CurrentPieceX");
        return piece != stored.end() && piece->second != R"({"Items":[]})";
    }

    CoreFonts coreFonts = CoreFonts::BuiltIn;
    testing_support::TempDir dir;
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> windowManager;
    std::string display;
};

const auto kFullScreen = [](const Rect& r) { return r == Rect{0, 0, kScreenWidth, kScreenHeight}; };

TEST_F(DesktopTest, FullscreenFlagFillsTheScreenAndTakesClicks) {
    auto game = StartGame({"--fullscreen"});
    const std::string window = Window();
    const Rect rect = WaitForGeometry(window, kFullScreen);
    EXPECT_TRUE(kFullScreen(rect)) << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
    EXPECT_TRUE(StartClassic(window)) << "the click on Classic did not reach the game";
    game->Signal(SIGTERM);
    const ProgramRun run = game->Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ClassicGameSaved());
}

TEST_F(DesktopTest, F11GoesFullScreenAndBack) {
    auto game = StartGame();
    const std::string window = Window();
    const Rect before = WaitForGeometry(window, [](const Rect& r) { return r.w > 0; });
    ASSERT_FALSE(kFullScreen(before));
    Xdotool({"key", "--window", window, "F11"});
    const Rect full = WaitForGeometry(window, kFullScreen);
    EXPECT_TRUE(kFullScreen(full)) << full.w << "x" << full.h;
    Xdotool({"key", "--window", window, "F11"});
    const Rect back =
        WaitForGeometry(window, [&](const Rect& r) { return r.w == before.w && r.h == before.h; });
    EXPECT_EQ(back.w, before.w);
    EXPECT_EQ(back.h, before.h);
    game->Signal(SIGTERM);
    EXPECT_EQ(game->Wait().exitCode, 0);
}

TEST_F(DesktopTest, PlaceAndSizeAreRememberedBetweenRuns) {
    auto game = StartGame();
    std::string window = Window();
    Xdotool({"windowsize", window, "400", "700"});
    Xdotool({"windowmove", window, "100", "50"});
    const Rect moved = WaitForGeometry(window, [](const Rect& r) { return r.w == 400; });
    ASSERT_EQ(moved.h, 700);
    game->Signal(SIGTERM);
    ASSERT_EQ(game->Wait().exitCode, 0);

    // Twice: a window that creeps by its frame at every start is not remembered.
    for (int run = 0; run < 2; ++run) {
        game = StartGame();
        window = Window();
        const Rect again = WaitForGeometry(window, [&](const Rect& r) { return r == moved; });
        EXPECT_EQ(again, moved) << "run " << run << ": " << again.x << "," << again.y << " "
                                << again.w << "x" << again.h;
        game->Signal(SIGTERM);
        ASSERT_EQ(game->Wait().exitCode, 0);
    }
    const auto stored = StoredValues(dir.File("data/settings.db"));
    EXPECT_EQ(stored.at("WindowWidth"), "400");
    EXPECT_EQ(stored.at("WindowHeight"), "700");
}

class SecondStartTest : public DesktopTest, public ::testing::WithParamInterface<CoreFonts> {
protected:
    void SetUp() override {
        coreFonts = GetParam();
        DesktopTest::SetUp();
    }
};

// A second start on the same folder, as a double click on the icon gives: it says the game is
// open in a message box and opens no game window; the first plays on, its folder untouched by
// the second. The box is SDL's own where the server has fonts for it, else the game's.
TEST_P(SecondStartTest, OnTheFolderSaysTheGameIsOpenAndShowsNothingElse) {
    auto first = StartGame();
    const std::string window = Window();
    ASSERT_TRUE(StartClassic(window));
    const std::string log = ReadFile(dir.File("data/log.txt"));

    auto second = StartGame();
    std::vector<std::string> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = TitledWindows();
    }
    ASSERT_EQ(shown.size(), 2u) << "no message box: " << second->Err();
    const std::string box = shown[0] == window ? shown[1] : shown[0];
    const Rect boxRect = Geometry(box);
    const Rect gameRect = Geometry(window);
    EXPECT_LT(boxRect.w * boxRect.h, gameRect.w * gameRect.h / 4)
        << "the second start's window is a game window, " << boxRect.w << "x" << boxRect.h;
    EXPECT_NE(second->Err().find("stackfall: The game is already open with the data dir " +
                                 dir.File("data") + "."),
              std::string::npos)
        << second->Err();
    // Which box it was: the game's window names its process, SDL's box does not.
    const std::string boxPid = Xprop({"-id", box, "_NET_WM_PID"}).out;
    if (GetParam() == CoreFonts::Scalable) {
        EXPECT_NE(boxPid.find("not found"), std::string::npos) << "not SDL's own box: " << boxPid;
    } else {
        EXPECT_NE(boxPid.find("= " + std::to_string(second->Pid())), std::string::npos)
            << "not the game's own box: " << boxPid;
    }

    // The player reads it and presses Return; the second start ends, having shown nothing else.
    Xdotool({"windowactivate", "--sync", box});
    Xdotool({"key", "Return"});
    const ProgramRun run = second->Wait(20);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TitledWindows(), std::vector<std::string>{window});
    EXPECT_EQ(ReadFile(dir.File("data/log.txt")).substr(0, log.size()), log);
    EXPECT_EQ(ReadFile(dir.File("data/log.txt")).find("already open"), std::string::npos);

    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait().exitCode, 0);
    EXPECT_TRUE(ClassicGameSaved());
}

INSTANTIATE_TEST_SUITE_P(CoreFonts, SecondStartTest,
                         ::testing::Values(CoreFonts::BuiltIn, CoreFonts::Scalable),
                         [](const ::testing::TestParamInfo<CoreFonts>& fonts) {
                             return fonts.param == CoreFonts::Scalable ? "WithCoreFonts"
                                                                       : "WithoutCoreFonts";
                         });

// The authoring guide's promise: its level file, copied as it stands, is clean and opens in the
// window with one command, on a scratch folder that is gone afterwards.
TEST_F(DesktopTest, TheGuidesLevelPlaysInTheWindowWithOneCommand) {
    const std::string guide = ReadFile(STACKFALL_SOURCE_DIR "/docs/writing-levels.md");
    const std::size_t start = guide.find("```\n{\n");
    ASSERT_NE(start, std::string::npos) << "the guide has no level file";
    const std::size_t end = guide.find("```", start + 4);
    std::string level;
    for (const char c : guide.substr(start + 4, end - start - 4)) {
        if (c == '\n') level += '\r';  // saved with the CR LF line ends the guide asks for
        level += c;
    }
    const std::string file = dir.File("48-my-first-level.txt");
    std::ofstream(file, std::ios::binary) << level;
    const ProgramRun checked = testing_support::RunProgram(kTool, {"check", file}, dir.Path());
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;

    const fs::path temp = dir.Path() / "tmp";
    fs::create_directories(temp);
    std::vector<std::string> env = Env();
    env.push_back("TMPDIR=" + temp.string());
    ChildProcess play(kTool, {"play", file}, dir.Path(), env);
    Window();
    EXPECT_FALSE(fs::is_empty(temp)) << "no scratch data folder";
    play.Signal(SIGTERM);
    const ProgramRun run = play.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("level 1 opened"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(temp)) << "the scratch data folder was left behind";
}

// Watch from the home screen's Replays panel, by mouse and keyboard as a player would: the
// game's window gives way to the replay's, Esc leaves it, and the game's window is back on the
// player's folder with the store as it was.
TEST_F(DesktopTest, WatchSwapsToTheReplaysWindowAndEscComesBack) {
    const std::string script = dir.File("lost.txt");
    std::ofstream(script) << "0.5 mode classic\n0.6 press down\n12 home\n";
    const ProgramRun played =
        testing_support::RunProgram(kGame,
                                    {"--headless", "--data-dir", dir.File("data"), "--ads", "none",
                                     "--seed", "3", "--script", script},
                                    dir.Path());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    auto stored = StoredValues(dir.File("data/settings.db"));
    ASSERT_FALSE(stored["ReplayBestClassic"].empty());

    // A window of the game other than `old`, once one is up.
    auto nextWindow = [&](const std::string& old) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& id : TitledWindows()) {
                if (id != old) return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    };
    auto game = StartGame();
    const std::string home = Window();
    std::string replay;
    // A click that came before the home screen was up is given once more.
    for (int attempt = 0; attempt < 2 && replay.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ClickCanvas(home, 84, 44);  // Replays
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ClickCanvas(home, 310, 350);  // the Classic row's Watch
        replay = nextWindow(home);
    }
    ASSERT_FALSE(replay.empty()) << "no replay window: " << game->Err();
    // The player's folder stays the game's while the replay plays: another start is refused.
    const ProgramRun other = testing_support::RunProgram(
        kGame, {"--headless", "--data-dir", dir.File("data"), "--seconds", "1"}, dir.Path());
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_NE(other.err.find("already open"), std::string::npos) << other.err;
    Xdotool({"windowactivate", "--sync", replay});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool({"key", "--window", replay, "Escape"});
    const std::string back = nextWindow(replay);
    ASSERT_FALSE(back.empty()) << "the game did not come back: " << game->Err();

    game->Signal(SIGTERM);
    const ProgramRun run = game->Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The game's log has its two sessions, before and after the replay; the replay's own went
    // with its scratch folder.
    const std::string log = ReadFile(dir.File("data/log.txt"));
    size_t sessions = 0;
    for (size_t at = log.find("random seed"); at != std::string::npos;
         at = log.find("random seed", at + 1)) {
        ++sessions;
    }
    EXPECT_EQ(sessions, 3u) << log;  // the headless run's, and the window's two
    auto after = StoredValues(dir.File("data/settings.db"));
    for (const char* key : {"WindowX", "WindowY", "WindowWidth", "WindowHeight"}) {
        after.erase(key);
        stored.erase(key);
    }
    EXPECT_EQ(after, stored);
}

// `--record` in the window: the game played there is written out once the window closes, and
// the file plays back.
TEST_F(DesktopTest, RecordWritesTheWindowsGameWhenItCloses) {
    const std::string file = dir.File("window.replay");
    auto game = StartGame({"--seed", "4", "--record", file});
    ASSERT_TRUE(StartClassic(Window()));
    game->Signal(SIGTERM);
    const ProgramRun run = game->Wait();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.rfind("stackfall-replay 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nmode Classic\n"), std::string::npos) << text;
    const ProgramRun played = testing_support::RunProgram(
        kGame, {"--headless", "--replay", file, "--state-out", dir.File("end.json")}, dir.Path());
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(ReadFile(dir.File("end.json")).find("\"mode\": \"Classic\""), std::string::npos);
}

class WindowSignalTest : public DesktopTest, public ::testing::WithParamInterface<int> {};

// A signal in the middle of a game, as a logout or a terminal's Ctrl-C sends it: the window
// quits as when it is closed, the game kept and the WAL folded in.
TEST_P(WindowSignalTest, EndsTheGameAsClosingTheWindowDoes) {
    auto game = StartGame();
    ASSERT_TRUE(StartClassic(Window()));
    game->Signal(GetParam());
    const ProgramRun run = game->Wait();
    EXPECT_EQ(run.signal, 0) << "killed by the signal";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadFile(dir.File("data/log.txt")).find("quitting on SIG"), std::string::npos);
    EXPECT_TRUE(ClassicGameSaved());
    const fs::path wal = dir.File("data/settings.db-wal");
    EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "the WAL was not folded in";
}

std::string SignalName(const testing::TestParamInfo<int>& param) {
    return param.param == SIGTERM ? "SIGTERM" : param.param == SIGINT ? "SIGINT" : "SIGHUP";
}

INSTANTIATE_TEST_SUITE_P(EachSignal, WindowSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         SignalName);

}  // namespace
