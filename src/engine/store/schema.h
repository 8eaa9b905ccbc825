#pragma once
// What makes a SQLite file this store: the settings table, the two checked copies of the values
// that only grow, the schema's version and how an older file is brought up to it.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::store {

constexpr int64_t kSchemaVersion = 2;

// The values that only grow, each in two copies on their own pages with a check of its own.
constexpr const char* kHighestTables[] = {"highest", "highest_copy"};

// The check stored beside each copy of a value that only grows: FNV-1a over the key and the
// value, so that a flipped bit in either no longer matches.
int64_t CheckOf(std::string_view key, int64_t value);
// Makes check_of(key, value) callable in `db`'s SQL, so that an update can tell a sound copy
// from a damaged one.
void AddCheckOf(sqlite3* db);

// What a file that is this store needs before use.
enum class Schema { Fresh, Older, Current };

// Checks that the file is this store, or an empty file to make one in; throws Refused when it is
// neither. Reads only, so a refused file and its log are kept as they were found.
Schema CheckSchema(sqlite3* db);

// Everything a start does to the file's schema, in the one transaction that takes its lock: a
// crash leaves the file as it was or as it is to be.
std::string SchemaSql(sqlite3* db, Schema schema);

}  // namespace engine::store
