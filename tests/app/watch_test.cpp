// Watch and Share from inside the game: the headless run swaps to the replay's own session and
// back to the screen the player left, with the store as it was; a shared replay is a file, or
// in a page a link that opens the page on it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "app/runs/script.h"
#include "app/runs/state_out.h"
#include "app/scene/scene_builder.h"
#include "app/scene/shared_file.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "replay/replay_link.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"
#include "support/session_fixture.h"
#include "support/stored_values.h"
#include "ui/control_names.h"
#include "ui/panels/replay_panel.h"

namespace {

using testing_support::TempDir;

// A game that fast-falls from the start: lost within seconds, over five seconds later.
constexpr const char* kLostGame = "0.5 mode classic\n0.6 press down\n";

engine::JsonValue ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::ParseJson(text.str());
}

class WatchTest : public ::testing::Test {
protected:
    // A headless run on `dir`, seed 3, no ads; returns its last state.
    engine::JsonValue Run(const TempDir& dir, const std::string& script, double seconds,
                          const std::function<void(engine::Runtime&)>& watched = {},
                          const std::function<bool(engine::Runtime&)>& atEnd = {},
                          bool record = true) {
        HeadlessRunOptions o;
        o.session.dataDir = dir.Path();
        o.session.seed = 3;
        o.session.ads = "none";
        o.script = ParseScript(script);
        o.seconds = seconds;
        o.stateOut = dir.File("end.json");
        if (record) o.recordOut = dir.File("record.replay");
        o.watched = watched;
        o.beforeQuit = atEnd;
        EXPECT_EQ(RunHeadless(o), 0);
        return ReadJson(o.stateOut);
    }

    TempDir plain;
    TempDir watching;
    engine::CapturingLog log;
};

TEST_F(WatchTest, WatchOnTheGameOverPanelPlaysThisGameAndComesBackToThePanel) {
    const engine::JsonValue over = Run(plain, kLostGame, 14);
    ASSERT_TRUE(over["visible"]["gameOverMenu"].get<bool>());

    engine::JsonValue replayed;
    const engine::JsonValue back =
        Run(watching, std::string(kLostGame) + "12 watch\n13 share-replay\n", 14,
            [&](engine::Runtime& rt) { replayed = GameStateSnapshot(rt); });

    // The replay ran to the game's own last frame...
    ASSERT_FALSE(replayed.is_null()) << "no replay was watched";
    for (const char* field : {"score", "board", "nextType", "holdType"}) {
        EXPECT_EQ(replayed[field], over[field]) << field;
    }
    // ...and the game came back to the same panel over the same board, its words as they were.
    EXPECT_TRUE(back["visible"]["gameOverMenu"].get<bool>());
    EXPECT_TRUE(back["visible"]["playField"].get<bool>());
    for (const char* field : {"mode", "score", "board", "nextType", "holdType"}) {
        EXPECT_EQ(back[field], over[field]) << field;
    }
    for (const char* text : {"score", "best", "speed"}) {
        EXPECT_EQ(back["texts"][text], over["texts"][text]) << text;
    }
    // Nothing was saved on the way: the store holds what the run without the Watch left.
    const auto kept = testing_support::StoredValues(plain.Path() / "settings.db");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(testing_support::StoredValues(watching.Path() / "settings.db"), kept);
    // Share, after coming back, still has this game: --record and the shared file agree.
    const std::filesystem::path shared = watching.Path() / "Replays" / "classic-88.replay";
    ASSERT_TRUE(std::filesystem::exists(shared));
    EXPECT_EQ(LoadReplayFile(shared), LoadReplayFile(watching.File("record.replay")));
}

