// Replays: every recorded game plays back to its very last frame, across resumes and
// revivals; a replay is refused when it cannot be read or was made on other rules, and
// playing one leaves the player's store as it was.

#include "replay/replay.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "app/replay/replay_file.h"
#include "app/runs/headless_runner.h"
#include "app/runs/replay_run.h"
#include "app/runs/script.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "support/runtime_fixture.h"

namespace {

using testing_support::TempDir;

// A player with no plan: moves, turns, holds and fast falls at random moments, pauses now and
// then, and takes the video offered after a loss (closing any ad that shows).
std::vector<ScriptAction> RandomPlay(uint32_t seed, const std::string& mode, double seconds,
                                     bool startsMode = true) {
    std::mt19937 rng(seed);
    std::vector<ScriptAction> script;
    auto add = [&](double t, std::string action, std::string arg = "") {
        script.push_back({t, std::move(action), std::move(arg), 0});
    };
    double t = 0.5;
    if (startsMode) add(t, "mode", mode);
    bool held[3] = {false, false, false};
    const char* heldNames[3] = {"left", "right", "down"};
    while (t < seconds) {
        t += 0.05 + std::uniform_real_distribution<double>(0, 0.5)(rng);
        const int pick = std::uniform_int_distribution<int>(0, 19)(rng);
        if (pick < 9) {
            const int which = pick % 3;
            add(t, held[which] ? "release" : "press", heldNames[which]);
            held[which] = !held[which];
        } else if (pick < 14) {
            add(t, "rotate");
        } else if (pick < 16) {
            add(t, "hold");
        } else if (pick == 16) {
            add(t, "pause");
            add(t + 0.2, "ad-close");
            add(t + 0.9, "continue");
            t += 1.0;
        } else {
            // Whatever is on screen after a loss: take the video, or close what covers the game.
            add(t, "revival");
            add(t + 0.3, "ad-reward");
            add(t + 0.5, "ad-close");
            t += 0.6;
        }
    }
    return script;
}

engine::JsonValue ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::ParseJson(text.str());
}

// What a replay must reproduce of the last frame.
engine::JsonValue LastFrame(const engine::JsonValue& state) {
    engine::JsonValue frame;
    for (const char* field :
         {"mode", "score", "countLine", "board", "current", "pivot", "currentType", "currentColor",
          "nextType", "nextColor", "holdType", "holdColor", "timeScale"}) {
        frame[field] = state[field];
    }
    return frame;
}

class ReplayTest : public ::testing::Test {
protected:
    // One headless run on the data dir; returns its last-frame state and writes its replay.
    engine::JsonValue Run(const std::vector<ScriptAction>& script, double seconds, uint64_t seed,
                          const std::string& ads) {
        HeadlessRunOptions o;
        o.session.dataDir = dataDir.Path();
        o.session.seed = seed;
        o.session.ads = ads;
        o.script = script;
        o.seconds = seconds;
        o.stateOut = (dataDir.Path() / "run.json").string();
        o.recordOut = replayFile.string();
        EXPECT_EQ(RunHeadless(o), 0);
        return LastFrame(ReadJson(o.stateOut));
    }

    engine::JsonValue Replayed() {
        ReplayRunOptions o;
        o.replay = LoadReplayFile(replayFile);
        o.stateOut = (scratch.Path() / "replayed.json").string();
        EXPECT_EQ(RunReplayHeadless(o), 0);
        return LastFrame(ReadJson(o.stateOut));
    }

    TempDir dataDir;
    TempDir scratch;
    std::filesystem::path replayFile = scratch.Path() / "game.replay";
    engine::CapturingLog log;
};

TEST_F(ReplayTest, EveryRecordedGameEndsOnTheRecordedLastFrame) {
    int revived = 0;
    int cleared = 0;
    int holds = 0;
    for (uint32_t game = 0; game < 16; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const std::string mode = game % 2 ? "hard" : "classic";
        const engine::JsonValue last =
            Run(RandomPlay(game, mode, 150), 160, 1000 + game, game % 4 < 2 ? "simulated" : "none");
        EXPECT_EQ(Replayed(), last);

        const std::string text = ReplayToText(LoadReplayFile(replayFile));
        revived += text.find("answer earned") != std::string::npos;
        holds += text.find(" hold\n") != std::string::npos;
        cleared += last["countLine"].get<int>() > 0 || last["score"].get<int>() >= 100;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir.Path())) {
            std::filesystem::remove_all(entry.path());  // the next game on a new store
        }
    }
    // The table really plays what replays must survive.
    EXPECT_GT(revived, 0);
    EXPECT_GT(holds, 0);
    EXPECT_GT(cleared, 0);
}

