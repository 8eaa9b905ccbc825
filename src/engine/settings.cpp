#include "engine/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/log.h"
#include "engine/store_memory.h"

namespace engine {
namespace {

constexpr int64_t kSchemaVersion = 2;

// Before main, so that SQLite never starts on the C heap.
[[maybe_unused]] const bool kStoreMemory = InstallStoreMemory();

// A fall step's commit appends about one frame, so this is one checkpoint per ~1000 steps and a
// log of ~1 MB (1 KiB pages), SQLite's own default. The table is a handful of pages, so the
// checkpoint copies only those, and its few syncs are spread over many minutes of play.
constexpr int kCheckpointFrames = 1000;
// Outside play a checkpoint costs the player nothing, but each one syncs the file: a game over
// or a trip to the menu every few seconds must not sync every time. A quarter of the log, or
// half a minute since the last one, is worth it; the half minute also bounds what a power cut
// can take from a player idling in the menus.
constexpr int kQuietCheckpointFrames = kCheckpointFrames / 4;
constexpr double kCheckpointSeconds = 30;

// Another program's write or a backup tool's read holds a file for a few tens of milliseconds;
// a start waits that out rather than giving up on the player's progress.
constexpr int kOpenAttempts = 4;
constexpr int kOpenBusyMs = 250;
// In play the store holds the file alone, so a commit that waits is waiting for nothing.
constexpr int kCommitBusyMs = 20;
// While the file cannot be used, how many commits with something to save pass between tries.
constexpr int kReopenEvery = 120;

// The values that only grow, each in two copies on their own pages with a check of its own.
constexpr const char* kHighestTables[] = {"highest", "highest_copy"};

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// Why a file was refused. Only `Damaged` (SQLite's own verdict) and `NotOurs` may move it aside:
// any other failure says nothing about the player's data, and the file is left as it is.
// `NotAFile`: a FIFO, a device or a folder where the store belongs; no one may open it.
enum class Why { Damaged, NotOurs, Newer, Unavailable, NotAFile };

struct Refused {
    std::string reason;
    Why why = Why::Unavailable;
    int code = SQLITE_ERROR;
};

Why Classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Why::Damaged : Why::Unavailable;
}

[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view what) {
    throw Refused{fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  Classify(rc), rc};
}

// What the player is told, after "Progress is not being saved: ".
std::string PlayerReason(int code, Why why) {
    if (why == Why::Newer) return "the saved data comes from a newer version of the game";
    switch (code & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the saved data is in use by another program";
        case SQLITE_IOERR:
            return "the disk reports an error";
        default:
            return "the saved data cannot be written";
    }
}

std::string PlayerReason(const Refused& refused) {
    // Said in the player's words already.
    return refused.why == Why::NotAFile ? refused.reason : PlayerReason(refused.code, refused.why);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Opening a FIFO waits for a writer for ever, whatever signal comes, and a device swallows what
// is written to it as if it were saved: the store and its journals must be regular files (or
// not be there yet), which is asked without opening them. Links are followed, as SQLite does.
void RefuseWhatIsNotAFile(const std::filesystem::path& path) {
    for (const std::string_view suffix : {"", "-wal", "-journal", "-shm"}) {
        std::filesystem::path file = path;
        file += suffix;
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            // A link to nothing: SQLite would make the file it names, wherever that is. The
            // reason is shown on screen, where a long target would not fit.
            std::error_code ec;
            if (errno == ENOENT &&
                std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
                throw Refused{
                    fmt::format("{} is a link to a missing file", file.filename().string()),
                    Why::NotAFile, SQLITE_CANTOPEN};
            }
            continue;
        }
        if (S_ISREG(st.st_mode)) continue;
        throw Refused{
            fmt::format("{} is {}, not a file", file.filename().string(), KindOf(st.st_mode)),
            Why::NotAFile, SQLITE_CANTOPEN};
    }
}

// The check stored beside each copy of a value that only grows: FNV-1a over the key and the
// value, so that a flipped bit in either no longer matches.
int64_t CheckOf(std::string_view key, int64_t value) {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const char c : key) mix(static_cast<unsigned char>(c));
    mix(0xff);
    for (int shift = 0; shift < 64; shift += 8) {
        mix(static_cast<unsigned char>(static_cast<uint64_t>(value) >> shift));
    }
    return static_cast<int64_t>(hash >> 1);
}

// check_of(key, value) in SQL, so that an update can tell a sound copy from a damaged one.
void CheckOfSql(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const std::string_view text =
        key ? std::string_view(key, static_cast<size_t>(sqlite3_value_bytes(args[0])))
            : std::string_view();
    sqlite3_result_int64(context, CheckOf(text, sqlite3_value_int64(args[1])));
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

bool HasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1,
                           &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    const StmtPtr stmt(raw);
    sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(raw) == SQLITE_ROW;
}