TEST_F(WatchTest, PlayAgainAfterAWatchStartsAFreshRecordedGame) {
    const engine::JsonValue after = Run(watching,
                                        std::string(kLostGame) +
                                            "12 watch\n13 restart\n"
                                            "13.2 rotate\n",
                                        15);
    EXPECT_FALSE(after["visible"]["gameOverMenu"].get<bool>());
    EXPECT_EQ(after["timeScale"].get<double>(), 1.0);
    const Replay recorded = LoadReplayFile(watching.File("record.replay"));
    EXPECT_FALSE(recorded.finished);
    ASSERT_EQ(recorded.segments.size(), 1u);
    EXPECT_FALSE(recorded.segments[0].events.empty());
}

TEST_F(WatchTest, TheHomeScreensReplaysOfferOnlyTheGamesKept) {
    Run(watching, std::string(kLostGame) + "12 home\n", 13);
    bool panelOpen = false;
    bool hardOffered = true;
    bool classicOffered = false;
    Run(
        watching, "0.5 replays\n1 watch-hard\n1.5 watch-classic\n", 3, {},
        [&](engine::Runtime& rt) {
            const engine::SceneObject* panel = rt.Find("ReplaysMenu");
            panelOpen = panel && panel->ActiveInHierarchy();
            const engine::SceneObject* hard = rt.Find(controls::kWatchHard);
            const engine::SceneObject* classic = rt.Find(controls::kWatchClassic);
            hardOffered = !hard || hard->ActiveInHierarchy();
            classicOffered = classic && classic->ActiveInHierarchy();
            return true;
        },
        false);
    // No Hard Mode game: its Watch is not there to press. The Classic one plays, and the
    // Replays panel is open again afterwards.
    EXPECT_TRUE(log.Contains("control 'watch-hard' is not on screen; nothing happens"));
    EXPECT_EQ(log.Count("watched a replay of Classic to its end, 88 points"), 1);
    EXPECT_TRUE(panelOpen);
    EXPECT_FALSE(hardOffered);
    EXPECT_TRUE(classicOffered);
}

class LinkedReplayTest : public testing_support::SessionTest {};

TEST_F(LinkedReplayTest, APagesSharedLinkOpensItsGameAndOneOfOtherRulesIsRefused) {
    SessionOptions options;
    options.ads = "none";
    options.canWatch = true;
    Launch(options);
    std::string shared;
    Rt().GetApp().shareLink = [&](const std::string& text, const std::string& fragment) {
        EXPECT_EQ(text, "");
        shared = fragment;
        return std::string("Link copied");
    };
    Act("mode classic");
    Press("down");
    Seconds(14);
    Click(controls::kShareReplay);
    ASSERT_NE(ReplayPanel::instance, nullptr);
    EXPECT_EQ(ReplayPanel::instance->overNotice->GetText(), "Link copied");
    ASSERT_TRUE(IsReplayLinkFragment(shared));

    // The link opens a Watch of the very game, back to the home screen afterwards.
    session->WatchLinkedReplay(shared);
    std::optional<WatchRequest> request = session->TakeWatchRequest();
    ASSERT_TRUE(request);
    ASSERT_NE(session->Recorder()->Finished(), nullptr);
    EXPECT_EQ(request->replay, *session->Recorder()->Finished());
    EXPECT_EQ(request->back.where, ReturnScreen::Where::Home);

    // A link made by a game of other rules says what its file would, on the Replays panel.
    session->WatchLinkedReplay("replay=AQMAAAAA");
    EXPECT_FALSE(session->TakeWatchRequest());
    EXPECT_TRUE(ReplayPanel::instance->panel->ActiveInHierarchy());
    const std::string said = ReplayPanel::instance->notice->GetText();
    EXPECT_NE(said.find("replay line 2: this replay was recorded on rules version 3"),
              std::string::npos)
        << said;
    EXPECT_TRUE(log.Contains(said));
}

