#include "engine/store/salvage.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/store/handles.h"
#include "engine/store/page_scanner.h"
#include "engine/store/schema.h"

namespace engine::store {
namespace {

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

}  // namespace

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

bool ReadHighest(sqlite3* conn, const char* table, bool descending, Highest& kept, bool tolerant) {
    if (!HasTable(conn, table)) return true;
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
        KeepHigher(kept, key, value);
    }
    if (rc == SQLITE_DONE) return true;
    if (!tolerant) Fail(conn, rc, sql);
    return false;
}

Values Salvage(const std::filesystem::path& path, Highest& kept) {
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

Values ReadUntouched(const std::filesystem::path& path, Highest& kept) {
    Values rows;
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
    return rows;
}

}  // namespace engine::store
