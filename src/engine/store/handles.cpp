/*
 * Runs SQL on a SQLite connection and turns failure codes into thrown Refused values. Exec,
 * Prepare, QueryText and QueryInt all report through Fail, which builds the message and has
 * Classify pick the Why. The PlayerReason overloads later turn that same code and Why into a
 * sentence for the player. HasTable goes round this path and answers false instead of throwing.
 */
#include "engine/store/handles.h"

#include <fmt/format.h>

namespace engine::store {
namespace {

Why Classify(int rc) {
    // Extended codes carry the primary one in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Why::Damaged : Why::Unavailable;
}

}  // namespace

void Fail(sqlite3* db, int rc, std::string_view what) {
    // The connection's message describes its latest failed call, so call this before using `db`
    // again.
    throw Refused{fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  Classify(rc), rc};
}

std::string PlayerReason(int code, Why why) {
    // Tested before the code, since a Newer refusal may carry only the default SQLITE_ERROR.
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

void Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, sql);
}

StmtPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Owned before `rc` is looked at, so the throw below leaks nothing.
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) Fail(db, rc, sql);
    return stmt;
}

std::string QueryText(sqlite3* db, const char* sql) {
    const StmtPtr stmt = Prepare(db, sql);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) Fail(db, rc, sql);
    // The text is copied out while the statement lives; an SQL NULL gives "".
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

// The view points into SQLite's own buffer: copy it before the statement is stepped again or
// finalized.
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
    // SQLITE_STATIC makes no copy, so `name` must stay valid through the step below.
    sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(raw) == SQLITE_ROW;
}

}  // namespace engine::store
