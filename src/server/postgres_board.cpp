// The board in PostgreSQL: any number of server processes share it, each with a few
// connections of its own. The database keeps every rule of the board (one score per player and
// day), so two processes taking the same player at once still count one.

#include <fmt/format.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <type_traits>
#include <vector>

#include "server/board_store.h"

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS daily_scores(
    day INTEGER NOT NULL,
    player TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    submitted_ms BIGINT NOT NULL,
    PRIMARY KEY (day, player));
CREATE INDEX IF NOT EXISTS daily_scores_rank ON daily_scores(day, score DESC, submitted_ms, player);
)";

constexpr const char* kRanked =
    "SELECT RANK() OVER (ORDER BY score DESC), name, score, player = $2 FROM daily_scores "
    "WHERE day = $1 ORDER BY score DESC, submitted_ms, player LIMIT $3 OFFSET $4";

// As many connections as request threads use at once, opened as they are first wanted.
constexpr size_t kConnections = 8;

class PostgresBoard final : public BoardStore {
public:
    explicit PostgresBoard(std::string address) : address(std::move(address)) {
        Use([](pqxx::connection& c) {
            pqxx::work w(c);
            // Two processes starting together would both create the table: one waits.
            w.exec("SELECT pg_advisory_xact_lock(27027)");
            w.exec(kSchema);
            w.commit();
            return 0;
        });
    }

    bool Add(int32_t day, const BoardScore& s) override {
        return Use([&](pqxx::connection& c) {
            pqxx::work w(c);
            const pqxx::result r = w.exec_params(
                "INSERT INTO daily_scores(day, player, name, score, submitted_ms) VALUES ($1, $2, "
                "$3, $4, $5) ON CONFLICT DO NOTHING",
                day, s.player, s.name, s.score, s.submittedMs);
            w.commit();
            return r.affected_rows() == 1;
        });
    }

    bool Has(int32_t day, const std::string& player) override {
        return Use([&](pqxx::connection& c) {
            pqxx::read_transaction t(c);
            return !t.exec_params("SELECT 1 FROM daily_scores WHERE day = $1 AND player = $2", day,
                                  player)
                        .empty();
        });
    }

    int64_t Players(int32_t day) override {
        return Use([&](pqxx::connection& c) {
            pqxx::read_transaction t(c);
            return t.exec_params1("SELECT COUNT(*) FROM daily_scores WHERE day = $1", day)[0]
                .as<int64_t>();
        });
    }

    std::vector<BoardRow> Top(int32_t day, int count, const std::string& player) override {
        return Use([&](pqxx::connection& c) {
            pqxx::read_transaction t(c);
            return Rows(t.exec_params(kRanked, day, player, count, int64_t{0}));
        });
    }

    std::vector<BoardRow> Around(int32_t day, const std::string& player, int radius) override {
        return Use([&](pqxx::connection& c) {
            // One snapshot for both reads, so a score added between them cannot shift the rows.
            pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> t(c);
            const pqxx::result at = t.exec_params(
                "SELECT (SELECT COUNT(*) FROM daily_scores o WHERE o.day = m.day AND (o.score > "
                "m.score OR (o.score = m.score AND (o.submitted_ms < m.submitted_ms OR "
                "(o.submitted_ms = m.submitted_ms AND o.player < m.player))))) FROM daily_scores m "
                "WHERE m.day = $1 AND m.player = $2",
                day, player);
            if (at.empty()) return std::vector<BoardRow>{};
            const auto before = at[0][0].as<int64_t>();
            const int64_t from = before > radius ? before - radius : 0;
            return Rows(t.exec_params(kRanked, day, player,
                                      static_cast<int>(before - from) + radius + 1, from));
        });
    }

private:
    static std::vector<BoardRow> Rows(const pqxx::result& r) {
        std::vector<BoardRow> rows;
        rows.reserve(r.size());
        for (const auto& row : r) {
            rows.push_back(BoardRow{row[0].as<int64_t>(), row[1].as<std::string>(),
                                    row[2].as<int32_t>(), row[3].as<bool>()});
        }
        return rows;
    }

    // Runs `job` on a free connection; a connection that broke is dropped and opened anew
    // next time, so a restarted database is reached again without restarting the server.
    template <class Job>
    std::invoke_result_t<Job&, pqxx::connection&> Use(Job&& job) {
        std::unique_ptr<pqxx::connection> c = Take();
        try {
            auto result = job(*c);
            Give(std::move(c));
            return result;
        } catch (const pqxx::broken_connection& e) {
            Give(nullptr);
            throw BoardError(fmt::format("the board's database went away: {}", e.what()));
        } catch (const pqxx::sql_error& e) {
            Give(std::move(c));
            throw BoardError(fmt::format("the board's database: {}", e.what()));
        } catch (...) {
            Give(nullptr);
            throw;
        }
    }

    std::unique_ptr<pqxx::connection> Take() {
        std::unique_lock lock(mutex);
        freed.wait(lock, [this] { return !idle.empty() || open < kConnections; });
        if (!idle.empty()) {
            auto c = std::move(idle.back());
            idle.pop_back();
            return c;
        }
        ++open;
        lock.unlock();
        try {
            return std::make_unique<pqxx::connection>(address);
        } catch (const std::exception& e) {
            Give(nullptr);
            throw BoardError(fmt::format("cannot reach the board's database: {}", e.what()));
        }
    }

    void Give(std::unique_ptr<pqxx::connection> c) {
        {
            const std::lock_guard lock(mutex);
            if (c && c->is_open()) {
                idle.push_back(std::move(c));
            } else {
                --open;
            }
        }
        freed.notify_one();
    }

    std::string address;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    size_t open = 0;
};

}  // namespace

std::unique_ptr<BoardStore> OpenPostgresBoard(const std::string& address) {
    return std::make_unique<PostgresBoard>(address);
}