// What a file that is this store needs before use.
enum class Schema { Fresh, Older, Current };

// Checks that the file is this store, or an empty file to make one in. Reads only, so a refused
// file and its log are kept as they were found.
Schema CheckSchema(sqlite3* db) {
    // Reads every page, so a damaged file or one that is no database at all stops here.
    std::string check = QueryText(db, "PRAGMA quick_check");
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        throw Refused{fmt::format("quick_check: {}", check), Why::Damaged, SQLITE_CORRUPT};
    }

    const int64_t version = QueryInt(db, "PRAGMA user_version");
    if (version > kSchemaVersion) {
        throw Refused{fmt::format("schema version {} is newer than {}", version, kSchemaVersion),
                      Why::Newer};
    }
    const int64_t objects = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
    const int64_t tables = QueryInt(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'");
    if (tables == 0) {
        if (objects > 0) throw Refused{"it holds other tables and no settings table", Why::NotOurs};
        return Schema::Fresh;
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
    if (found != expected) throw Refused{"its settings table has other columns", Why::NotOurs};
    return version < kSchemaVersion ? Schema::Older : Schema::Current;
}

// The settings rows are kept in a rowid table. In a table without rowid every row is a key of
// its b-tree: on 1 KiB pages anything longer than about 230 bytes, the saved board among them,
// spills onto an overflow page that each save frees and writes anew, and that every lookup
// passing the row reads back to compare keys.
constexpr const char* kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);";
constexpr const char* kCreateHighest =
    "CREATE TABLE IF NOT EXISTS highest("
    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, sum INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS highest_copy("
    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, sum INTEGER NOT NULL) WITHOUT ROWID;";

bool SettingsHasRowid(sqlite3* db) {
    return QueryInt(
               db,
               "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = 'settings'") == 0;
}

