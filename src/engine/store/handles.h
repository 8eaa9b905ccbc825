#pragma once
// The store's SQLite handles and the few query shapes it runs, and how a failure of SQLite is
// told apart: only a file SQLite calls damaged, or one that is another program's database, may
// ever be moved aside.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine::store {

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

// Throws the Refused that SQLite's `rc` stands for, naming `what` was being done.
[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view what);

// What the player is told, after "Progress is not being saved: ".
std::string PlayerReason(int code, Why why);
std::string PlayerReason(const Refused& refused);

// Each throws Refused on failure.
void Exec(sqlite3* db, const char* sql);
StmtPtr Prepare(sqlite3* db, const char* sql);
// First column of the first row, as text ("" when there is no row).
std::string QueryText(sqlite3* db, const char* sql);
// First column of the first row (0 when there is no row).
int64_t QueryInt(sqlite3* db, const char* sql);

std::string_view ColumnText(sqlite3_stmt* stmt, int column);
// False also when the schema cannot be read.
bool HasTable(sqlite3* db, const char* name);

}  // namespace engine::store
