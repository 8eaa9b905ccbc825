// The settings store: the values the game reads and writes, held in memory and committed to
// the file at the end of each frame. The parts beside it open, check, salvage, watch and move
// the file; this one decides what becomes of the player's values.
#include "engine/settings.h"

#include <sqlite3.h>

#include <climits>
#include <iterator>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/log.h"
#include "engine/store/commit_policy.h"
#include "engine/store/file_watch.h"
#include "engine/store/handles.h"
#include "engine/store/move_aside.h"
#include "engine/store/page_scanner.h"
#include "engine/store/rows.h"
#include "engine/store/salvage.h"
#include "engine/store/schema.h"
#include "engine/store/store_memory.h"

namespace engine {
namespace {

// Before main, so that SQLite never starts on the C heap.
[[maybe_unused]] const bool kStoreMemory = InstallStoreMemory();

int OnWalCommit(void* frames, sqlite3*, const char*, int pages) {
    *static_cast<int*>(frames) = pages;
    return SQLITE_OK;
}

}  // namespace

using namespace store;

struct Settings::Impl {
    explicit Impl(std::filesystem::path file) : path(std::move(file)), watch(path) {}

    const std::filesystem::path path;
    std::filesystem::path movedAside;
    // Declared before the statements so that they are finalized before it closes.
    DbPtr db;
    StmtPtr begin, commit, rollback, upsert, upsertHighest;
    StmtPtr keep[std::size(kHighestTables)];
    Values values;
    // Map nodes never move and are never erased, so the queue points straight at them.
    std::vector<Values::value_type*> pending;
    std::set<std::string, std::less<>> highest;
    std::string notSaving;
    int walFrames = 0;
    CheckpointPolicy checkpoints;
    bool commitFailing = false;
    // While the file cannot be used: whether trying it again may help, and when.
    bool canReopen = false;
    int reopenCountdown = 0;
    // The file and its log as this store last left them, to tell when something else has
    // removed, replaced, truncated or written over them while the game runs.
    FileWatch watch;
    bool walMode = true;
    int rebuilds = 0;

    void Start();
    void Open();
    void Load(sqlite3* conn);
    void Merge(Values&& rows, const Highest& kept);
    void LoadReadOnly();
    void TryReopen();
    int WriteAll();
    int WriteEntry(const Values::value_type& entry);
    void RollbackIfOpen();
    void ClearPending();
    void MarkPending(Values::value_type& entry);
    bool BothCopiesHold(const Values::value_type& entry);
    void RebuildIfGone();
    void Rebuild(const std::string& what);