// Everything a start does to the file's schema, in the one transaction that takes its lock: a
// crash leaves the file as it was or as it is to be.
std::string SchemaSql(sqlite3* db, Schema schema) {
    std::string sql = "BEGIN EXCLUSIVE;";
    if (schema == Schema::Fresh) {
        sql += kCreateSettings;
    } else if (schema == Schema::Older && !SettingsHasRowid(db)) {
        sql +=
            "CREATE TABLE settings_rows(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
            "INSERT INTO settings_rows(key, value) SELECT key, value FROM settings;"
            "DROP TABLE settings;"
            "ALTER TABLE settings_rows RENAME TO settings;";
    }
    sql += kCreateHighest;
    if (schema != Schema::Current) sql += fmt::format("PRAGMA user_version = {};", kSchemaVersion);
    sql += "COMMIT";
    return sql;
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

namespace {

struct Entry {
    // monostate: a value of a kind the store never writes (a real, a blob).
    std::variant<std::monostate, int64_t, std::string> value;
    bool pending = false;
};
using Values = std::map<std::string, Entry, std::less<>>;
// Key -> the highest value among its copies whose check holds.
using Highest = std::map<std::string, int64_t, std::less<>>;

}  // namespace

struct Settings::Impl {
    std::filesystem::path path;
    std::filesystem::path walPath;  // made once: every commit looks at it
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
    // Real time since the last checkpoint was tried.
    double sinceCheckpoint = 0;
    bool commitFailing = false;
    bool checkpointFailing = false;
    // While the file cannot be used: whether trying it again may help, and when.
    bool canReopen = false;
    int reopenCountdown = 0;
    // The file and its log as this store last left them, to tell when something else has
    // removed, replaced, truncated or written over them while the game runs.
    struct Mark {
        bool known = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
    };
    Mark fileMark, logMark;
    bool walMode = true;
    int rebuilds = 0;

    void Start();
    void Open();
    void Load(sqlite3* conn);
    void Merge(Values&& rows, const Highest& kept);
    void LoadReadOnly();
    Values Salvage(Highest& kept);
    bool MoveAside(const std::string& reason);
    void TryReopen();
    int WriteAll();
    int WriteEntry(const Values::value_type& entry);
    void RollbackIfOpen();
    void ClearPending();
    void MarkPending(Values::value_type& entry);
    bool BothCopiesHold(const Values::value_type& entry);
    void NoteFile();
    const char* WhatBecameOfFile();
    void RebuildIfGone();
    void Rebuild(const std::string& what);

    template <class V>
    void Set(std::string_view key, V&& value);
};

namespace {

// The file, or the folder it is made in, is read-only to this process. SQLite then fails on
// whatever it cannot make beside the file first (an I/O error of its log's index), which says
// nothing true to the player.
bool CannotBeWritten(const std::filesystem::path& path) {
    const auto refused = [](const std::filesystem::path& p) {
        return ::access(p.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
    };
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return refused(folder) || refused(path);
}

// `path` as a URI that opens the file as one nothing changes: no locks, no log, no index beside
// it. Only for reading a file that cannot be read otherwise.
std::string ImmutableUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Reads `sql` (key, value) into `rows`. Tolerant: stops at the first error and says whether the
// whole table was read; else throws.
bool ReadRows(sqlite3* conn, const char* sql, Values& rows, bool tolerant) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(conn, sql, -1, &raw, nullptr);
    const StmtPtr stmt(raw);
    if (rc != SQLITE_OK) {
        if (tolerant) return false;
        Fail(conn, rc, sql);
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto& entry = rows[std::string(ColumnText(raw, 0))];
        switch (sqlite3_column_type(raw, 1)) {
            case SQLITE_INTEGER:
                entry.value = sqlite3_column_int64(raw, 1);
                break;
            case SQLITE_TEXT:
                entry.value = std::string(ColumnText(raw, 1));
                break;
            default:
                // Neither kind the store writes: the key is there (a first-play marker stays a
                // marker), it reads as the fallback, and a write replaces it.
                entry.value = std::monostate{};
                break;
        }
    }
    if (rc == SQLITE_DONE) return true;
    if (!tolerant) Fail(conn, rc, sql);
    return false;
}

// The copies of the values that only grow; a copy whose check fails is no copy.
bool ReadHighest(sqlite3* conn, const char* table, bool descending, Highest& kept, bool tolerant) {
    if (!HasTable(conn, table)) return true;  // a store from before they were kept
    const std::string sql = fmt::format("SELECT key, value, sum FROM {} ORDER BY key {}", table,
                                        descending ? "DESC" : "ASC");
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(conn, sql.c_str(), -1, &raw, nullptr);
    const StmtPtr stmt(raw);
    if (rc != SQLITE_OK) {
        if (tolerant) return false;
        Fail(conn, rc, sql);
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 1) != SQLITE_INTEGER) continue;
        const std::string_view key = ColumnText(raw, 0);
        const int64_t value = sqlite3_column_int64(raw, 1);
        if (CheckOf(key, value) != sqlite3_column_int64(raw, 2)) continue;
        auto [it, added] = kept.emplace(std::string(key), value);
        if (!added) it->second = std::max(it->second, value);
    }
    if (rc == SQLITE_DONE) return true;
    if (!tolerant) Fail(conn, rc, sql);
    return false;
}

// Where SQLite cannot read the file at all (its first page holds the schema), the copies are
// looked for in the raw pages: every b-tree cell that decodes as (key, value, check) with a
// check that holds is a copy. A check of 63 bits makes a false find from noise or another
// program's rows negligible, and a stale copy on a freed page is never higher than the value.
class CopyScanner {
public:
    CopyScanner(std::string_view bytes, Highest& kept) : bytes(bytes), kept(kept) {}

    // Every page of `size` bytes from `start`, `stride` apart (a log's frames have headers).
    void Pages(size_t size, size_t start, size_t stride) {
        for (size_t at = start; at + size <= bytes.size(); at += stride) {
            Page(bytes.substr(at, size), at == 0 ? 100 : 0);
        }
    }

private:
    std::string_view bytes;
    Highest& kept;

