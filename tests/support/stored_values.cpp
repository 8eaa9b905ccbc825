/*
 * Reads the rows of a settings database without touching the live files: the database and its log
 * go into a temporary directory, SQLite opens the copy there, and its rows fill the returned map.
 */
#include "support/stored_values.h"

#include <sqlite3.h>

#include <string_view>

#include "support/runtime_fixture.h"

namespace testing_support {

namespace fs = std::filesystem;

std::map<std::string, std::string> StoredValues(const fs::path& db) {
    std::map<std::string, std::string> values;
    std::error_code ec;
    if (!fs::exists(db, ec)) return values;
    const TempDir scratch;
    const fs::path copy = scratch.Path() / db.filename();
    // The shared-memory index belongs to the running game; the copy builds its own.
    for (const std::string_view part : {"", "-wal"}) {
        // The suffix joins the file name itself: game.db gives game.db and game.db-wal, and SQLite
        // looks for the log under just that name.
        const fs::path from = fs::path(db) += part;
        if (fs::exists(from, ec)) fs::copy_file(from, fs::path(copy) += part, ec);
    }
    sqlite3* handle = nullptr;
    // There is no create flag, so a missing copy fails to open instead of becoming an empty
    // database.
    if (sqlite3_open_v2(copy.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, "SELECT key, value FROM settings", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* key = sqlite3_column_text(stmt, 0);
            const auto* value = sqlite3_column_text(stmt, 1);
            if (!key) continue;
            // A NULL value becomes an empty string, while a row with a NULL key was skipped above.
            values[reinterpret_cast<const char*>(key)] =
                value ? reinterpret_cast<const char*>(value) : "";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return values;
}

}  // namespace testing_support