TEST_F(ReplayTest, AResumedGameRecordsOnIntoTheSameReplay) {
    // Quit in the middle of a game, start again and play on: the replay holds both stretches.
    Run(ParseScript("0.5 mode classic\n2 press left\n2.4 release left\n3 rotate\n5 hold\n"
                    "6 press down\n9 release down\n"),
        20, 77, "none");
    const engine::JsonValue last = Run(RandomPlay(41, "classic", 30), 30, 78, "none");
    const Replay replay = LoadReplayFile(replayFile);
    ASSERT_EQ(replay.segments.size(), 2u);
    EXPECT_NE(replay.segments[0].random, replay.segments[1].random);
    EXPECT_EQ(Replayed(), last);
}

// The delay before a held sideways move repeats changes what a held key does: a game played
// with one, set before the game and changed in its pause menu, replays with the same.
TEST_F(ReplayTest, TheRepeatDelayOfTheGameIsTheReplaysToo) {
    const std::string held =
        "press left\n+0.5 release left\n+0.6 press down\n+1.4 release down\n+1.6 press right\n"
        "+2.1 release right\n+2.2 press down\n+3 release down\n";
    std::string script =
        "0.2 options\n0.3 option-delay-up\n0.4 option-delay-up\n"
        "0.5 option-delay-up\n0.6 options-done\n1 mode classic\n";
    auto at = [&](double from) {
        std::string out;
        std::istringstream lines(held);
        for (std::string line; std::getline(lines, line);) {
            const bool relative = line[0] == '+';
            const double t = from + (relative ? std::stod(line.substr(1)) : 0);
            out += fmt::format("{:.2f} {}\n", t, line.substr(relative ? line.find(' ') + 1 : 0));
        }
        return out;
    };
    script += at(2);
    script += "5.5 pause\n5.7 options\n5.8 option-delay-down\n5.9 options-done\n6 continue\n";
    script += at(6.5);
    const engine::JsonValue last = Run(ParseScript(script), 10, 9, "none");
    EXPECT_EQ(Replayed(), last);
}

// Double taps of the fast fall with the instant drop on: each drop is recorded as an input of
// its own and plays back to the same last frame, though the replay knows nothing of the option.
TEST_F(ReplayTest, InstantDropsPlayBackTheSame) {
    std::string script = "0.2 options\n0.3 option-drop\n0.4 options-done\n1 mode classic\n";
    for (int i = 0; i < 8; ++i) {
        const double t = 3 + 1.5 * i;
        script += fmt::format("{:.2f} {}\n", t - 0.5, i % 3 == 0 ? "rotate" : "hold");
        script +=
            fmt::format("{:.2f} press {}\n{:.2f} release {}\n", t - 0.4, i % 2 ? "left" : "right",
                        t - 0.2 - 0.05 * (i % 4), i % 2 ? "left" : "right");
        script += fmt::format("{:.2f} press down\n{:.2f} release down\n", t, t + 0.05);
        script += fmt::format("{:.2f} press down\n{:.2f} release down\n", t + 0.1, t + 0.15);
    }
    const engine::JsonValue last = Run(ParseScript(script), 16, 5, "none");
    const std::string text = ReplayToText(LoadReplayFile(replayFile));
    size_t drops = 0;
    for (size_t at = text.find(" drop\n"); at != std::string::npos;
         at = text.find(" drop\n", at + 1)) {
        ++drops;
    }
    EXPECT_EQ(drops, 8u);
    EXPECT_GE(last["score"].get<int>(), 8 * 8);
    EXPECT_EQ(Replayed(), last);
}

