// Replays in links: a link reads back to the very text of its replay in a fraction of its
// length, one of other rules is refused as its file would be, and a link cut short or altered
// is refused with a reason, never read as another game.

#include "replay/replay_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Replay TwoStretches() {
    Replay r;
    r.mode = GameMode::HardMode;
    r.score = 316;
    r.finished = true;
    for (uint64_t i = 0; i < 2; ++i) {
        ReplaySegment& s = r.segments.emplace_back();
        s.random = {uint64_t{123456789012345} + i, 17 * i};
        s.start.matrix.assign(11, std::vector<int32_t>(19, 0));
        s.start.matrix[3][0] = 5;
        s.start.matrix[4][17] = s.start.matrix[5][17] = 3;
        s.start.currentPiece = {Location(4, 17), Location(5, 17)};
        s.start.nextPiece = 12;
        s.start.nextColor = 3;
        s.events = {{0, ReplayEvent::Kind::Input, PlayInput::LeftPress, false},
                    {14, ReplayEvent::Kind::Input, PlayInput::Revival, false},
                    {20, ReplayEvent::Kind::RepeatDelay, PlayInput::Rotate, false, 150},
                    {31, ReplayEvent::Kind::Answer, PlayInput::Rotate, true},
                    {31, ReplayEvent::Kind::Answer, PlayInput::Rotate, false},
                    {2000000, ReplayEvent::Kind::Input, PlayInput::GiveUp, false}};
        s.frames = 2000100;
    }
    return r;
}

// A busy game: ten inputs a second for ten minutes.
Replay LongGame() {
    Replay r;
    r.score = 12000;
    r.finished = true;
    ReplaySegment& s = r.segments.emplace_back();
    s.random = {20270103, 0};
    s.start.matrix.assign(11, std::vector<int32_t>(19, 0));
    s.start.nextPiece = -1;
    for (uint32_t f = 0; f < 36000; f += 6) {
        s.events.push_back({f, ReplayEvent::Kind::Input, static_cast<PlayInput>(f / 6 % 8), false});
    }
    s.frames = 36000;
    return r;
}

std::string ErrorOf(const std::string& fragment) {
    try {
        ParseReplay(ReplayTextFromLinkFragment(fragment));
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ReplayLinkTest, ReadsBackToTheReplaysOwnTextInAddressCharacters) {
    Replay daily = TwoStretches();
    daily.mode = GameMode::Classic;
    daily.daily = true;
    daily.finished = false;
    daily.segments.resize(1);
    daily.segments[0].start.nextPiece = -1;
    for (const Replay& r : {TwoStretches(), daily, LongGame()}) {
        const std::optional<std::string> link = ReplayToLinkFragment(r);
        ASSERT_TRUE(link);
        EXPECT_TRUE(IsReplayLinkFragment(*link));
        EXPECT_EQ(link->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789-_=",
                                          kReplayLinkPrefix.size()),
                  std::string::npos)
            << *link;
        const std::string text = ReplayTextFromLinkFragment(*link);
        EXPECT_EQ(text, ReplayToText(r));
        EXPECT_EQ(ParseReplay(text), r);
    }
    // What makes a game worth a link: it travels in a fraction of its file.
    const Replay busy = LongGame();
    EXPECT_LT(ReplayToLinkFragment(busy)->size() * 4, ReplayToText(busy).size());
}

TEST(ReplayLinkTest, ALinkOfOtherRulesIsRefusedAsItsFileWouldBe) {
    const std::string file = "stackfall-replay 1\nrules 3\nmode Classic\nscore 0\nin-play\n";
    std::string fileError;
    try {
        ParseReplay(file);
    } catch (const ReplayError& e) {
        fileError = e.what();
    }
    ASSERT_NE(fileError.find("rules version 3"), std::string::npos) << fileError;
    // The same replay, packed by a game of rules version 3.
    EXPECT_EQ(ReplayTextFromLinkFragment("replay=AQMAAAAA"), file);
    EXPECT_EQ(ErrorOf("replay=AQMAAAAA"), fileError);
}

TEST(ReplayLinkTest, ALinkCutShortOrAlteredIsRefusedWithItsReason) {
    const struct {
        std::string fragment;
        const char* why;
    } cases[] = {
        {"state=AQMAAAAA", "no link of a replay"},
        {"replay=", "cut short"},
        {"replay=AQ*AAAAA", "a character (code 42)"},
        {"replay=AgIAAAAA", "link format 2"},
        {"replay=AQIHAAAA", "no mode"},
        {"replay=Af____________8AAAAAAA", "past 64 bits"},
        // It claims four billion stretches in ten bytes: refused before anything is made.
        {"replay=AQIAAAD_____Dw", "cut short"},
        {"replay=AQIAAAABAQACe30BADAJ", "an input (48)"},
        {"replay=AQMAAAAAAA", "goes on after"},
        {"replay=" + std::string(kReplayLinkMaxChars, 'A'), "longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment.substr(0, 40));
        const std::string error = ErrorOf(c.fragment);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }

    // Every cut of a real link, and every one-character change, is refused or read as a
    // replay the reader then judges: none is taken for a game it cannot play.
    const std::string link = *ReplayToLinkFragment(TwoStretches());
    for (size_t n = kReplayLinkPrefix.size(); n < link.size(); n += 3) {
        EXPECT_NO_THROW({
            try {
                ParseReplay(ReplayTextFromLinkFragment(link.substr(0, n)));
            } catch (const ReplayError&) {
            }
        });
        std::string changed = link;
        changed[n] = changed[n] == 'B' ? 'C' : 'B';
        EXPECT_NO_THROW({
            try {
                ParseReplay(ReplayTextFromLinkFragment(changed));
            } catch (const ReplayError&) {
            }
        });
    }
}
