// The daily board's server, run as its own program on a loopback port: a game counts only once
// the server has played its replay through on the day's pieces to the score it claims, and each
// way of sending something else is refused with its own JSON error.

#include "server/daily_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "server/scratch_postgres.h"
#include "server/server_fixture.h"

namespace {

using testing_support::Answer;
using testing_support::PlayerId;
using testing_support::RunningServer;
using testing_support::Submission;

// The same day in two forms that must agree: year * 10000 + month * 100 + day for the recorder,
// and text for the server's --day option and the requests.
constexpr int32_t kToday = 20270103;
constexpr const char* kTodayText = "2027-01-03";

// Held down from the start until the pile tops out: a finished game.
constexpr const char* kDropAll = "0.5 mode daily\n1 daily-play\n3 press down\n60 release down\n";
// A few pieces placed by hand, then the game closed: the attempt counts as it stands.
constexpr const char* kFewThenQuit =
    "0.5 mode daily\n1 daily-play\n2 press left\n2.4 release left\n3 press down\n6 release "
    "down\n7 press right\n7.4 release right\n8 press down\n12 release down\n13 quit\n";

// The recorded games are made once for the suite and only read by the tests. The directory belongs
// to the single test, so each one begins with an empty board.
class DailyServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dropAll = new std::string(testing_support::RecordDaily(kToday, kDropAll));
        fewThenQuit = new std::string(testing_support::RecordDaily(kToday, kFewThenQuit));
        yesterday = new std::string(testing_support::RecordDaily(20270102, kDropAll));
    }
    static void TearDownTestSuite() {
        delete dropAll;
        delete fewThenQuit;
        delete yesterday;
    }

    // Fixes the server's day, so the recorded games stay valid whatever the clock says. Unless the
    // test names a database, the board goes into a file in its own directory, and a second Start
    // in the same test therefore finds the first one's games.
    std::unique_ptr<RunningServer> Start(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--day", kTodayText});
        if (std::find(args.begin(), args.end(), "--database") == args.end()) {
            args.insert(args.end(), {"--database", dir.File("board.db")});
        }
        return std::make_unique<RunningServer>(dir.Path(), args);
    }

    // Sends an honest claim: the score is read from the replay itself. The number stands for the
    // whole player, so 2 gives PlayerId(2) and the name "Player 2".
    static Answer Submit(httplib::Client& c, int player, const std::string& replay,
                         const std::string& day = kTodayText) {
        return testing_support::Post(
            c, "/api/daily/submit",
            Submission(PlayerId(player), "Player " + std::to_string(player), day,
                       testing_support::ReplayScore(replay), replay));
    }

    static std::string* dropAll;
    static std::string* fewThenQuit;
    static std::string* yesterday;
    testing_support::TempDir dir;
};

std::string* DailyServerTest::dropAll = nullptr;
std::string* DailyServerTest::fewThenQuit = nullptr;
std::string* DailyServerTest::yesterday = nullptr;

// Changes the first match only. If there is none, the check fails here, so a case cannot quietly
// send a replay that was never edited.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(DailyServerTest, VerifiedGamesRankBestFirstAndOutliveARestart) {
    const std::string& better = *fewThenQuit;
    const std::string& worse = *dropAll;
    const int32_t high = testing_support::ReplayScore(better);
    const int32_t low = testing_support::ReplayScore(worse);
    // The ranks below depend on this order, which comes from how the two recordings happen to play
    // out.
    ASSERT_GT(high, low);
    {
        // The block ends this server before the next one opens the same database file, so what the
        // second one shows must have been stored.
        auto server = Start();
        auto c = server->Client();
        const Answer first = Submit(c, 1, worse);
        ASSERT_EQ(first.status, 200) << first.body;
        // The weaker game is first only while it is alone; the better one then takes rank 1 and
        // pushes it to 2.
        EXPECT_EQ(first.body["rank"], 1);
        const Answer second = Submit(c, 2, better);
        ASSERT_EQ(second.status, 200) << second.body;
        EXPECT_EQ(second.body["rank"], 1);
        EXPECT_EQ(second.body["players"], 2);
        // Yesterday's board stays open a day, for a game sent late.
        EXPECT_EQ(Submit(c, 3, *yesterday, "2027-01-02").status, 200);
    }
    auto server = Start();
    auto c = server->Client();
    const Answer board =
        testing_support::Get(c, "/api/daily/board?day=2027-01-03&player=" + PlayerId(1));
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["players"], 2);
    // Builds a complete row, and rows are compared whole, so a field added to the answer, such as
    // a player's id, would fail the test.
    const auto row = [](int rank, const std::string& name, int32_t score, bool you) {
        return nlohmann::json{{"rank", rank}, {"name", name}, {"score", score}, {"you", you}};
    };
    EXPECT_EQ(board.body["top"], nlohmann::json::array({row(1, "Player 2", high, false),
                                                        row(2, "Player 1", low, true)}));
    EXPECT_EQ(board.body["you"],
              (nlohmann::json{{"rank", 2}, {"name", "Player 1"}, {"score", low}}));
    // With two players on the board, the rows around the asking player are the same as the top.
    EXPECT_EQ(board.body["around"], board.body["top"]);
    // Nobody's id is ever sent back.
    EXPECT_EQ(board.body.dump().find(PlayerId(2)), std::string::npos);
    const Answer other = testing_support::Get(c, "/api/daily/board?day=2027-01-02");
    EXPECT_EQ(other.body["players"], 1);
    // No player was named in this request, so there is no standing of one's own to report.
    EXPECT_TRUE(other.body["you"].is_null());
}