TEST_F(ReplayTest, ASavedGameThatCannotBeResumedIsRecordedAsTheFreshGameItBecame) {
    Run(ParseScript("0.5 mode classic\n2 press down\n4 release down\n"), 6, 77, "none");
    {
        engine::Settings store(dataDir.Path() / "settings.db");
        store.SetInt("NextColor", 99);  // Classic's saved game, damaged
        store.Commit();
    }
    const engine::JsonValue last = Run(RandomPlay(42, "classic", 20), 20, 78, "none");
    const Replay replay = LoadReplayFile(replayFile);
    ASSERT_EQ(replay.segments.size(), 1u);
    EXPECT_EQ(replay.segments[0].start.nextPiece, -1);
    EXPECT_EQ(Replayed(), last);
}

// Once a damaged in-play replay aborted every start of the mode, so its saved game could never
// be opened again.
TEST_F(ReplayTest, AnInPlayReplayThatCannotBeReadIsSetAsideAndTheGameGoesOn) {
    Run(ParseScript("0.5 mode classic\n2 press down\n4 release down\n"), 6, 77, "none");
    const std::string damaged =
        "stackfall-replay 1\nrules 1\nmode Classic\nscore 0\nin-play\nsegment 1 0\nstart\n";
    {
        engine::Settings store(dataDir.Path() / "settings.db");
        store.SetString("ReplayInPlayClassic", damaged);
        store.Commit();
    }
    const engine::JsonValue last = Run(RandomPlay(42, "classic", 20), 20, 78, "none");
    const Replay replay = LoadReplayFile(replayFile);
    ASSERT_EQ(replay.segments.size(), 1u);
    EXPECT_NE(replay.segments[0].start.nextPiece, -1);  // the saved game, resumed
    EXPECT_EQ(Replayed(), last);
    const engine::Settings store(dataDir.Path() / "settings.db");
    EXPECT_EQ(store.GetString("ReplaySetAsideClassic"), damaged);
    const auto logged = [&](const std::string& text) {
        return std::any_of(log.lines.begin(), log.lines.end(), [&](const engine::LogLine& l) {
            return l.text.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(
        logged("replay line 7: expected 'start {...}'); it is set aside as "
               "ReplaySetAsideClassic"));
    // And on screen, where the player sees it.
    EXPECT_TRUE(
        logged("notice: The replay of this game could not be read; it was kept as "
               "ReplaySetAsideClassic"));
}

TEST_F(ReplayTest, WatchingAReplayLeavesThePlayersStoreAsItWas) {
    Run(RandomPlay(5, "classic", 40), 40, 9, "none");
    auto bytes = [&] {
        std::ifstream in(dataDir.Path() / "settings.db", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string before = bytes();
    Replayed();
    EXPECT_EQ(bytes(), before);
}

TEST(ReplayTextTest, ReadsBackWhatItWrites) {
    Replay r;
    r.mode = GameMode::HardMode;
    r.score = 316;
    r.finished = true;
    ReplaySegment& s = r.segments.emplace_back();
    s.random = {123456789012345ull, 17};
    s.start.matrix.assign(11, std::vector<int32_t>(19, 0));
    s.start.matrix[3][0] = 5;
    s.start.matrix[4][17] = s.start.matrix[5][17] = 3;
    s.start.currentPiece = {Location(4, 17), Location(5, 17)};
    s.start.nextPiece = 12;
    s.start.nextColor = 3;
    s.events = {{0, ReplayEvent::Kind::Input, PlayInput::LeftPress, false},
                {14, ReplayEvent::Kind::Input, PlayInput::Revival, false},
                {20, ReplayEvent::Kind::RepeatDelay, PlayInput::Rotate, false, 150},
                {25, ReplayEvent::Kind::Input, PlayInput::Drop, false},
                {31, ReplayEvent::Kind::Answer, PlayInput::Rotate, true}};
    s.frames = 400;
    EXPECT_EQ(ParseReplay(ReplayToText(r)), r);
    r.mode = GameMode::Classic;
    r.daily = true;
    r.segments[0].start.nextPiece = -1;  // the day's game is never a resumed one
    EXPECT_EQ(ParseReplay(ReplayToText(r)), r);
}

// The recorder keeps no game its reader would refuse.
TEST(ReplayTextTest, TheRecordersLimitsAreTheReaders) {
    const auto replay = [](size_t segments, uint32_t frames, uint64_t draws, size_t events) {
        Replay r;
        r.segments.resize(segments);
        r.segments[0].frames = frames;
        r.segments[0].random.draws = draws;
        r.segments[0].events.resize(events);
        return r;
    };
    const struct {
        Replay replay;
        bool kept;
    } cases[] = {
        {replay(1, kReplayMaxFrames, kReplayMaxDraws, kReplayMaxEvents), true},
        {replay(kReplayMaxSegments, 0, 0, 0), true},
        {replay(kReplayMaxSegments + 1, 0, 0, 0), false},
        {replay(1, kReplayMaxFrames + 1, 0, 0), false},
        {replay(1, 0, kReplayMaxDraws + 1, 0), false},
        {replay(1, 0, 0, kReplayMaxEvents + 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithinReplayLimits(c.replay), c.kept);
        if (!c.kept) continue;
        // What is kept reads back.
        Replay r = c.replay;
        for (ReplaySegment& s : r.segments) {
            s.start.matrix.clear();
            s.start.nextPiece = -1;
        }
        EXPECT_NO_THROW(ParseReplay(ReplayToText(r)));
    }
}

std::string Repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

TEST(ReplayTextTest, RefusesWhatItCannotPlayWithTheLine) {
    const std::string head = "stackfall-replay 1\nrules 1\nmode Classic\nscore 0\nfinished\n";
    const std::string start =
        "segment 1 0\nstart {\"matrix\":[],\"current\":[],\"pivot\":[0,0],\"score\":0,"
        "\"best\":0,\"hold\":[-1,0],\"next\":[-1,0],\"countLine\":0}\n";
    // A resumed game on an empty board, with `fields` over the sound ones (the last of a name
    // wins).
    const auto resumed = [](const std::string& fields) {
        std::string columns;
        for (int x = 0; x < 11; ++x) {
            columns += std::string(x ? "," : "") + "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
        }
        return "segment 1 0\nstart {\"matrix\":[" + columns +
               "],\"current\":[],\"pivot\":[4,17],\"score\":0,\"best\":0,\"hold\":[-1,0],"
               "\"next\":[3,2],\"countLine\":0" +
               (fields.empty() ? "" : "," + fields) + "}\nend 9\n";
    };
    EXPECT_NO_THROW(ParseReplay(head + resumed("")));
    const std::string daily = "stackfall-replay 1\nrules 1\nmode Daily\nscore 0\nfinished\n";
    EXPECT_NO_THROW(ParseReplay(daily + start + "end 9\n"));
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"hello\n", "replay line 1: this is not a stackfall replay"},
        {"stackfall-replay 1\nrules 99\n",
         "replay line 2: this replay was recorded on rules version 99"},
        {"stackfall-replay 1\nrules 1\nmode Level\n", "replay line 3: expected 'mode Classic'"},
        {head + start + "5 jump\nend 9\n", "replay line 8: 'jump' is no input of the game"},
        // A shared file's ESC reached the watcher's terminal as a command.
        {head + start + "5 \x1b[2J\nend 9\n", "replay line 8: '\\x1b[2J' is no input of the game"},
        {head + start + "5 delay 5000\nend 9\n",
         "replay line 8: expected 'FRAME delay MS', MS from 0 to 1000"},
        {head + start + "5 rotate\n3 hold\nend 9\n",
         "replay line 9: inputs are out of frame order"},
        {head + start + "12 rotate\nend 9\n",
         "replay line 9: the stretch ends before its last input"},
        {head + "segment 1 0\nstart {\"matrix\":[]}\n",
         "replay line 7: the start of the game lacks"},
        {head + start + "5 rotate\n", "the replay ends before its last stretch does"},
        // Edited by hand: restoring the generator would take forever, or the game would start
        // afresh (or read a number cut to another) and play other pieces than were recorded.
        {head + "segment 1 18446744073709551615\n",
         "replay line 6: the stretch starts after 18446744073709551615 draws"},
        {head + resumed("\"next\":[3,99]"),
         "replay line 7: the start of the game is not one the game can play: its next colour "
         "is 99"},
        {head + resumed("\"matrix\":[[0]]"),
         "replay line 7: the start of the game is not one the game can play: its board has 1 "
         "columns"},
        {head + resumed("\"best\":-5"), "its score, best or rows (0, -5, 0)"},
        {head + resumed("\"score\":4294967296"),
         "replay line 7: the start of the game lacks a field or has one of the wrong kind"},
        {head + resumed("\"pivot\":[1e30,0]"), "lacks a field or has one"},
        {head + resumed("\"matrix\":3"), "lacks a field or has one"},
        {daily + resumed(""), "a daily challenge is one stretch from an empty board"},
        {daily + start + "end 9\n" + start + "end 9\n",
         "replay line 12: a daily challenge is one stretch from an empty board"},
        {head + "segment 1 0\nstart\n", "replay line 7: expected 'start {...}'"},
        {head + "segment 1 0\nstart   \n", "replay line 7: expected 'start {...}'"},
        {head + "segment 1 0\nstart [[[[\n", "replay line 7: the start of the game is not JSON"},
        {head + "segment 1 0\nstart " + std::string(100, '[') + std::string(100, ']') + "\n",
         "replay line 7: the start of the game is not JSON the game reads: JSON nested deeper "
         "than 64"},
        {head + "segment 1 0\nstart {\"matrix\":\"" + std::string(2u << 20, 'a') + "\"}\n",
         "replay line 7: the start of the game is not JSON the game reads: JSON text of"},
        {"stackfall-replay 1\nrules 1\nmode Classic\nscore -5\n",
         "replay line 4: expected 'score N', N from 0"},
        // Each would play for minutes or hours before it was found out.
        {head + start + "end 2000000000\n",
         "replay line 8: the stretches so far last 2000000000 frames, more than the 5184000"},
        {head + start + "end 4294967295\n", "replay line 8: the stretches so far last 4294967295"},
        {head + start + "end 5000000000\n", "replay line 8: expected 'end FRAMES'"},
        {head + start + "4294967295 rotate\nend 4294967295\n",
         "replay line 8: an input at frame 4294967295 of its stretch, past the 5184000"},
        {head + start + "end 5184000\n" + start + "end 1\n",
         "replay line 11: the stretches so far last 5184001 frames"},
        {head + "segment 1 134217728\n" + start.substr(start.find("start")) +
             "end 0\nsegment 1 1\n",
         "replay line 9: the stretches so far start after 134217729 draws"},
        {head + Repeated(start + "end 0\n", kReplayMaxSegments) + "segment 1 0\n",
         "replay line 120006: more than 40000 stretches"},
        {head + start + Repeated("1 rotate\n", 20000) + "end 9\n" + start +
             Repeated("1 rotate\n", 20000) + "2 hold\n",
         "replay line 40011: more than 40000 inputs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseReplay(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The first rules resumed a Classic game left at 10, 20 ... 100 rows a speed step slow. Their
// replays still play where that never happened, and only there.
TEST(ReplayTextTest, FirstRulesArePlayedWhereTheyPlayTheSameGame) {
    const auto replay = [](int rules, const char* mode, int next, int countLine) {
        std::string columns;
        for (int x = 0; x < 11; ++x) {
            columns += std::string(x ? "," : "") + "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
        }
        return fmt::format(
            "stackfall-replay 1\nrules {}\nmode {}\nscore 0\nin-play\nsegment 1 0\nstart "
            "{{\"matrix\":[{}],\"current\":[],\"pivot\":[4,17],\"score\":0,\"best\":0,"
            "\"hold\":[-1,0],\"next\":[{},2],\"countLine\":{}}}\nend 9\n",
            rules, mode, columns, next, countLine);
    };
    const struct {
        int rules;
        const char* mode;
        int next;  // -1: a fresh game, whose rows start at 0 whatever was saved
        int countLine;
        bool played;
    } cases[] = {
        {1, "Classic", 3, 20, false}, {1, "Classic", 3, 100, false}, {1, "Classic", 3, 25, true},
        {1, "Classic", 3, 110, true}, {1, "Classic", -1, 20, true},  {1, "HardMode", 3, 20, true},
        {2, "Classic", 3, 20, true},  {3, "Classic", 3, 25, false},
    };
    for (const auto& c : cases) {
        const std::string text = replay(c.rules, c.mode, c.next, c.countLine);
        SCOPED_TRACE(text);
        if (c.played) {
            EXPECT_NO_THROW(ParseReplay(text));
            continue;
        }
        try {
            ParseReplay(text);
            ADD_FAILURE() << "accepted";
        } catch (const ReplayError& e) {
            EXPECT_NE(
                std::string(e.what()).find(fmt::format("recorded on rules version {}", c.rules)),
                std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