    template <class V>
    void Set(std::string_view key, V&& value);
};

void Settings::Impl::Start() {
    Refused last;
    for (int attempt = 1;; ++attempt) {
        try {
            Open();
            return;
        } catch (const Refused& refused) {
            last = refused;
        }
        if (last.why != Why::Unavailable || attempt == kOpenAttempts) break;
        sqlite3_sleep(50 * attempt);
    }
    if (last.why == Why::Damaged || last.why == Why::NotOurs) {
        Highest kept;
        Values rescued = last.why == Why::Damaged ? Salvage(path, kept) : Values{};
        // Only checked copies are taken from a file that is not ours, and from any file whose
        // schema SQLite could not read.
        ScanForCopies(path, kept);
        if (MoveAside(path, last.reason, movedAside)) {
            try {
                Open();
                // Into the new file at the next commit: what could be read is not lost with the
                // page that could not.
                Merge(std::move(rescued), kept);
                for (auto& entry : values) {
                    if (!std::holds_alternative<std::monostate>(entry.second.value)) {
                        MarkPending(entry);
                    }
                }
                if (!values.empty()) {
                    Log::Warning(
                        fmt::format("settings: {} values of the damaged file were read "
                                    "and kept",
                                    values.size()));
                }
                return;
            } catch (const Refused& refused) {
                last = refused;
            }
        }
    } else {
        // The file is fine as far as anyone knows: show what it holds, save nothing over it.
        // What is not a file is not read either; once it is gone, the store is made anew.
        if (last.why != Why::NotAFile) LoadReadOnly();
        canReopen = last.why == Why::Unavailable || last.why == Why::NotAFile;
        reopenCountdown = kReopenEvery;
    }
    notSaving = last.why != Why::NotAFile && CannotBeWritten(path)
                    ? PlayerReason(SQLITE_READONLY, Why::Unavailable)
                    : PlayerReason(last);
    Log::Error(
        fmt::format("settings: cannot open {} ({}); the file is left as it is and "
                    "nothing is saved until it can be opened",
                    path.string(), last.reason));
}

void Settings::Impl::Open() {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    RefuseWhatIsNotAFile(path);

    sqlite3* raw = nullptr;
    // The store lives on the frame loop's thread alone; SQLite's own mutexes would only cost.
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbPtr conn(raw);
    if (rc != SQLITE_OK) Fail(conn.get(), rc, "open");
    sqlite3_extended_result_codes(conn.get(), 1);
    sqlite3_busy_timeout(conn.get(), kOpenBusyMs);
    // Until the file is known to be ours, closing must not fold a log into it.
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    AddCheckOf(conn.get());
    // One process holds the file from open to close: no lock calls per commit, no shared-memory
    // index (so it runs where there is none), and a second copy of the game is kept out.
    Exec(conn.get(), "PRAGMA locking_mode=EXCLUSIVE");

    const Schema schema = CheckSchema(conn.get());
    // The whole store is a few kilobytes; small pages make each commit's log frames small.
    if (schema == Schema::Fresh) Exec(conn.get(), "PRAGMA page_size=1024");

    const std::string journal = QueryText(conn.get(), "PRAGMA journal_mode=WAL");
    walMode = journal == "wal";
    if (!walMode) {
        Log::Warning(
            fmt::format("settings: {} runs with journal mode {}, not wal", path.string(), journal));
    }
    // Debian builds default to FULL; in WAL mode NORMAL syncs only at checkpoints and a crash
    // still loses no more than the last commits, never the file.
    Exec(conn.get(), "PRAGMA synchronous=NORMAL");
    // Set before the hook: the pragma installs a hook of its own.
    Exec(conn.get(), "PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(conn.get(), &OnWalCommit, &walFrames);

    // Takes the file's lock now, not at the first save, and keeps it.
    Exec(conn.get(), SchemaSql(conn.get(), schema).c_str());
    Load(conn.get());

    StmtPtr beginStmt = Prepare(conn.get(), "BEGIN IMMEDIATE");
    StmtPtr commitStmt = Prepare(conn.get(), "COMMIT");
    StmtPtr rollbackStmt = Prepare(conn.get(), "ROLLBACK");
    StmtPtr upsertStmt = Prepare(conn.get(),
                                 "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    // Whoever writes, a value that only grows never goes down in the file.
    StmtPtr upsertHighestStmt =
        Prepare(conn.get(),
                "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value "
                "WHERE typeof(value) <> 'integer' OR value <= excluded.value");
    StmtPtr keepStmts[std::size(kHighestTables)];
    for (size_t i = 0; i < std::size(kHighestTables); ++i) {
        const std::string sql = fmt::format(
            "INSERT INTO {0}(key, value, sum) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value, sum = excluded.sum "
            "WHERE {0}.value <= excluded.value OR {0}.sum <> check_of({0}.key, {0}.value)",
            kHighestTables[i]);
        keepStmts[i] = Prepare(conn.get(), sql.c_str());
    }
    sqlite3_busy_timeout(conn.get(), kCommitBusyMs);
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db = std::move(conn);
    begin = std::move(beginStmt);
    commit = std::move(commitStmt);
    rollback = std::move(rollbackStmt);
    upsert = std::move(upsertStmt);
    upsertHighest = std::move(upsertHighestStmt);
    for (size_t i = 0; i < std::size(kHighestTables); ++i) keep[i] = std::move(keepStmts[i]);
    watch.ForgetLog();
    watch.Note();
}

void Settings::Impl::Load(sqlite3* conn) {
    Values rows;
    ReadRows(conn, "SELECT key, value FROM settings", rows, false);
    Highest kept;
    for (const char* table : kHighestTables) ReadHighest(conn, table, false, kept, false);
    Merge(std::move(rows), kept);
}

// The file's rows under what is pending (a write of this session wins over the file), then the
// highest sound copy of each value that only grows over its row.
void Settings::Impl::Merge(Values&& rows, const Highest& kept) {
    for (auto& [key, entry] : rows) {
        const auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(key, Entry{std::move(entry.value), false});
        } else if (!it->second.pending) {
            it->second.value = std::move(entry.value);
        }
    }
    for (const auto& [key, value] : kept) {
        auto it = values.find(key);
        if (it == values.end()) it = values.emplace(key, Entry{}).first;
        const auto* current = std::get_if<int64_t>(&it->second.value);
        if (current && *current == value) continue;
        if (current && it->second.pending && *current > value) continue;
        // The row was lost or lowered: the copies put it back, in the file too.
        it->second.value = value;
        MarkPending(*it);
    }
}

void Settings::Impl::LoadReadOnly() {
    Highest kept;
    Values rows = ReadUntouched(path, kept);
    Merge(std::move(rows), kept);
}

void Settings::Impl::RebuildIfGone() {
    if (!db) return;
    if (const char* what = watch.WhatBecameOfFile()) Rebuild(what);
}

// Something else took the file from under the store. Writing on would put the player's progress
// into a file no one will find, or over one that is not the store; the next start would then
// set it aside and lose every value. So the old connection goes without folding its log into
// whatever is there now, that is kept aside with the old log, and everything this store holds
// goes into a new store at the next commit.
void Settings::Impl::Rebuild(const std::string& what) {
    begin.reset();
    commit.reset();
    rollback.reset();
    upsert.reset();
    upsertHighest.reset();
    for (StmtPtr& copy : keep) copy.reset();
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.reset();
    walFrames = 0;
    watch.Forget();
    ++rebuilds;

    std::string kept;
    const bool moved = MoveAwayWhatReplaced(path, kept);
    Log::Error(fmt::format(
        "settings: {} {} while the game ran; writing everything the game holds into a new "
        "store{}",
        path.string(), what, kept.empty() ? "" : "; what was there is kept as " + kept));
    for (auto& entry : values) {
        if (!std::holds_alternative<std::monostate>(entry.second.value)) MarkPending(entry);
    }
    canReopen = true;
    reopenCountdown = kReopenEvery;
    if (!moved) {
        notSaving = PlayerReason(SQLITE_CANTOPEN, Why::Unavailable);
        return;
    }
    try {
        Open();
    } catch (const Refused& refused) {
        notSaving = PlayerReason(refused);
        Log::Error(fmt::format("settings: cannot make a new store at {} ({}); trying again later",
                               path.string(), refused.reason));
    }
}

int Settings::Impl::WriteEntry(const Values::value_type& entry) {
    const auto* number = std::get_if<int64_t>(&entry.second.value);
    const bool grows = number && highest.contains(entry.first);
    sqlite3_stmt* const stmt = grows ? upsertHighest.get() : upsert.get();
    // The map keeps key and value alive and unchanged until the statement is reset.
    sqlite3_bind_text(stmt, 1, entry.first.data(), static_cast<int>(entry.first.size()),
                      SQLITE_STATIC);
    if (number) {
        sqlite3_bind_int64(stmt, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(entry.second.value);
        sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE || !grows) return rc;
    for (const StmtPtr& copy : keep) {
        sqlite3_bind_text(copy.get(), 1, entry.first.data(), static_cast<int>(entry.first.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(copy.get(), 2, *number);
        sqlite3_bind_int64(copy.get(), 3, CheckOf(entry.first, *number));
        rc = sqlite3_step(copy.get());
        sqlite3_reset(copy.get());
        if (rc != SQLITE_DONE) return rc;
    }
    return rc;
}

int Settings::Impl::WriteAll() {
    int rc = sqlite3_step(begin.get());
    sqlite3_reset(begin.get());
    if (rc != SQLITE_DONE) return rc;
    for (const Values::value_type* entry : pending) {
        // A value of a kind the store never writes is pending only when replaced by a write.
        if (std::holds_alternative<std::monostate>(entry->second.value)) continue;
        rc = WriteEntry(*entry);
        if (rc != SQLITE_DONE) return rc;
    }
    rc = sqlite3_step(commit.get());
    sqlite3_reset(commit.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Settings::Impl::RollbackIfOpen() {
    if (!sqlite3_get_autocommit(db.get())) {
        sqlite3_step(rollback.get());
        sqlite3_reset(rollback.get());
    }
}

void Settings::Impl::ClearPending() {
    for (Values::value_type* entry : pending) entry->second.pending = false;
    pending.clear();
}

void Settings::Impl::MarkPending(Values::value_type& entry) {
    if (entry.second.pending) return;
    entry.second.pending = true;
    pending.push_back(&entry);
}

bool Settings::Impl::BothCopiesHold(const Values::value_type& entry) {
    const int64_t value = std::get<int64_t>(entry.second.value);
    for (const char* table : kHighestTables) {
        const std::string sql = fmt::format("SELECT value, sum FROM {} WHERE key = ?1", table);
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return false;
        }
        const StmtPtr stmt(raw);
        sqlite3_bind_text(raw, 1, entry.first.data(), static_cast<int>(entry.first.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_int64(raw, 0) != value ||
            sqlite3_column_int64(raw, 1) != CheckOf(entry.first, value)) {
            return false;
        }
    }
    return true;
}

void Settings::Impl::TryReopen() {
    if (!canReopen || --reopenCountdown > 0) return;
    reopenCountdown = kReopenEvery;
    try {
        Open();
    } catch (const Refused& refused) {
        if (refused.why != Why::Unavailable && refused.why != Why::NotAFile) canReopen = false;
        notSaving = PlayerReason(refused);
        return;
    }
    Log::Info(fmt::format("settings: {} can be opened again; saving what was kept", path.string()));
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
    MarkPending(*it);
}

Settings::Settings(std::filesystem::path path) : impl(std::make_unique<Impl>(std::move(path))) {
    impl->pending.reserve(32);
    impl->Start();
}

Settings::~Settings() {
    // Only running out of memory while logging can throw here, and quit is no time to handle it.
    try {
        Impl& s = *impl;
        // One last try, of the file too when it could not be opened, and into a new store when
        // the file went away in play, even with nothing new to write.
        s.reopenCountdown = 1;
        s.RebuildIfGone();
        Commit();
        if (!s.pending.empty()) {
            std::string keys;
            for (const Values::value_type* entry : s.pending) {
                keys += keys.empty() ? "" : ", ";
                keys += entry->first;
            }
            Log::Error(fmt::format("settings: {} values could not be saved to {} and are lost: {}",
                                   s.pending.size(), s.path.string(), keys));
        }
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
    if (impl->highest.contains(key)) {
        const auto it = impl->values.find(key);
        const auto* current =
            it == impl->values.end() ? nullptr : std::get_if<int64_t>(&it->second.value);
        if (current && *current >= value) return;
    }
    impl->Set(key, int64_t{value});
}

void Settings::SetString(std::string_view key, std::string_view value) {
    impl->Set(key, value);
}

void Settings::KeepHighest(std::string_view key) {
    Impl& s = *impl;
    if (!s.highest.emplace(key).second) return;
    // A store from before the copies, or one that lost one: the next commit writes them, rather
    // than leaving the value bare until it next rises (a daily best may not for months).
    const auto it = s.values.find(key);
    if (s.db && it != s.values.end() && std::holds_alternative<int64_t>(it->second.value) &&
        !s.BothCopiesHold(*it)) {
        s.MarkPending(*it);
    }
}

void Settings::Commit() {
    Impl& s = *impl;
    if (s.pending.empty()) return;
    s.RebuildIfGone();
    if (!s.db) {
        // Everything stays pending, for the file once it can be opened; reads see it meanwhile.
        s.TryReopen();
        if (!s.db) return;
    }
    int rc = s.WriteAll();
    if (rc != SQLITE_OK) {
        s.RollbackIfOpen();
        if (RetryAfterCheckpoint(rc)) {
            sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            s.watch.Note();
            rc = s.WriteAll();
            if (rc != SQLITE_OK) s.RollbackIfOpen();
        }
    }
    if (rc == SQLITE_OK) {
        // Without a log, each commit writes the file itself.
        if (!s.walMode) s.watch.Note();
        const size_t saved = s.pending.size();
        s.ClearPending();
        s.notSaving.clear();
        if (s.commitFailing) {
            s.commitFailing = false;
            Log::Info(fmt::format("settings: saving to {} works again ({} keys saved)",
                                  s.path.string(), saved));
        }
        return;
    }
    s.notSaving = PlayerReason(rc, Why::Unavailable);
    // Once per outage: the frame loop retries every frame and the log would drown in it.
    if (!s.commitFailing) {
        s.commitFailing = true;
        Log::Error(
            fmt::format("settings: cannot save {} keys to {} ({}); keeping them for the "
                        "next try",
                        s.pending.size(), s.path.string(), sqlite3_errstr(rc)));
    }
}

void Settings::EndFrame(double seconds, bool inPlay) {
    Commit();
    Impl& s = *impl;
    if (s.checkpoints.Wants(seconds, s.db ? s.walFrames : 0, inPlay)) Checkpoint();
}

void Settings::Checkpoint() {
    Impl& s = *impl;
    // Never fold the log into a file that is no longer the store.
    s.RebuildIfGone();
    if (!s.db) return;
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, &copied);
    s.watch.Note();
    const bool firstFailure = s.checkpoints.Tried(rc == SQLITE_OK);
    if (rc == SQLITE_OK) {
        // A log copied in full starts over at the next commit; a reader still using some of it
        // leaves it due, and the next call tries again.
        if (copied >= logFrames) s.walFrames = 0;
    } else if (firstFailure) {
        Log::Warning(fmt::format("settings: checkpoint of {} failed ({})", s.path.string(),
                                 sqlite3_errmsg(s.db.get())));
    }
}

bool Settings::CheckpointDue() const {
    return CheckpointPolicy::Due(impl->walFrames);
}

int Settings::LogFrames() const {
    return impl->walFrames;
}

bool Settings::HasPending() const {
    return !impl->pending.empty();
}

const std::string& Settings::NotSavingReason() const {
    return impl->notSaving;
}

int Settings::Rebuilds() const {
    return impl->rebuilds;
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
    s.values.clear();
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
