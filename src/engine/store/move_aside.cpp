/*
 * Renames a store and its -wal and -shm files to one new name in the same folder. Both movers ask
 * AsideName for the target once, before renaming anything, so the three files still match and
 * SQLite can find the log by the file's name. MoveAside stops at the first failure, while
 * MoveAwayWhatReplaced tries all three files and reports at the end.
 */
#include "engine/store/move_aside.h"

#include <fmt/format.h>

#include <ctime>
#include <system_error>

#include "engine/log.h"

namespace engine::store {
namespace {

// UTC, to the second; AsideName adds a counter when two land in the same second.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // Fills the caller's struct, not a shared static one as gmtime does.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A name beside the store that no file, log or index has yet.
std::filesystem::path AsideName(const std::filesystem::path& path) {
    std::error_code ec;
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    // The companions are checked too, because a rename replaces an existing file without warning.
    // If the base name is taken, the next tries end in -2, then -3.
    for (int n = 2; std::filesystem::exists(target, ec) ||
                    std::filesystem::exists(WithSuffix(target, "-wal"), ec) ||
                    std::filesystem::exists(WithSuffix(target, "-shm"), ec);
         ++n) {
        target = fmt::format("{}-{}", base, n);
    }
    return target;
}

}  // namespace

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    // Appending with += adds no separator, so "a.db" becomes "a.db-wal" and not "a.db/-wal".
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

bool MoveAside(const std::filesystem::path& path, const std::string& reason,
               std::filesystem::path& movedTo) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;

    const std::filesystem::path target = AsideName(path);

    // The main file goes first: if this fails, nothing has moved and `movedTo` is untouched.
    std::filesystem::rename(path, target, ec);
    if (ec) {
        Log::Error(
            fmt::format("settings: {} is not a usable settings store ({}); cannot move it "
                        "aside: {}",
                        path.string(), reason, ec.message()));
        return false;
    }
    // Set before the companions move, so a false result further down can still come with a filled
    // `movedTo`.
    movedTo = target;
    Log::Error(fmt::format("settings: {} is not a usable settings store ({}); moved it to {}",
                           path.string(), reason, target.string()));
    // The log and its index belong to the file they came with: left behind, the log would be
    // replayed into the fresh store.
    for (const std::string_view companion : {"-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(path, companion);
        // Having no log or index is normal, as SQLite removes them on a clean close.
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

bool MoveAwayWhatReplaced(const std::filesystem::path& path, std::string& kept) {
    std::error_code ec;
    bool moved = true;
    kept.clear();
    const std::filesystem::path target = AsideName(path);
    // The empty suffix stands for the file itself.
    for (const std::string_view suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(path, suffix);
        // symlink_status looks at the link and not at what it points to, so a dangling link still
        // counts as present; the rename then moves the link itself.
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            Log::Error(
                fmt::format("settings: cannot move {} aside: {}", from.string(), ec.message()));
            // The loop goes on, so one stuck file does not keep the others in place.
            moved = false;
        } else if (kept.empty()) {
            // The shared base name is recorded at the first success, even when only a log or index
            // was moved.
            kept = target.string();
        }
    }
    return moved;
}

}  // namespace engine::store
