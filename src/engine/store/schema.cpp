#include "engine/store/schema.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/store/handles.h"

namespace engine::store {
namespace {

void CheckOfSql(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const std::string_view text =
        key ? std::string_view(key, static_cast<size_t>(sqlite3_value_bytes(args[0])))
            : std::string_view();
    sqlite3_result_int64(context, CheckOf(text, sqlite3_value_int64(args[1])));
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

}  // namespace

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

void AddCheckOf(sqlite3* db) {
    sqlite3_create_function(db, "check_of", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &CheckOfSql, nullptr, nullptr);
}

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

}  // namespace engine::store
