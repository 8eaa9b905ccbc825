#pragma once
// The daily board's HTTP side: the page's files, and a small JSON API to submit the day's
// counted game and to read a day's board. Every refusal is a JSON error with a code.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/board_store.h"
#include "server/verifier_pool.h"

struct DailyServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;             // 0: any free one
    std::filesystem::path page;  // empty: no page, only the API
    std::string database = "stackfall-board.db";
    VerifierOptions verifiers;
    // Submissions each address may make in a minute, refused or not.
    int submitsPerMinute = 10;
    // Load balancers whose X-Forwarded-For names the client; anyone else's is ignored, or a
    // flood could name a new address each time.
    std::vector<std::string> trustedProxies;
    // The day the server takes as today (YYYYMMDD); 0: today in UTC.
    int32_t today = 0;
};

// The largest request body taken: a replay of the longest game kept, in JSON.
inline constexpr size_t kMaxRequestBytes = 640u << 10;
// How many of the day's best a board read lists at most, and how many rows on each side of the
// player it shows.
inline constexpr int kBoardTop = 50;
inline constexpr int kAroundRadius = 5;
// A display name: 1 to 16 of letters, digits, spaces and - _ . (the game draws these).
inline constexpr size_t kMaxNameChars = 16;
bool ValidName(const std::string& name);
// A player: the 32 lowercase hex digits of a random id the client keeps.
bool ValidPlayer(const std::string& player);
// "YYYY-MM-DD" as YYYYMMDD, or 0 when it is no date.
int32_t ParseDay(const std::string& text);
std::string DayText(int32_t day);

// A submission as the request carries it, once read and checked.
struct DailySubmission {
    std::string player;
    std::string name;
    DailyClaim claim;
    std::string replay;
};
// Why a request is refused: its HTTP status, a code and a sentence.
struct Refusal {
    int status = 400;
    std::string error;
    std::string message;
};
// Reads a submission's JSON body for a board whose today is `today`; everything but playing the
// replay and the board's own rule (one a day) is checked here.
std::variant<DailySubmission, Refusal> ReadSubmission(std::string_view body, int32_t today);

class DailyServer {
public:
    explicit DailyServer(DailyServerOptions options);
    ~DailyServer();
    DailyServer(const DailyServer&) = delete;
    DailyServer& operator=(const DailyServer&) = delete;

    // Binds the port; returns the one bound. Throws BoardError or std::runtime_error.
    int Bind();
    // Serves until Stop().
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
