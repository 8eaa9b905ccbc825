#include "engine/settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <map>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

constexpr int64_t kSchemaVersion = 1;

// A fall step's commit appends about one frame, so this is one checkpoint per ~1000 steps and a
// log of ~1 MB (1 KiB pages), SQLite's own default. The table is a handful of pages, so the
// checkpoint copies only those, and its few syncs are spread over many minutes of play.
constexpr int kCheckpointFrames = 1000;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// Why a file was refused. `busy` means another process holds it: such a file is alive, and moving
// it aside would lose what that process writes.
struct Refused {
    std::string reason;
    bool busy = false;
};

[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view what) {
    const int primary = rc & 0xff;
    throw Refused{fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

void Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, sql);
}

StmtPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) Fail(db, rc, sql);
    return stmt;
}

// First column of the first row, as text ("" when there is no row).
std::string QueryText(sqlite3* db, const char* sql) {
    const StmtPtr stmt = Prepare(db, sql);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) Fail(db, rc, sql);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0))) : "";
}

int64_t QueryInt(sqlite3* db, const char* sql) {
    const StmtPtr stmt = Prepare(db, sql);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) Fail(db, rc, sql);
    return sqlite3_column_int64(stmt.get(), 0);
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

// Checks that the file is this store, or an empty file to make one in. Reads only, so a refused
// file and its log are kept as they were found.
bool NeedsSchema(sqlite3* db) {
    // Reads every page, so a damaged file or one that is no database at all stops here.
    std::string check = QueryText(db, "PRAGMA quick_check");
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        throw Refused{fmt::format("quick_check: {}", check)};
    }

    const int64_t version = QueryInt(db, "PRAGMA user_version");
    if (version > kSchemaVersion) {
        throw Refused{fmt::format("schema version {} is newer than {}", version, kSchemaVersion)};
    }
    const int64_t objects = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
    const int64_t tables = QueryInt(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'");
    if (tables == 0) {
        if (objects > 0) throw Refused{"it holds other tables and no settings table"};
        return true;
    }

    const StmtPtr columns =
        Prepare(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid");
    std::vector<std::pair<std::string, int>> found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        found.emplace_back(ColumnText(columns.get(), 0), sqlite3_column_int(columns.get(), 1));
    }
    if (rc != SQLITE_DONE) Fail(db, rc, "table_info");
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
    if (found != expected) throw Refused{"its settings table has other columns"};
    return version < kSchemaVersion;
}

int OnWalCommit(void* frames, sqlite3*, const char*, int pages) {
    *static_cast<int*>(frames) = pages;
    return SQLITE_OK;
}

// UTC, to the second; MoveAside adds a counter when two land in the same second.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

}  // namespace

struct Settings::Impl {
    struct Entry {
        // monostate: a value of a kind the store never writes (a real, a blob).
        std::variant<std::monostate, int64_t, std::string> value;
        bool pending = false;
    };
    using Values = std::map<std::string, Entry, std::less<>>;

    std::filesystem::path path;
    std::filesystem::path movedAside;
    // Declared before the statements so that they are finalized before it closes.
    DbPtr db;
    StmtPtr begin, commit, rollback, upsert;
    Values values;
    // Map nodes never move and are never erased, so the queue points straight at them.
    std::vector<Values::value_type*> pending;
    int walFrames = 0;
    bool commitFailing = false;
    bool checkpointFailing = false;

    void Start();
    void Open();
    void Load(sqlite3* conn);
    bool MoveAside(const std::string& reason);
    int WriteAll();
    void ClearPending();

    template <class V>
    void Set(std::string_view key, V&& value);
};

void Settings::Impl::Start() {
    std::string reason;
    bool busy = false;
    try {
        Open();
        return;
    } catch (const Refused& refused) {
        reason = refused.reason;
        busy = refused.busy;
    }
    if (!busy && MoveAside(reason)) {
        try {
            Open();
            return;
        } catch (const Refused& refused) {
            reason = refused.reason;
        }
    }
    Log::Error(fmt::format("settings: cannot open {} ({}); settings will not be saved",
                           path.string(), reason));
}