    static bool Varint(std::string_view data, size_t& at, uint64_t& out) {
        out = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= data.size()) return false;
            const auto byte = static_cast<unsigned char>(data[at++]);
            if (i == 8) {
                out = (out << 8) | byte;
                return true;
            }
            out = (out << 7) | (byte & 0x7f);
            if (!(byte & 0x80)) return true;
        }
        return true;
    }

    static bool Integer(std::string_view data, size_t& at, uint64_t type, int64_t& out) {
        static constexpr size_t kWidths[] = {0, 1, 2, 3, 4, 6, 8};
        if (type == 8 || type == 9) {
            out = static_cast<int64_t>(type - 8);
            return true;
        }
        if (type < 1 || type > 6) return false;
        const size_t width = kWidths[type];
        if (at + width > data.size()) return false;
        uint64_t value = static_cast<unsigned char>(data[at]) & 0x80 ? ~uint64_t{0} : 0;
        for (size_t i = 0; i < width; ++i) {
            value = (value << 8) | static_cast<unsigned char>(data[at + i]);
        }
        at += width;
        out = static_cast<int64_t>(value);
        return true;
    }

    static size_t TwoBytes(std::string_view data, size_t at) {
        return size_t{static_cast<unsigned char>(data[at])} << 8 |
               size_t{static_cast<unsigned char>(data[at + 1])};
    }

    void Page(std::string_view page, size_t header) {
        if (page.size() < header + 12) return;
        const auto type = static_cast<unsigned char>(page[header]);
        // Index b-tree pages: a table without rowid keeps whole rows in both kinds.
        if (type != 0x0a && type != 0x02) return;
        const size_t cells = TwoBytes(page, header + 3);
        const size_t pointers = header + (type == 0x02 ? 12 : 8);
        for (size_t i = 0; i < cells && pointers + 2 * i + 2 <= page.size(); ++i) {
            const size_t cell = TwoBytes(page, pointers + 2 * i);
            Cell(page, type == 0x02 ? cell + 4 : cell);
        }
    }

    void Cell(std::string_view page, size_t at) {
        uint64_t payload = 0;
        if (at >= page.size() || !Varint(page, at, payload)) return;
        // A copy is a few dozen bytes; one that spills to an overflow page is none of ours.
        if (payload > page.size() - at) return;
        const std::string_view record = page.substr(at, payload);
        size_t head = 0;
        uint64_t headerSize = 0;
        uint64_t types[3] = {};
        if (!Varint(record, head, headerSize) || headerSize > record.size()) return;
        for (uint64_t& t : types) {
            if (head >= headerSize || !Varint(record, head, t)) return;
        }
        if (head != headerSize || types[0] < 13 || types[0] % 2 == 0) return;
        size_t body = headerSize;
        const size_t keySize = (types[0] - 13) / 2;
        if (body + keySize > record.size()) return;
        const std::string_view key = record.substr(body, keySize);
        body += keySize;
        int64_t value = 0;
        int64_t sum = 0;
        if (!Integer(record, body, types[1], value) || !Integer(record, body, types[2], sum)) {
            return;
        }
        if (CheckOf(key, value) != sum) return;
        auto [it, added] = kept.emplace(std::string(key), value);
        if (!added) it->second = std::max(it->second, value);
    }
};

