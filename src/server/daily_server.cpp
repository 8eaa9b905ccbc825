/*
 * Answers the daily board's HTTP requests: it takes submissions, lists a day's board and hands out
 * the page's files. A submission passes the address limit, then the reading of its JSON, then a
 * look at the board, then a verifier, and is stored only if each step lets it through. Impl holds
 * what the request threads share: the options, the board, the verifier pool, the limiter and the
 * HTTP server. The routes are set up on construction, after which Bind must come before Run, and
 * Stop ends Run from another thread.
 */
#include "server/daily_server.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "replay/replay.h"
#include "save/daily_manager.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Sets status and body together; the non-empty body is also what tells the library's error handler
// to leave this answer alone.
void SendError(httplib::Response& res, int status, const std::string& error,
               const std::string& message) {
    res.status = status;
    res.set_content(Json{{"error", error}, {"message", message}}.dump(), "application/json");
}

void SendJson(httplib::Response& res, const Json& body) {
    res.status = 200;
    // Boards change with each counted game, so no cache may keep an answer.
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json");
}

// Wall-clock time, since it is stored with a score and must mean the same after a restart. The
// limiter uses the steady clock instead, which a change of the system time cannot move.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How many submissions each address made in the last minute. Addresses gone quiet are
// forgotten, so a flood of addresses cannot grow it without end.
class SubmitLimit {
public:
    explicit SubmitLimit(int perMinute) : perMinute(static_cast<size_t>(perMinute)) {}

    // Keeps a sliding window for each address: times a minute old or more fall off the front, and
    // the call succeeds while fewer than perMinute remain. With a limit of 10, the eleventh call
    // within a minute fails, and the next one succeeds once the oldest of the ten is a minute old.
    // A failed call is not recorded, so it does not lengthen the wait.
    bool Take(const std::string& address) {
        const auto now = Clock::now();
        const std::lock_guard lock(mutex);
        // Must come before the lookup below, because erasing entries could destroy the one `times`
        // refers to.
        if (recent.size() > kForgetAbove) Forget(now);
        auto& times = recent[address];
        while (!times.empty() && now - times.front() >= std::chrono::minutes(1)) times.pop_front();
        if (times.size() >= perMinute) return false;
        times.push_back(now);
        return true;
    }

private:
    static constexpr size_t kForgetAbove = 4096;
    // Drops addresses whose newest time is a minute old or more. It takes no lock itself, so the
    // caller must hold the mutex.
    void Forget(Clock::time_point now) {
        std::erase_if(recent, [now](const auto& entry) {
            return entry.second.empty() || now - entry.second.back() >= std::chrono::minutes(1);
        });
    }
    size_t perMinute;
    std::mutex mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent;
};

Json RowsJson(const std::vector<BoardRow>& rows) {
    // Starts as an array, so that no rows gives [] and not null.
    Json out = Json::array();
    for (const BoardRow& r : rows) {
        out.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"you", r.you}});
    }
    return out;
}

// Looks the extension up exactly as written, so ".PNG" is not found and gets the general binary
// type. The .wasm entry matters: browsers compile WebAssembly while it streams in only under that
// type.
const char* ContentType(const std::filesystem::path& file) {
    static const std::unordered_map<std::string, const char*> types = {
        {".html", "text/html; charset=utf-8"},         {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},    {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},         {".png", "image/png"},
        {".webmanifest", "application/manifest+json"}, {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Whether the request's Accept-Encoding takes `name` (and not at q=0).
bool Takes(const std::string& header, std::string_view name) {
    std::istringstream parts(header);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const size_t semi = part.find(';');
        // Without a semicolon `semi` is npos, and substr then takes the whole part.
        std::string token = part.substr(0, semi);
        std::erase(token, ' ');
        if (token != name) continue;
        if (semi == std::string::npos) return true;
        std::string q = part.substr(semi + 1);
        std::erase(q, ' ');
        // Refuses only a weight of zero: "q=0" and "q=0.000" have nothing but zeros and dots after
        // "q=", while "q=0.5" has a 5 and is accepted.
        return !(q.starts_with("q=0") && q.find_first_not_of("0.", 2) == std::string::npos);
    }
    return false;
}

// Reads the whole file into memory, bytes unchanged; no value means it could not be opened, while
// an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream body;
    body << in.rdbuf();
    return std::move(body).str();
}

// A JSON number that is a whole number a game's field can hold. A fraction would be cut to
// another number on the way in, and one out of range is undefined to convert.
std::optional<int32_t> WholeNumber(const Json& j) {
    // The parser stores non-negative whole numbers as unsigned, and is_number_integer is true for
    // those too, so this case must come first. 2147483647 passes, 2147483648 does not, and 12.0 is
    // a floating-point number and gives no value.
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v <= INT32_MAX) return static_cast<int32_t>(v);
    } else if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
    }
    return std::nullopt;
}

}  // namespace