void Settings::Impl::Open() {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

    sqlite3* raw = nullptr;
    // The store lives on the frame loop's thread alone; SQLite's own mutexes would only cost.
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbPtr conn(raw);
    if (rc != SQLITE_OK) Fail(conn.get(), rc, "open");
    sqlite3_extended_result_codes(conn.get(), 1);
    // Until the file is known to be ours, closing must not fold a log into it.
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const bool needsSchema = NeedsSchema(conn.get());
    // The whole store is a few kilobytes; small pages make each commit's log frames small.
    if (needsSchema) Exec(conn.get(), "PRAGMA page_size=1024");

    const std::string journal = QueryText(conn.get(), "PRAGMA journal_mode=WAL");
    if (journal != "wal") {
        Log::Warning(
            fmt::format("settings: {} runs with journal mode {}, not wal", path.string(), journal));
    }
    // Debian builds default to FULL; in WAL mode NORMAL syncs only at checkpoints and a crash
    // still loses no more than the last commits, never the file.
    Exec(conn.get(), "PRAGMA synchronous=NORMAL");
    // Set before the hook: the pragma installs a hook of its own.
    Exec(conn.get(), "PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(conn.get(), &OnWalCommit, &walFrames);

    if (needsSchema) {
        Exec(conn.get(),
             "BEGIN IMMEDIATE;"
             "CREATE TABLE IF NOT EXISTS settings("
             "key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
             "PRAGMA user_version = 1;"
             "COMMIT");
    }
    Load(conn.get());

    StmtPtr beginStmt = Prepare(conn.get(), "BEGIN IMMEDIATE");
    StmtPtr commitStmt = Prepare(conn.get(), "COMMIT");
    StmtPtr rollbackStmt = Prepare(conn.get(), "ROLLBACK");
    StmtPtr upsertStmt = Prepare(conn.get(),
                                 "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db = std::move(conn);
    begin = std::move(beginStmt);
    commit = std::move(commitStmt);
    rollback = std::move(rollbackStmt);
    upsert = std::move(upsertStmt);
}

void Settings::Impl::Load(sqlite3* conn) {
    const StmtPtr rows = Prepare(conn, "SELECT key, value FROM settings");
    Values loaded;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        std::string key(ColumnText(rows.get(), 0));
        switch (sqlite3_column_type(rows.get(), 1)) {
            case SQLITE_INTEGER:
                loaded[std::move(key)].value = sqlite3_column_int64(rows.get(), 1);
                break;
            case SQLITE_TEXT:
                loaded[std::move(key)].value = std::string(ColumnText(rows.get(), 1));
                break;
            default:
                // Neither kind the store writes: the key is there (a first-play marker stays a
                // marker), it reads as the fallback, and a write replaces it.
                loaded[std::move(key)].value = std::monostate{};
                break;
        }
    }
    if (rc != SQLITE_DONE) Fail(conn, rc, "load");
    values = std::move(loaded);
}

bool Settings::Impl::MoveAside(const std::string& reason) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;

    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    for (int n = 2; std::filesystem::exists(target, ec) ||
                    std::filesystem::exists(WithSuffix(target, "-wal"), ec) ||
                    std::filesystem::exists(WithSuffix(target, "-shm"), ec);
         ++n) {
        target = fmt::format("{}-{}", base, n);
    }

    std::filesystem::rename(path, target, ec);
    if (ec) {
        Log::Error(
            fmt::format("settings: {} is not a usable settings store ({}); cannot move it "
                        "aside: {}",
                        path.string(), reason, ec.message()));
        return false;
    }
    movedAside = target;
    Log::Error(fmt::format("settings: {} is not a usable settings store ({}); moved it to {}",
                           path.string(), reason, target.string()));
    // The log and its index belong to the file they came with: left behind, the log would be
    // replayed into the fresh store.
    for (const std::string_view companion : {"-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(path, companion);
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, WithSuffix(target, companion), ec);
        if (ec) {
            Log::Error(
                fmt::format("settings: cannot move {} aside: {}", from.string(), ec.message()));
            return false;
        }
    }
    return true;
}

