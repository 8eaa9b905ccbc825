#pragma once
// A file that is not a usable store, or one something else put in the store's place, is moved
// aside together with its -wal and -shm files: kept, never deleted, since deleting a live log
// corrupts the store it belongs to.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::store {

// `path` with `suffix` after its name: the store's log and index beside it.
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix);

// Moves the store at `path`, refused for `reason`, and its log and index to a new name beside
// it, and logs it. `movedTo` is where the file went, once it has; false when there was nothing
// to move or a move failed.
bool MoveAside(const std::filesystem::path& path, const std::string& reason,
               std::filesystem::path& movedTo);

// What was found at `path` while the store ran, with its log and index, moved to a new name
// beside it, even a link to nothing. `kept` says where, for the log line ("" when nothing was
// there); false when a move failed.
bool MoveAwayWhatReplaced(const std::filesystem::path& path, std::string& kept);

}  // namespace engine::store
