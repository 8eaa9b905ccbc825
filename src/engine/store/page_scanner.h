#pragma once
// Where SQLite cannot read the file at all (its first page holds the schema), the copies of the
// values that only grow are looked for in the raw pages: every b-tree cell that decodes as
// (key, value, check) with a check that holds is a copy. A check of 63 bits makes a false find
// from noise or another program's rows negligible, and a stale copy on a freed page is never
// higher than the value.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "engine/store/rows.h"

namespace engine::store {

// Every page of `size` bytes of `bytes` from `start`, `stride` apart (a log's frames have
// headers), into `kept`.
void ScanPages(std::string_view bytes, size_t size, size_t start, size_t stride, Highest& kept);

// The file at `path` and its log, scanned at every page size SQLite may use: the header's own
// may be the damaged part.
void ScanForCopies(const std::filesystem::path& path, Highest& kept);

}  // namespace engine::store