TEST_F(DailyServerTest, EachCheatAndMistakeIsRefusedWithItsReason) {
    // The cases and the games after them all come from one address, so the limit is raised to keep
    // 429 from hiding the errors looked for.
    auto server = Start({"--submits-per-minute", "100"});
    auto c = server->Client();
    const std::string& game = *dropAll;
    const int32_t score = testing_support::ReplayScore(game);
    const std::string me = PlayerId(7);
    // Makes sure that the second game sent at the end is the better one, so its refusal shows that
    // the first game stands even against a higher score.
    ASSERT_LT(score, testing_support::ReplayScore(*fewThenQuit));
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* error;
    };
    // Among these cases, 400 answers a request whose form is wrong and 422 a well-formed one whose
    // game will not count. Raising the claim and the replay's score line together by 100 does not
    // help, because the server goes by the score it gets from playing. The extra left press
    // changes the play in the same way, so the old score no longer fits.
    const Case cases[] = {
        {"a forged score", Submission(me, "Ann", kTodayText, score + 100, game), 422,
         "score-mismatch"},
        {"a replay whose score line was edited to match",
         Submission(me, "Ann", kTodayText, score + 100,
                    Replace(game, fmt::format("score {}\n", score),
                            fmt::format("score {}\n", score + 100))),
         422, "score-mismatch"},
        {"a replay whose inputs were edited",
         Submission(me, "Ann", kTodayText, score,
                    Replace(game, "\n120 down-press\n", "\n120 down-press\n130 left-press\n")),
         422, "score-mismatch"},
        {"a replay of another day", Submission(me, "Ann", kTodayText, score, *yesterday), 422,
         "other-day"},
        {"a day whose board is closed", Submission(me, "Ann", "2026-12-31", score, game), 422,
         "other-day"},
        {"another rules version claimed", Submission(me, "Ann", kTodayText, score, game, 1), 422,
         "other-rules"},
        {"a replay of other rules",
         Submission(me, "Ann", kTodayText, score, Replace(game, "rules 2\n", "rules 1\n")), 422,
         "other-rules"},
        {"a replay that is no replay", Submission(me, "Ann", kTodayText, score, "hello"), 422,
         "bad-replay"},
        {"a daily game resumed from a board of its own",
         Submission(me, "Ann", kTodayText, score,
                    Replace(game, "\"matrix\":[[0,", "\"matrix\":[[3,")),
         422, "other-day"},
        {"a name too long", Submission(me, "Annabelle Smithson", kTodayText, score, game), 400,
         "bad-name"},
        {"a name of other characters", Submission(me, "<b>Ann</b>", kTodayText, score, game), 400,
         "bad-name"},
        {"a player id of another form", Submission("Ann's phone", "Ann", kTodayText, score, game),
         400, "bad-player"},
        {"no JSON", "score=99999", 400, "bad-request"},
        {"a score with a fraction",
         Replace(Submission(me, "Ann", kTodayText, score, game), fmt::format("\"score\":{}", score),
                 fmt::format("\"score\":{}.5", score)),
         400, "bad-request"},
        {"a score beyond any number",
         Replace(Submission(me, "Ann", kTodayText, score, game), fmt::format("\"score\":{}", score),
                 "\"score\":9e50"),
         400, "bad-request"},
        {"a field missing", R"({"player":"00000000000000000000000000000007","score":1})", 400,
         "bad-request"},
    };
    for (const Case& k : cases) {
        const Answer a = testing_support::Post(c, "/api/daily/submit", k.body);
        EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body;
        EXPECT_EQ(a.body.value("error", ""), k.error) << k.what << ": " << a.body;
    }
    // Nothing refused has reached the board. The same player's honest game is accepted next, so
    // refused attempts do not use up the one game of the day either.
    EXPECT_EQ(testing_support::Get(c, "/api/daily/board").body["players"], 0);

    // Only the day's first counted game counts, however good the next one is.
    ASSERT_EQ(Submit(c, 7, *dropAll).status, 200);
    const Answer again = Submit(c, 7, *fewThenQuit);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"], "already-played");
    const Answer board = testing_support::Get(c, "/api/daily/board?player=" + me);
    // Still the first game's score, not the better one's.
    EXPECT_EQ(board.body["you"]["score"], score);
}

