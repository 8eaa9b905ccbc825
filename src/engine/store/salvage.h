#pragma once
// Reading what a store holds: in full from a file that is sound, and as much as can be read
// from one that is damaged or may not be written.

#include <sqlite3.h>

#include <filesystem>

#include "engine/store/rows.h"

namespace engine::store {

// Reads `sql` (key, value) into `rows`. Tolerant: stops at the first error and says whether the
// whole table was read; else throws Refused.
bool ReadRows(sqlite3* conn, const char* sql, Values& rows, bool tolerant);
// The copies in `table` of the values that only grow; a copy whose check fails is no copy. A
// store from before they were kept has none.
bool ReadHighest(sqlite3* conn, const char* table, bool descending, Highest& kept, bool tolerant);

// From a file SQLite calls damaged: row by row from both ends of each table, so that one
// damaged page loses only its own rows.
Values Salvage(const std::filesystem::path& path, Highest& kept);

// From a file that is fine as far as anyone knows but cannot be opened for writing: what it
// holds, read without changing it or anything beside it, and the checked copies whatever
// SQLite makes of it.
Values ReadUntouched(const std::filesystem::path& path, Highest& kept);

}  // namespace engine::store