// Pixel for pixel, what shows of the screen came back: the panel over the board's edge, the
// numbers across the top, the Hard Mode screen's own parts.
TEST(WatchPictureTest, AHardModeGameOverLooksTheSameAfterAWatch) {
    const std::string game = STACKFALL_BINARY_DIR "/src/app/stackfall";
    TempDir dir;
    auto picture = [&](const std::string& name, const std::string& script) {
        std::ofstream(dir.File(name + ".txt")) << script;
        const testing_support::ProgramRun run = testing_support::RunProgram(
            game,
            {"--headless", "--data-dir", dir.File(name), "--seed", "5", "--ads", "none", "--script",
             dir.File(name + ".txt"), "--seconds", "14", "--screenshot", dir.File(name + ".png")},
            dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::ifstream in(dir.File(name + ".png"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string lost = "0.5 mode hard\n0.6 press down\n";
    const std::string plain = picture("plain", lost);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(plain == picture("watched", lost + "13 watch\n"))
        << "the game-over screen differs after the Watch";
}

// The notice names the folder on a line the panel can show at its size: a full path on one line
// was set so small that nobody could read it.
TEST(SharedReplayFileTest, TheFolderIsShownFromHomeOnALineThatFits) {
    struct Case {
        const char* folder;
        const char* home;
        const char* shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/home/ann/.local/share/stackfall/Replays", "/home/ann",
              "~/.local/share/stackfall/Replays"},
             {"/home/ann/.local/share/stackfall/Replays", "/home/ann/",
              "~/.local/share/stackfall/Replays"},
             // Only a whole folder name is home.
             {"/home/annabel/Replays", "/home/ann", "/home/annabel/Replays"},
             {"/home/ann/Replays", "", "/home/ann/Replays"},
             {"/srv/players/a-rather-long-folder-name/for-the-player/stackfall/Replays", "/root",
              ".../for-the-player/stackfall/Replays"},
             {"/srv/a-single-folder-name-far-too-long-for-any-line-at-all", "",
              ".../a-single-folder-name-far-too-long-for-any-line-at-all"},
         }) {
        EXPECT_EQ(ShownFolder(c.folder, c.home), c.shown) << c.folder;
    }
    std::string deep;
    for (int i = 0; i < 12; ++i) deep += "/folder-" + std::to_string(i);
    const std::string shown = ShownFolder(deep, "");
    EXPECT_LE(shown.size(), kNoticeLineChars);
    EXPECT_TRUE(shown.starts_with(".../"));
    EXPECT_TRUE(deep.ends_with(shown.substr(3))) << shown;
}

TEST(SharedReplayFileTest, KeepsEachFileUnderANameOfItsOwnOrSaysItCannot) {
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / "Replays";
    const char* home = std::getenv("HOME");
    const std::string shown = ShownFolder(folder, home ? home : "");
    EXPECT_EQ(KeepSharedFile(folder, "classic-5.replay", "one"),
              "Replay saved as classic-5.replay\nin " + shown);
    EXPECT_EQ(KeepSharedFile(folder, "classic-5.replay", "two"),
              "Replay saved as classic-5-2.replay\nin " + shown);
    std::ifstream first(folder / "classic-5.replay");
    std::string text;
    std::getline(first, text);
    EXPECT_EQ(text, "one");

    // A file where the folder should be: nothing is written, and the player is told.
    std::ofstream(dir.File("blocked")) << "x";
    engine::CapturingLog log;
    EXPECT_EQ(KeepSharedFile(dir.Path() / "blocked", "daily-1.replay", "three"),
              "The replay could not be saved in\n" +
                  ShownFolder(dir.Path() / "blocked", home ? home : ""));
    EXPECT_TRUE(
        log.Contains("the replay daily-1.replay cannot be written in " + dir.File("blocked")));

    Replay r;
    r.score = 1200;
    EXPECT_EQ(ReplayFileName(r), "classic-1200.replay");
    r.mode = GameMode::HardMode;
    EXPECT_EQ(ReplayFileName(r), "hard-mode-1200.replay");
    r.mode = GameMode::Classic;
    r.daily = true;
    EXPECT_EQ(ReplayFileName(r), "daily-1200.replay");
}

}  // namespace
