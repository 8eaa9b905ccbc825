// The board in a SQLite file: one process, any number of request threads over one connection.

#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>
#include <mutex>

#include "server/board_store.h"

namespace {

// Closes the connection on the constructor's error path as well as at the end. sqlite3_close_v2
// puts the close off until the last open statement on it is finalized.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
// In the board's methods the lock is declared before the statement, so the statement is finalized
// first, while the mutex is still held.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The primary key is what makes a player's second score of a day conflict, which Add relies on.
// The index has the same order as kRanked, so a day's rows can be read from it without sorting.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS daily_scores(
    day INTEGER NOT NULL,
    player TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    submitted_ms INTEGER NOT NULL,
    PRIMARY KEY (day, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS daily_scores_rank ON daily_scores(day, score DESC, submitted_ms, player);
)";

// Every row of the day in board order, with its rank; the caller adds LIMIT and OFFSET.
constexpr const char* kRanked =
    "SELECT RANK() OVER (ORDER BY score DESC), name, score, player = ?2 FROM daily_scores "
    "WHERE day = ?1 ORDER BY score DESC, submitted_ms, player LIMIT ?3 OFFSET ?4";

// Every public method holds the mutex for its whole work and the private helpers expect it held.
// The constructor calls Exec without it, as no other thread can have the object yet.
class SqliteBoard final : public BoardStore {
public:
    explicit SqliteBoard(const std::string& path) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr);
        // SQLite usually gives back a handle even when the open fails, and it must still be
        // closed, so db takes it before rc is looked at. The handle is null only when there was no
        // memory for it, hence sqlite3_errstr below.
        db.reset(raw);
        if (rc != SQLITE_OK) {
            throw BoardError(fmt::format("cannot open the board {}: {}", path,
                                         raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        }
        // Waits up to 5 seconds for a lock held by another connection instead of failing at once.
        // It is set first, as the statements below may already need a lock.
        sqlite3_busy_timeout(db.get(), 5000);
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        Exec(kSchema);
    }

    bool Add(int32_t day, const BoardScore& s) override {
        const std::lock_guard lock(mutex);
        Statement st = Prepare(
            "INSERT INTO daily_scores(day, player, name, score, submitted_ms) VALUES (?, ?, ?, ?, "
            "?) ON CONFLICT DO NOTHING");
        sqlite3_bind_int(st.get(), 1, day);
        BindText(st.get(), 2, s.player);
        BindText(st.get(), 3, s.name);
        sqlite3_bind_int(st.get(), 4, s.score);
        sqlite3_bind_int64(st.get(), 5, s.submittedMs);
        Done(st.get());
        // A row skipped by ON CONFLICT leaves the count at 0, so false means the player already
        // had a score that day. The count belongs to the connection: without the mutex another
        // thread's insert could replace it.
        return sqlite3_changes(db.get()) == 1;
    }

    bool Has(int32_t day, const std::string& player) override {
        const std::lock_guard lock(mutex);
        Statement st = Prepare("SELECT 1 FROM daily_scores WHERE day = ? AND player = ?");
        sqlite3_bind_int(st.get(), 1, day);
        BindText(st.get(), 2, player);
        return Row(st.get());
    }

    int64_t Players(int32_t day) override {
        const std::lock_guard lock(mutex);
        Statement st = Prepare("SELECT COUNT(*) FROM daily_scores WHERE day = ?");
        sqlite3_bind_int(st.get(), 1, day);
        return Row(st.get()) ? sqlite3_column_int64(st.get(), 0) : 0;
    }

    std::vector<BoardRow> Top(int32_t day, int count, const std::string& player) override {
        const std::lock_guard lock(mutex);
        return Ranked(day, player, count, 0);
    }

    std::vector<BoardRow> Around(int32_t day, const std::string& player, int radius) override {
        const std::lock_guard lock(mutex);
        // Where the player stands in board order: the rows listed before theirs.
        Statement st = Prepare(
            "SELECT (SELECT COUNT(*) FROM daily_scores o WHERE o.day = m.day AND (o.score > "
            "m.score OR (o.score = m.score AND (o.submitted_ms < m.submitted_ms OR "
            "(o.submitted_ms = m.submitted_ms AND o.player < m.player))))) FROM daily_scores m "
            "WHERE m.day = ? AND m.player = ?");
        sqlite3_bind_int(st.get(), 1, day);
        BindText(st.get(), 2, player);
        if (!Row(st.get())) return {};
        const int64_t before = sqlite3_column_int64(st.get(), 0);
        // With 12 rows before and a radius of 3, this starts at 9 and asks for 3 + 3 + 1 = 7 rows.
        // With 1 before, it starts at 0 and asks for 1 + 3 + 1 = 5.
        const int64_t from = before > radius ? before - radius : 0;
        return Ranked(day, player, static_cast<int>(before - from) + radius + 1, from);
    }

private:
    // Ranks look at the score alone, so 50, 50, 40 rank 1, 1, 3. They are worked out before LIMIT
    // and OFFSET, so a page from the middle keeps the day's ranks.
    std::vector<BoardRow> Ranked(int32_t day, const std::string& player, int limit,
                                 int64_t offset) {
        Statement st = Prepare(kRanked);
        sqlite3_bind_int(st.get(), 1, day);
        BindText(st.get(), 2, player);
        sqlite3_bind_int(st.get(), 3, limit);
        sqlite3_bind_int64(st.get(), 4, offset);
        std::vector<BoardRow> rows;
        while (Row(st.get())) {
            BoardRow r;
            r.rank = sqlite3_column_int64(st.get(), 0);
            // SQLite's text lives only until the next step, so it is copied here. The column is
            // NOT NULL, so there is a pointer to copy.
            r.name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
            r.score = sqlite3_column_int(st.get(), 2);
            r.you = sqlite3_column_int(st.get(), 3) != 0;
            rows.push_back(std::move(r));
        }
        return rows;
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw BoardError("the board's database: " + text);
        }
    }
    Statement Prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) Fail();
        return Statement(raw);
    }
    static void BindText(sqlite3_stmt* st, int at, const std::string& text) {
        // SQLITE_TRANSIENT has SQLite take its own copy, so the string need not outlive the call.
        sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // True with a row ready to read, false at the end of the results; any other answer throws.
    bool Row(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    void Done(sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) Fail();
    }
    // Reads the connection's latest error, so call it before anything else uses the connection.
    [[noreturn]] void Fail() {
        throw BoardError(fmt::format("the board's database: {}", sqlite3_errmsg(db.get())));
    }

    std::unique_ptr<sqlite3, CloseDb> db;
    // SQLITE_OPEN_FULLMUTEX guards single calls only; this keeps a sequence such as bind, step and
    // read together.
    std::mutex mutex;
};

}  // namespace

std::unique_ptr<BoardStore> OpenSqliteBoard(const std::string& path) {
    return std::make_unique<SqliteBoard>(path);
}

// The prefix must match exactly, in lower case; any other text is taken as a file path.
std::unique_ptr<BoardStore> OpenBoardStore(const std::string& database) {
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return OpenPostgresBoard(database);
    }
    return OpenSqliteBoard(database);
}
