/*
 * Checks the store's files by their metadata alone, without opening them. RefuseWhatIsNotAFile and
 * CannotBeWritten keep no state and look at a path as it is at the moment of the call. FileWatch
 * compares over time: Note records device, inode, size and modification time, and WhatBecameOfFile
 * stats the paths again and names the first difference. The store's own writes to the main file
 * show up as differences too, so Note has to follow them before the next check.
 */
#include "engine/store/file_watch.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "engine/store/handles.h"
#include "engine/store/move_aside.h"

namespace engine::store {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void RefuseWhatIsNotAFile(const std::filesystem::path& path) {
    for (const std::string_view suffix : {"", "-wal", "-journal", "-shm"}) {
        const std::filesystem::path file = WithSuffix(path, suffix);
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            // A link to nothing: SQLite would make the file it names, wherever that is. The
            // reason is shown on screen, where a long target would not fit.
            std::error_code ec;
            // errno still belongs to the stat above, so it is tested before symlink_status can
            // change it.
            if (errno == ENOENT &&
                std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
                throw Refused{
                    fmt::format("{} is a link to a missing file", file.filename().string()),
                    Why::NotAFile, SQLITE_CANTOPEN};
            }
            // A plain missing file passes, and so does one that stat cannot reach for another
            // reason.
            continue;
        }
        if (S_ISREG(st.st_mode)) continue;
        throw Refused{
            fmt::format("{} is {}, not a file", file.filename().string(), KindOf(st.st_mode)),
            Why::NotAFile, SQLITE_CANTOPEN};
    }
}

bool CannotBeWritten(const std::filesystem::path& path) {
    const auto refused = [](const std::filesystem::path& p) {
        // A path that does not exist yet fails with ENOENT and does not count as read-only, so a
        // new store can still be made.
        return ::access(p.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
    };
    // A bare file name such as "settings.db" has no parent path; its folder is the current one.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return refused(folder) || refused(path);
}

FileWatch::FileWatch(const std::filesystem::path& path)
    : path(path), walPath(WithSuffix(path, "-wal")) {}

void FileWatch::Note() {
    const auto note = [](const std::filesystem::path& file, Mark& mark) {
        struct stat st {};
        // A failed stat leaves the old numbers in the mark, so they mean something only while
        // known is true.
        mark.known = ::stat(file.c_str(), &st) == 0;
        if (!mark.known) return;
        mark.dev = st.st_dev;
        mark.ino = st.st_ino;
        mark.size = st.st_size;
        mark.mtime = st.st_mtim;
    };
    note(path, fileMark);
    // The log grows with every commit: only which file it is counts, and it may come later.
    if (!logMark.known) note(walPath, logMark);
}

void FileWatch::Forget() {
    fileMark = {};
    logMark = {};
}

void FileWatch::ForgetLog() {
    logMark = {};
}

const char* FileWatch::WhatBecameOfFile() {
    if (!fileMark.known) return nullptr;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Anything but a missing file (a folder made unreadable) says nothing about the file.
        return errno == ENOENT || errno == ENOTDIR ? "was removed" : nullptr;
    }
    // An inode number is unique only within one device, so both are compared.
    if (st.st_dev != fileMark.dev || st.st_ino != fileMark.ino) return "was replaced";
    if (st.st_size != fileMark.size || !SameTime(st.st_mtim, fileMark.mtime)) {
        return "was truncated or written over";
    }
    // With no log noted yet there is nothing to compare; Note picks it up if it has appeared
    // since, and the file's mark, just found equal, is taken again.
    if (!logMark.known) {
        Note();
        return nullptr;
    }
    if (::stat(walPath.c_str(), &st) != 0) return errno == ENOENT ? "lost its log" : nullptr;
    if (st.st_dev != logMark.dev || st.st_ino != logMark.ino) return "had its log replaced";
    return nullptr;
}

}  // namespace engine::store