// The allowed characters are all single bytes, so the size in bytes is also the number of
// characters. Spaces may stand inside a name but not at either end.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameChars) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Uppercase digits are refused, so one id cannot appear in two spellings and count as two players.
bool ValidPlayer(const std::string& player) {
    return player.size() == 32 && player.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Zero can stand for "no date" because the earliest date accepted, 2000-01-01, gives 20000101.
int32_t ParseDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    int y = 0, m = 0, d = 0;
    for (size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        if (text[i] < '0' || text[i] > '9') return 0;
        const int digit = text[i] - '0';
        // The position picks the number a digit belongs to: 0 to 3 the year, 5 and 6 the month, 8
        // and 9 the day.
        int& part = i < 4 ? y : i < 7 ? m : d;
        part = part * 10 + digit;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays. "2024-02-29" passes, as February has 28 + 1
    // days that year, and gives 20240229; "2023-02-29" gives 0.
    if (y < 2000 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) {
        return 0;
    }
    return y * 10000 + m * 100 + d;
}

// The reverse of ParseDay: 20240229 splits into 2024, 2 and 29 and is padded to "2024-02-29".
std::string DayText(int32_t day) {
    return fmt::format("{:04}-{:02}-{:02}", day / 10000, day / 100 % 100, day % 100);
}

// Returns the first failure found, so the order of the checks decides which code a client sees
// when several things are wrong. The claim is filled in last, from values that have passed.
std::variant<DailySubmission, Refusal> ReadSubmission(std::string_view text, int32_t today) {
    Json body;
    try {
        body = Json::parse(text);
    } catch (const Json::exception&) {
        return Refusal{400, "bad-request", "the body is not JSON"};
    }
    DailySubmission sub;
    std::string dayText;
    std::optional<int32_t> score;
    std::optional<int32_t> rules;
    // A missing key, a field of the wrong type and a body that is no object all throw
    // Json::exception, so one catch covers them. A score or rules version that is present but no
    // whole number does not throw; it is caught just below.
    try {
        sub.player = body.at("player").get<std::string>();
        sub.name = body.at("name").get<std::string>();
        dayText = body.at("day").get<std::string>();
        score = WholeNumber(body.at("score"));
        rules = WholeNumber(body.at("rules"));
        sub.replay = body.at("replay").get<std::string>();
    } catch (const Json::exception&) {
        return Refusal{400, "bad-request",
                       "a submission is player, name, day, score, rules and replay"};
    }
    if (!score || !rules) {
        return Refusal{400, "bad-request", "a score and a rules version are whole numbers"};
    }
    if (!ValidPlayer(sub.player)) {
        return Refusal{400, "bad-player", "a player is 32 lowercase hex digits"};
    }
    if (!ValidName(sub.name)) {
        return Refusal{
            400, "bad-name",
            fmt::format("a name is 1 to {} letters, digits, spaces, - _ or .", kMaxNameChars)};
    }
    const int32_t day = ParseDay(dayText);
    const int32_t yesterday = DailyManager::DayBefore(today);
    // Yesterday's board stays open for a day: a game begun before midnight (UTC) ends after
    // it, and a phone offline at the end sends its game later.
    if (day == 0 || (day != today && day != yesterday)) {
        return Refusal{
            422, "other-day",
            fmt::format("the board takes games of {} and {}", DayText(yesterday), DayText(today))};
    }
    // The version the client states spares a verifier the work; the version inside the replay is
    // checked separately in CheckDailyReplay.
    if (*rules != kReplayRulesVersion) {
        return Refusal{
            422, "other-rules",
            fmt::format("the board counts games of rules version {}", kReplayRulesVersion)};
    }
    if (*score < 0) return Refusal{400, "bad-request", "a score is a whole number from 0"};
    if (sub.replay.size() > kMaxReplayBytes) {
        return Refusal{413, "too-large",
                       fmt::format("a replay may take {} bytes at most", kMaxReplayBytes)};
    }
    sub.claim = DailyClaim{day, *score};
    return sub;
}

// Request threads beyond those the submissions may hold.
constexpr size_t kThreadsForReads = 16;

// The server's state and handlers. Handlers run on many request threads at once, so whatever they
// change has to guard itself, as SubmitLimit does with its mutex.
struct DailyServer::Impl {
    // `o` is moved from by the first initializer, so the later ones read `options`, which must
    // therefore stay the first member declared.
    explicit Impl(DailyServerOptions o)
        : options(std::move(o)),
          board(OpenBoardStore(options.database)),
          verifiers(options.verifiers),
          limit(options.submitsPerMinute) {
        if (!options.page.empty()) {
            root = std::filesystem::weakly_canonical(options.page);
            // A trailing slash leaves an empty last component in the path, which would make the
            // component comparison in Page fail for files that are inside the folder.
            if (root.filename().empty()) root = root.parent_path();
        }
        Routes();
    }

    // A fixed day from the options wins; otherwise the date is read anew at each call, so a
    // running server moves on at midnight UTC.
    int32_t Today() const { return options.today ? options.today : DailyManager::TodayUtc(); }

    void Routes() {
        // A submission holds its request's thread while its game waits and plays, so there are
        // threads for every game the waiting room takes and those being played, and more for
        // the reads and for connections kept open between requests.
        const size_t threads = static_cast<size_t>(options.verifiers.workers) +
                               options.verifiers.maxWaiting + kThreadsForReads;
        // The library owns the queue it is given, and deletes it.
        http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        http.set_payload_max_length(kMaxRequestBytes);
        http.set_read_timeout(10, 0);
        http.set_write_timeout(10, 0);
        // What the library answers by itself (a body too large, no such route) says so in JSON.
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // An error with a body was written by one of the handlers here, and its own code and
            // message must stay.
            if (!res.body.empty()) return;
            if (res.status == 413) {
                SendError(res, 413, "too-large",
                          fmt::format("a request may carry {} bytes at most", kMaxRequestBytes));
            } else if (res.status == 404) {
                SendError(res, 404, "not-found", "there is nothing here");
            } else {
                SendError(res, res.status, "bad-request", "the request cannot be read");
            }
        });
        http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, const std::exception_ptr& e) {
                std::string what = "unknown";
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& x) {
                    what = x.what();
                } catch (...) {
                }
                // The detail goes to the server's log only; the client gets a general sentence.
                std::fprintf(stderr, "stackfall-server: %s\n", what.c_str());
                SendError(res, 500, "server-error", "the server could not answer; try again later");
            });
        http.Post("/api/daily/submit", [this](const httplib::Request& req, httplib::Response& res) {
            Submit(req, res);
        });
        http.Get("/api/daily/board",
                 [this](const httplib::Request& req, httplib::Response& res) { Board(req, res); });
        http.Get("/api/health", [](const httplib::Request&, httplib::Response& res) {
            SendJson(res, {{"ok", true}, {"rules", kReplayRulesVersion}});
        });
        // Registered last because the library tries routes in the order they were added, and this
        // pattern matches every path, the API's included.
        if (!root.empty()) {
            http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
                Page(req, res);
            });
        }
    }

    // Runs the whole submission on the request's thread and answers only once the game is judged.
    // The steps go from cheap to costly, so a verifier is reached only by a well-formed claim from
    // a player not yet on that day's board.
    void Submit(const httplib::Request& req, httplib::Response& res) {
        // Counted before the body is read, so malformed submissions use up the address's allowance
        // too.
        if (!limit.Take(ClientAddress(req))) {
            res.set_header("Retry-After", "60");
            return SendError(res, 429, "too-many",
                             fmt::format("at most {} submissions a minute from one address",
                                         options.submitsPerMinute));
        }
        auto read = ReadSubmission(req.body, Today());
        if (const Refusal* r = std::get_if<Refusal>(&read)) {
            return SendError(res, r->status, r->error, r->message);
        }
        DailySubmission& sub = std::get<DailySubmission>(read);
        const std::string& player = sub.player;
        const int32_t day = sub.claim.day;
        // Checked again when it is added; this saves playing a game that cannot count.
        if (board->Has(day, player)) return AlreadyPlayed(res);
        const DailyClaim claim = sub.claim;
        // Takes the replay text out of `sub`; the player, name and copied claim are still used
        // below. An empty result means the pool did not take the game.
        auto pending = verifiers.Verify(std::move(sub.replay), claim);
        if (!pending) {
            res.set_header("Retry-After", "10");
            return SendError(res, 503, "busy", "too many games wait to be checked; try again soon");
        }
        // Blocks this thread until the verdict arrives, which is why the thread count allows for
        // games waiting and playing.
        const DailyVerdict verdict = pending->get();
        if (!verdict.counts) {
            // "unverifiable" is answered as a passing failure of the server, so the client may try
            // again; other codes are a judgement on the game itself.
            return SendError(res, verdict.error == "unverifiable" ? 503 : 422, verdict.error,
                             verdict.message);
        }
        // Two submissions from one player can both pass the earlier look at the board while their
        // games are played. Add settles it by returning false for the one that comes second.
        if (!board->Add(day, BoardScore{player, sub.name, claim.score, NowMs()})) {
            return AlreadyPlayed(res);
        }
        // A radius of 0 asks for the player's own row alone, which carries the rank; 0 is sent if
        // there is none.
        const auto around = board->Around(day, player, 0);
        SendJson(res, {{"counted", true},
                       {"day", DayText(day)},
                       {"score", claim.score},
                       {"rank", around.empty() ? 0 : around.front().rank},
                       {"players", board->Players(day)}});
    }

    // Who sent the request: the connection's address, or behind a trusted load balancer the
    // address it saw, which it appends last to X-Forwarded-For (what comes before is the
    // client's own say).
    std::string ClientAddress(const httplib::Request& req) const {
        const auto& trusted = options.trustedProxies;
        const size_t headers = req.get_header_value_count("X-Forwarded-For");
        if (headers == 0 ||
            std::find(trusted.begin(), trusted.end(), req.remote_addr) == trusted.end()) {
            return req.remote_addr;
        }
        // The header may occur several times, so the last occurrence is read, and from it the text
        // after the last comma: "a, b" gives "b". Without a comma rfind returns npos, and adding 1
        // wraps to 0, so the whole text is used.
        const std::string chain = req.get_header_value("X-Forwarded-For", headers - 1);
        std::string last = chain.substr(chain.rfind(',') + 1);
        std::erase(last, ' ');
        return last.empty() ? req.remote_addr : last;
    }

    static void AlreadyPlayed(httplib::Response& res) {
        SendError(res, 409, "already-played",
                  "this player's first counted game of the day is on the board already");
    }

    // Day, player and top are all optional: they default to today, nobody and kBoardTop. A value
    // that is given but malformed is refused rather than replaced by the default.
    void Board(const httplib::Request& req, httplib::Response& res) {
        const int32_t day = req.has_param("day") ? ParseDay(req.get_param_value("day")) : Today();
        if (day == 0) return SendError(res, 400, "bad-day", "a day is YYYY-MM-DD");
        const std::string player = req.get_param_value("player");
        if (!player.empty() && !ValidPlayer(player)) {
            return SendError(res, 400, "bad-player", "a player is 32 lowercase hex digits");
        }
        int top = kBoardTop;
        if (req.has_param("top")) {
            const std::string t = req.get_param_value("top");
            top = 0;
            for (const char c : t) {
                // Testing `top` before it grows keeps it at 509 or less, however many digits are
                // sent. "500" gets through the loop and is refused after it, as is an empty value,
                // which leaves 0.
                if (c < '0' || c > '9' || top > kBoardTop)
                    return SendError(res, 400, "bad-top", "top is 1 to 50");
                top = top * 10 + (c - '0');
            }
            if (top < 1 || top > kBoardTop) return SendError(res, 400, "bad-top", "top is 1 to 50");
        }
        Json out = {{"day", DayText(day)},
                    {"today", DayText(Today())},
                    {"players", board->Players(day)},
                    {"top", RowsJson(board->Top(day, top, player))}};
        // Both keys are present in each answer, so a client reads null and [] when no player is
        // named or the player has no score that day.
        out["you"] = nullptr;
        out["around"] = Json::array();
        if (!player.empty()) {
            const auto around = board->Around(day, player, kAroundRadius);
            for (const BoardRow& r : around) {
                if (r.you) out["you"] = {{"rank", r.rank}, {"name", r.name}, {"score", r.score}};
            }
            out["around"] = RowsJson(around);
        }
        SendJson(res, out);
    }

    // Serves one file from the page folder: it resolves the path, picks a precompressed copy if
    // one fits, answers 304 if the browser's copy is current, and otherwise sends the body.
    void Page(const httplib::Request& req, httplib::Response& res) {
        // httplib has decoded the path; anything that climbs out of the page folder is refused.
        std::filesystem::path file = (root / req.path.substr(1)).lexically_normal();
        // Compares whole components after ".." has been resolved, so a sibling folder whose name
        // merely begins like the root's does not match. The path is inside only if all of root's
        // components are used up.
        const auto [end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        // A NUL would end the name early in the system's file calls, so the file opened would
        // differ from the path checked.
        if (end != root.end() || req.path.find('\0') != std::string::npos) {
            return SendError(res, 403, "forbidden", "that is outside the page");
        }
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec)) file /= "index.html";
        const auto status = std::filesystem::status(file, ec);
        if (ec || !std::filesystem::is_regular_file(status)) {
            return SendError(res, 404, "not-found", "there is nothing here");
        }
        const auto mtime = std::filesystem::last_write_time(file, ec);
        const auto size = std::filesystem::file_size(file, ec);
        // The build's precompressed copy, as the browser accepts it; one older than its file is
        // left alone (the file was built again without it).
        std::string encoding;
        std::filesystem::path sent = file;
        const std::string accept = req.get_header_value("Accept-Encoding");
        if (file.extension() != ".png") {
            // The order here is the preference: Brotli is taken before gzip when both are
            // accepted, whatever their weights.
            for (const auto& [name, ext] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
                std::filesystem::path copy = file;
                copy += ext;
                std::error_code copyEc;
                if (Takes(accept, name) && std::filesystem::is_regular_file(copy, copyEc) &&
                    std::filesystem::last_write_time(copy, copyEc) >= mtime && !copyEc) {
                    encoding = name;
                    sent = copy;
                    break;
                }
            }
        }
        // Size and time come from the original file and the encoding is added at the end, so a
        // Brotli and a plain answer never share a tag. A plain file of 4096 bytes has a tag that
        // starts with 1000, in hex.
        const std::string tag = fmt::format("\"{:x}-{:x}{}\"", size,
                                            static_cast<uint64_t>(mtime.time_since_epoch().count()),
                                            encoding.empty() ? "" : "-" + encoding);
        // The browser may keep the file but has to ask again before using it, which the tag below
        // makes cheap. These headers are set before the 304 so that it carries them too.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Vary", "Accept-Encoding");
        res.set_header("ETag", tag);
        if (req.get_header_value("If-None-Match") == tag) {
            res.status = 304;
            return;
        }
        auto body = ReadFile(sent);
        // The file can disappear between the checks above and this read.
        if (!body) return SendError(res, 404, "not-found", "there is nothing here");
        res.status = 200;
        if (encoding.empty()) {
            // The library compresses a text body as the browser accepts.
            res.set_content(*body, ContentType(file));
            return;
        }
        // Sent as it is: a body of known length from a provider is never compressed again.
        res.set_header("Content-Encoding", encoding);
        // The library calls the provider after this handler has returned, so the lambda shares
        // ownership of the bytes. The type comes from `file`, not `sent`, whose extension would be
        // .br or .gz.
        auto shared = std::make_shared<std::string>(std::move(*body));
        res.set_content_provider(shared->size(), ContentType(file),
                                 [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(shared->data() + offset, length);
                                 });
    }

    // The order matters both ways: the board, pool and limiter are built from `options`, and
    // destruction runs backwards, so the HTTP server goes before what its handlers use.
    DailyServerOptions options;
    std::filesystem::path root;
    std::unique_ptr<BoardStore> board;
    VerifierPool verifiers;
    SubmitLimit limit;
    httplib::Server http;
};

// Opens the board as part of building Impl, so a failure there is thrown from this constructor.
DailyServer::DailyServer(DailyServerOptions options)
    : impl(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
DailyServer::~DailyServer() = default;

// Claims the port without serving yet, so the caller can report the real number first. With port 0
// the system picks one, and a negative result means the binding failed.
int DailyServer::Bind() {
    const DailyServerOptions& o = impl->options;
    const int port = o.port == 0 ? impl->http.bind_to_any_port(o.host)
                                 : (impl->http.bind_to_port(o.host, o.port) ? o.port : -1);
    if (port < 0) throw std::runtime_error(fmt::format("cannot listen on {}:{}", o.host, o.port));
    return port;
}

// Needs a successful Bind first, and blocks the calling thread until the server stops.
void DailyServer::Run() {
    impl->http.listen_after_bind();
}

// Called from a thread other than the one blocked in Run.
void DailyServer::Stop() {
    impl->http.stop();
}