TEST_F(DailyServerTest, AnOversizedBodyIsRefusedBeforeItIsRead) {
    auto server = Start();
    auto c = server->Client();
    // The replay alone is one byte over the limit, so the body with its JSON around it is over it
    // too. The score of 1 is never weighed.
    const std::string huge(kMaxRequestBytes + 1, 'x');
    const Answer a = testing_support::Post(c, "/api/daily/submit",
                                           Submission(PlayerId(1), "Ann", kTodayText, 1, huge));
    EXPECT_EQ(a.status, 413);
    EXPECT_EQ(a.body["error"], "too-large");
}

TEST_F(DailyServerTest, AFloodFromOneAddressIsCutOffAtTheMinutesLimit) {
    auto server = Start({"--submits-per-minute", "3"});
    auto c = server->Client();
    // Refused submissions count as well: three empty ones use up the minute's three, and the sound
    // game that follows is turned away as the fourth.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(testing_support::Post(c, "/api/daily/submit", "{}").status, 400);
    }
    const Answer cut = Submit(c, 1, *dropAll);
    EXPECT_EQ(cut.status, 429);
    EXPECT_EQ(cut.body["error"], "too-many");
    // Reading the board is not a submission.
    EXPECT_EQ(testing_support::Get(c, "/api/daily/board").status, 200);
    // Naming another address is no way round it from anyone but a trusted load balancer.
    EXPECT_EQ(
        c.Post("/api/daily/submit", {{"X-Forwarded-For", "10.0.0.9"}}, "{}", "application/json")
            ->status,
        429);
}

TEST_F(DailyServerTest, BehindATrustedBalancerEachClientHasItsOwnLimit) {
    auto server = Start({"--submits-per-minute", "2", "--trusted-proxy", "127.0.0.1"});
    auto c = server->Client();
    // The last address in the header is the one counted. With a limit of 2, the first two calls
    // use up the client ending in 1, the third is cut off although a new address stands in front,
    // and the client ending in 2 starts a count of its own.
    const auto submit = [&](const std::string& forwarded) {
        return c
            .Post("/api/daily/submit", {{"X-Forwarded-For", forwarded}}, "{}", "application/json")
            ->status;
    };
    EXPECT_EQ(submit("10.0.0.1"), 400);
    // The balancer appends the address it saw: what the client wrote before it is its own say.
    EXPECT_EQ(submit("10.0.0.7, 10.0.0.1"), 400);
    EXPECT_EQ(submit("10.0.0.8, 10.0.0.1"), 429);
    EXPECT_EQ(submit("10.0.0.2"), 400);
}

TEST_F(DailyServerTest, AGameThatPlaysTooLongIsStoppedAndTheNextIsChecked) {
    // With a single verifier, the second game can only be checked if the first has really been
    // stopped and has given its place back.
    auto server = Start({"--verifiers", "1", "--verify-seconds", "0.4"});
    auto c = server->Client();
    // Just under the longest game taken: the verifier would play every one of its frames, for
    // over a second even in an optimised build. A short game plays in a tenth of the limit.
    const std::string endless = [] {
        // Cuts the recording at its last "end " and writes a far later frame there, 10 short of
        // the limit, so the length alone does not rule it out before it is played.
        std::string text = *dropAll;
        const size_t end = text.rfind("end ");
        return text.substr(0, end) + fmt::format("end {}\n", kMaxDailyFrames - 10);
    }();
    const Answer stuck = Submit(c, 1, endless);
    EXPECT_EQ(stuck.status, 422);
    EXPECT_EQ(stuck.body["error"], "replay-too-long") << stuck.body << server->Err();
    // A game of the day before, whose board is still open, from another player: it must go through
    // normally after the stopped one.
    EXPECT_EQ(Submit(c, 2, *yesterday, "2027-01-02").status, 200);
}