// The file and its log, scanned at every page size SQLite may use: the header's own may be
// the damaged part.
void ScanForCopies(const std::filesystem::path& path, Highest& kept) {
    constexpr std::uintmax_t kMostBytes = 64u << 20;  // a store is a few kilobytes
    for (const std::string_view suffix : {"", "-wal"}) {
        const std::filesystem::path file = WithSuffix(path, suffix);
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec || size == 0 || size > kMostBytes) continue;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        CopyScanner scanner(bytes, kept);
        for (size_t page = 512; page <= 65536; page *= 2) {
            if (suffix.empty()) {
                scanner.Pages(page, 0, page);
            } else {
                scanner.Pages(page, 32 + 24, page + 24);
            }
        }
    }
}

}  // namespace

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
        Values rescued = last.why == Why::Damaged ? Salvage(kept) : Values{};
        // Only checked copies are taken from a file that is not ours, and from any file whose
        // schema SQLite could not read.
        ScanForCopies(path, kept);
        if (MoveAside(last.reason)) {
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
    sqlite3_create_function(conn.get(), "check_of", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &CheckOfSql, nullptr, nullptr);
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
    logMark = {};
    NoteFile();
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
    Values rows;
    Highest kept;
    // Whatever SQLite makes of the file, the checked copies show the values that only grow.
    ScanForCopies(path, kept);
    // As any reader would, through the file's log. A folder that is read-only cannot hold the
    // log's index beside the file, and then nothing can be read that way; the file alone is
    // still read, as it stood at its last checkpoint, so the player sees the saved games.
    for (const bool fileAlone : {false, true}) {
        const std::string name = fileAlone ? ImmutableUri(path) : path.string();
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(name.c_str(), &raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        const DbPtr conn(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Values read;
        if (!ReadRows(conn.get(), "SELECT key, value FROM settings", read, true) && read.empty()) {
            continue;
        }
        rows = std::move(read);
        for (const char* table : kHighestTables) ReadHighest(conn.get(), table, false, kept, true);
        break;
    }
    Merge(std::move(rows), kept);
}

// Row by row from both ends of each table, so that one damaged page loses only its own rows.
Values Settings::Impl::Salvage(Highest& kept) {
    Values rows;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const DbPtr conn(raw);
    if (rc != SQLITE_OK) return rows;
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(conn.get(), "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    if (!ReadRows(conn.get(), "SELECT key, value FROM settings ORDER BY key", rows, true)) {
        ReadRows(conn.get(), "SELECT key, value FROM settings ORDER BY key DESC", rows, true);
    }
    for (const char* table : kHighestTables) {
        if (!ReadHighest(conn.get(), table, false, kept, true)) {
            ReadHighest(conn.get(), table, true, kept, true);
        }
    }
    return rows;
}

namespace {

// A name beside the store that no file, log or index has yet.
std::filesystem::path AsideName(const std::filesystem::path& path) {
    std::error_code ec;
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    for (int n = 2; std::filesystem::exists(target, ec) ||
                    std::filesystem::exists(WithSuffix(target, "-wal"), ec) ||
                    std::filesystem::exists(WithSuffix(target, "-shm"), ec);
         ++n) {
        target = fmt::format("{}-{}", base, n);
    }
    return target;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool Settings::Impl::MoveAside(const std::string& reason) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;

    const std::filesystem::path target = AsideName(path);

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

void Settings::Impl::NoteFile() {
    const auto note = [](const std::filesystem::path& file, Mark& mark) {
        struct stat st {};
        mark.known = ::stat(file.c_str(), &st) == 0;
        if (!mark.known) return;
        mark.dev = st.st_dev;
        mark.ino = st.st_ino;
        mark.size = st.st_size;
        mark.mtime = st.st_mtim;
    };
    note(path, fileMark);
    // The log grows with every commit: only which file it is counts, and it may come later.
    if (!logMark.known) note(walPath, logMark);
}

// Null while the file and its log are the ones this store last wrote. Runs at every commit, so
// it allocates nothing.
const char* Settings::Impl::WhatBecameOfFile() {
    if (!fileMark.known) return nullptr;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Anything but a missing file (a folder made unreadable) says nothing about the file.
        return errno == ENOENT || errno == ENOTDIR ? "was removed" : nullptr;
    }
    if (st.st_dev != fileMark.dev || st.st_ino != fileMark.ino) return "was replaced";
    if (st.st_size != fileMark.size || !SameTime(st.st_mtim, fileMark.mtime)) {
        return "was truncated or written over";
    }
    if (!logMark.known) {
        NoteFile();
        return nullptr;
    }
    if (::stat(walPath.c_str(), &st) != 0) return errno == ENOENT ? "lost its log" : nullptr;
    if (st.st_dev != logMark.dev || st.st_ino != logMark.ino) return "had its log replaced";
    return nullptr;
}

void Settings::Impl::RebuildIfGone() {
    if (!db) return;
    if (const char* what = WhatBecameOfFile()) Rebuild(what);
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
    fileMark = {};
    logMark = {};
    ++rebuilds;

    std::error_code ec;
    std::string kept;
    bool moved = true;
    const std::filesystem::path target = AsideName(path);
    for (const std::string_view suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(path, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            Log::Error(
                fmt::format("settings: cannot move {} aside: {}", from.string(), ec.message()));
            moved = false;
        } else if (kept.empty()) {
            kept = fmt::format("; what was there is kept as {}", target.string());
        }
    }
    Log::Error(fmt::format(
        "settings: {} {} while the game ran; writing everything the game holds into a new "
        "store{}",
        path.string(), what, kept));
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

Settings::Settings(std::filesystem::path path) : impl(std::make_unique<Impl>()) {
    impl->path = std::move(path);
    impl->walPath = WithSuffix(impl->path, "-wal");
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
        const int primary = rc & 0xff;
        if (primary == SQLITE_FULL || primary == SQLITE_IOERR) {
            // A log copied into the file is written over from its start, in space it already
            // has: on a nearly full disk that is often what lets the commit through.
            sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            s.NoteFile();
            rc = s.WriteAll();
            if (rc != SQLITE_OK) s.RollbackIfOpen();
        }
    }
    if (rc == SQLITE_OK) {
        // Without a log, each commit writes the file itself.
        if (!s.walMode) s.NoteFile();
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
    s.sinceCheckpoint += seconds;
    if (!s.db || s.walFrames == 0) return;
    const bool rested = s.sinceCheckpoint >= kCheckpointSeconds;
    if (s.checkpointFailing) {
        if (rested) Checkpoint();
        return;
    }
    if (CheckpointDue() || (!inPlay && (rested || s.walFrames >= kQuietCheckpointFrames))) {
        Checkpoint();
    }
}

void Settings::Checkpoint() {
    Impl& s = *impl;
    // Never fold the log into a file that is no longer the store.
    s.RebuildIfGone();
    if (!s.db) return;
    s.sinceCheckpoint = 0;
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, &copied);
    s.NoteFile();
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