int Settings::Impl::WriteAll() {
    int rc = sqlite3_step(begin.get());
    sqlite3_reset(begin.get());
    if (rc != SQLITE_DONE) return rc;
    sqlite3_stmt* const stmt = upsert.get();
    for (const Values::value_type* entry : pending) {
        // The map keeps key and value alive and unchanged until the statement is reset.
        sqlite3_bind_text(stmt, 1, entry->first.data(), static_cast<int>(entry->first.size()),
                          SQLITE_STATIC);
        if (const auto* number = std::get_if<int64_t>(&entry->second.value)) {
            sqlite3_bind_int64(stmt, 2, *number);
        } else {
            const std::string& text = std::get<std::string>(entry->second.value);
            sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) return rc;
    }
    rc = sqlite3_step(commit.get());
    sqlite3_reset(commit.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Settings::Impl::ClearPending() {
    for (Values::value_type* entry : pending) entry->second.pending = false;
    pending.clear();
}

template <class V>
void Settings::Impl::Set(std::string_view key, V&& value) {
    using Kind = std::conditional_t<std::is_same_v<std::decay_t<V>, int64_t>, int64_t, std::string>;
    auto it = values.find(key);
    if (it == values.end()) {
        it = values.emplace(std::string(key), Entry{Kind(std::forward<V>(value)), false}).first;
    } else {
        auto& current = it->second.value;
        if (auto* same = std::get_if<Kind>(&current)) {
            if (*same == value) return;
            *same = std::forward<V>(value);  // a string keeps its buffer
        } else {
            current = Kind(std::forward<V>(value));
        }
    }
    if (!it->second.pending) {
        it->second.pending = true;
        pending.push_back(&*it);
    }
}

Settings::Settings(std::filesystem::path path) : impl(std::make_unique<Impl>()) {
    impl->path = std::move(path);
    impl->pending.reserve(32);
    impl->Start();
}

Settings::~Settings() {
    // Only running out of memory while logging can throw here, and quit is no time to handle it.
    try {
        Commit();
    } catch (...) {
    }
}

bool Settings::HasKey(std::string_view key) const {
    return impl->values.contains(key);
}

int32_t Settings::GetInt(std::string_view key, int32_t fallback) const {
    const auto it = impl->values.find(key);
    if (it == impl->values.end()) return fallback;
    const auto* number = std::get_if<int64_t>(&it->second.value);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return fallback;
    return static_cast<int32_t>(*number);
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const auto it = impl->values.find(key);
    if (it != impl->values.end()) {
        if (const auto* text = std::get_if<std::string>(&it->second.value)) return *text;
    }
    return std::string(fallback);
}

void Settings::SetInt(std::string_view key, int32_t value) {
    impl->Set(key, int64_t{value});
}

void Settings::SetString(std::string_view key, std::string_view value) {
    impl->Set(key, value);
}

void Settings::Commit() {
    Impl& s = *impl;
    if (s.pending.empty()) return;
    if (!s.db) {
        // This session saves nothing (already logged); reads still see the writes.
        s.ClearPending();
        return;
    }
    const int rc = s.WriteAll();
    if (rc == SQLITE_OK) {
        const size_t saved = s.pending.size();
        s.ClearPending();
        if (s.commitFailing) {
            s.commitFailing = false;
            Log::Info(fmt::format("settings: saving to {} works again ({} keys saved)",
                                  s.path.string(), saved));
        }
        return;
    }
    // Read before the rollback replaces it.
    const std::string reason = sqlite3_errmsg(s.db.get());
    if (!sqlite3_get_autocommit(s.db.get())) {
        sqlite3_step(s.rollback.get());
        sqlite3_reset(s.rollback.get());
    }
    // Once per outage: the frame loop retries every frame and the log would drown in it.
    if (!s.commitFailing) {
        s.commitFailing = true;
        Log::Error(
            fmt::format("settings: cannot save {} keys to {} ({}); keeping them for the "
                        "next try",
                        s.pending.size(), s.path.string(), reason));
    }
}

void Settings::Checkpoint() {
    Impl& s = *impl;
    if (!s.db) return;
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, &copied);
    if (rc == SQLITE_OK) {
        s.checkpointFailing = false;
        // A log copied in full starts over at the next commit; a reader still using some of it
        // leaves it due, and the next call tries again.
        if (copied >= logFrames) s.walFrames = 0;
    } else if (!s.checkpointFailing) {
        s.checkpointFailing = true;
        Log::Warning(fmt::format("settings: checkpoint of {} failed ({})", s.path.string(),
                                 sqlite3_errmsg(s.db.get())));
    }
}

bool Settings::CheckpointDue() const {
    return impl->walFrames > kCheckpointFrames;
}

bool Settings::HasPending() const {
    return !impl->pending.empty();
}

const std::filesystem::path& Settings::MovedAside() const {
    return impl->movedAside;
}

const std::filesystem::path& Settings::Path() const {
    return impl->path;
}

void Settings::DiscardPendingForTest() {
    Impl& s = *impl;
    s.ClearPending();
    // Back to what the file holds, as a restart after the crash would read it.
    if (!s.db) return;
    try {
        s.Load(s.db.get());
    } catch (const Refused& refused) {
        Log::Error(fmt::format("settings: cannot reload {} ({})", s.path.string(), refused.reason));
    }
}

sqlite3* Settings::ConnectionForTest() const {
    return impl->db.get();
}

}  // namespace engine