TEST_F(DailyServerTest, ConnectionsThatSayNothingLeaveThreadsForTheBoard) {
    auto server = Start();
    // More than the library's own pool of threads, each held until its read times out.
    std::vector<int> silent;
    // Each socket connects and sends nothing, so the server is left waiting for a request line
    // that does not come.
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // Port and address go into the structure in network byte order, hence htons and htonl.
        to.sin_port = htons(static_cast<uint16_t>(server->Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        silent.push_back(fd);
    }
    auto c = server->Client();
    // If the silent connections held up the board, this request would give up after three seconds
    // and fail the test rather than wait on.
    c.set_read_timeout(3, 0);
    EXPECT_EQ(testing_support::Get(c, "/api/daily/board").status, 200);
    // Closed only after the board has answered, so all of them were open while it was asked.
    for (const int fd : silent) ::close(fd);
}

TEST_F(DailyServerTest, GamesBeyondTheWaitingRoomAreRefusedAsBusy) {
    // With no room to wait, even the first sound game is refused, so the answer can be tested
    // without racing several submissions against each other.
    auto server = Start({"--max-waiting", "0"});
    auto c = server->Client();
    const Answer a = Submit(c, 1, *dropAll);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body["error"], "busy");
}

TEST_F(DailyServerTest, ThePageIsServedPrecompressedAsTheBrowserAccepts) {
    // The page has a directory of its own, so secret.txt, one level up, is a real file that a path
    // climbing out could reach.
    const auto page = dir.Path() / "page";
    std::filesystem::create_directories(page);
    const auto write = [](const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    };
    // Each form of the script has a different body, so the body alone tells which file was sent.
    write(page / "index.html", "<p>stackfall</p>");
    write(page / "game.js", "plain js");
    write(page / "game.js.br", "brotli js");
    write(page / "game.js.gz", "gzip js");
    write(dir.Path() / "secret.txt", "not the page's");
    auto server = Start({"--page", page.string()});
    auto c = server->Client();
    // The bodies as sent: these stand-ins are no real compressed data.
    c.set_decompress(false);
    // An empty accept leaves the header out altogether instead of sending it without a value.
    const auto fetch = [&](const std::string& path, const std::string& accept) {
        httplib::Headers h;
        if (!accept.empty()) h.emplace("Accept-Encoding", accept);
        return c.Get(path, h);
    };
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    };
    // Brotli wins over gzip even when gzip is listed first, but q=0 rules it out and gzip is sent.
    // The content type stays that of the script in every case, since the compressed file is only
    // another form of it.
    for (const Case& k :
         {Case{"gzip, deflate, br", "brotli js", "br"}, Case{"gzip", "gzip js", "gzip"},
          Case{"br;q=0, gzip", "gzip js", "gzip"}, Case{"", "plain js", ""}}) {
        const auto r = fetch("/game.js", k.accept);
        ASSERT_TRUE(r) << k.accept;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, k.body) << k.accept;
        EXPECT_EQ(r->get_header_value("Content-Encoding"), k.encoding) << k.accept;
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    }
    const auto index = fetch("/", "");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->body, "<p>stackfall</p>");
    // Asked again with its tag, an unchanged file is not sent again.
    const auto again = c.Get("/", {{"If-None-Match", index->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    // Three ways out of the page's directory: a plain step up, the same step with its dots
    // percent-encoded, and a doubled slash that could be read as an absolute path. Either refusal
    // will do, as long as the file's text is not in it.
    for (const char* outside : {"/../secret.txt", "/%2e%2e/secret.txt", "//etc/passwd"}) {
        const auto r = fetch(outside, "");
        ASSERT_TRUE(r) << outside;
        EXPECT_TRUE(r->status == 403 || r->status == 404) << outside << " " << r->status;
        EXPECT_EQ(r->body.find("not the page's"), std::string::npos) << outside;
    }
}

// The shared board: server processes behind a load balancer on one PostgreSQL.
class SharedBoardTest : public DailyServerTest {
protected:
    // Hides the base class's function of the same name, so that one has to be called here or there
    // would be no recorded games.
    static void SetUpTestSuite() {
        DailyServerTest::SetUpTestSuite();
        // One PostgreSQL serves the whole suite; the tests stay apart because each asks it for a
        // new database.
        postgres = new testing_support::ScratchPostgres();
    }
    static void TearDownTestSuite() {
        delete postgres;
        DailyServerTest::TearDownTestSuite();
    }
    // Skipped gives the reason when there is no PostgreSQL to use and is empty otherwise. Skipping
    // in SetUp keeps the test body from running.
    void SetUp() override {
        if (!postgres->Skipped().empty()) GTEST_SKIP() << postgres->Skipped();
    }
    static testing_support::ScratchPostgres* postgres;
};

testing_support::ScratchPostgres* SharedBoardTest::postgres = nullptr;

TEST_F(SharedBoardTest, TwoServersOnOneDatabaseKeepOneBoard) {
    const std::string database = postgres->NewDatabase();
    auto one = Start({"--database", database});
    auto two = Start({"--database", database});
    auto a = one->Client();
    auto b = two->Client();
    ASSERT_EQ(Submit(a, 1, *dropAll).status, 200);
    const Answer second = Submit(b, 2, *fewThenQuit);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.body["players"], 2);
    // The first game of the day counts, whichever server the next one reaches.
    EXPECT_EQ(Submit(b, 1, *fewThenQuit).status, 409);
    // The mirror of the check above: each player tries again on the server that did not take the
    // first game.
    EXPECT_EQ(Submit(a, 2, *dropAll).status, 409);
    const std::string read = "/api/daily/board?player=" + PlayerId(1);
    const Answer fromOne = testing_support::Get(a, read);
    ASSERT_EQ(fromOne.status, 200);
    // The bodies are compared whole, so the servers must agree on every row and rank, not just on
    // the number of players.
    EXPECT_EQ(fromOne.body, testing_support::Get(b, read).body);
    EXPECT_EQ(fromOne.body["you"]["rank"], 2);
    EXPECT_EQ(fromOne.body["top"][0]["name"], "Player 2");
}

TEST_F(SharedBoardTest, OnePlayerSentToBothServersAtOnceCountsOnce) {
    const std::string database = postgres->NewDatabase();
    auto one = Start({"--database", database});
    auto two = Start({"--database", database});
    // Whether two submissions really overlap is up to the scheduler, so the race is run four
    // times, each with a new player.
    for (int player = 1; player <= 4; ++player) {
        Answer answers[2];
        // Each thread has its own client and writes its own element of answers, which is read only
        // after both joins.
        std::thread first([&] {
            auto c = one->Client();
            answers[0] = Submit(c, player, *dropAll);
        });
        std::thread second([&] {
            auto c = two->Client();
            answers[1] = Submit(c, player, *fewThenQuit);
        });
        first.join();
        second.join();
        // Either server may win, so the statuses are compared without regard to order: one 200 and
        // one 409.
        std::multiset<int> statuses = {answers[0].status, answers[1].status};
        EXPECT_EQ(statuses, (std::multiset<int>{200, 409})) << answers[0].body << answers[1].body;
    }
    auto c = one->Client();
    // Four rounds leave four players, so no round stored its player twice or lost the winning
    // game.
    EXPECT_EQ(testing_support::Get(c, "/api/daily/board").body["players"], 4);
}

TEST(DailyNamesTest, NamesAndDaysAreCheckedCharacterByCharacter) {
    // The last good name has 16 characters, the most allowed; the bad list has the same name with
    // a seventeenth.
    for (const char* good : {"A", "Ann", "ann_99", "Mary-Jo B.", "0123456789abcdef"}) {
        EXPECT_TRUE(ValidName(good)) << good;
    }
    // A space is fine inside a name but not at either end.
    for (const char* bad : {"", " Ann", "Ann ", "0123456789abcdefg", "Ann\n", "Zoë", "a'b"}) {
        EXPECT_FALSE(ValidName(bad)) << bad;
    }
    // The day comes back as one number, and 0 stands for a text that is not taken. A leap day
    // passes only in a leap year, and a month without its leading zero or a day without dashes is
    // refused, so each day has a single spelling.
    EXPECT_EQ(ParseDay("2028-02-29"), 20280229);
    for (const char* bad :
         {"2027-02-29", "2027-13-01", "2027-1-03", "20270103", "1999-12-31", "2027-01-0x"}) {
        EXPECT_EQ(ParseDay(bad), 0) << bad;
    }
}

}  // namespace
