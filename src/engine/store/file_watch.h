#pragma once
// The store's file as the file system has it: whether it may be opened at all, whether it can be
// written, and whether something else has taken it away while the game runs.

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

namespace engine::store {

// Opening a FIFO waits for a writer for ever, whatever signal comes, and a device swallows what
// is written to it as if it were saved: the store and its journals must be regular files (or
// not be there yet), which is asked without opening them. Links are followed, as SQLite does.
// Throws Refused (NotAFile) saying, in the player's words, what is there instead.
void RefuseWhatIsNotAFile(const std::filesystem::path& path);

// The file, or the folder it is made in, is read-only to this process. SQLite then fails on
// whatever it cannot make beside the file first (an I/O error of its log's index), which says
// nothing true to the player.
bool CannotBeWritten(const std::filesystem::path& path);

// The file and its log as the store last left them, to tell when something else has removed,
// replaced, truncated or written over them.
class FileWatch {
public:
    explicit FileWatch(const std::filesystem::path& path);

    // Takes the file as it is now as the store's own; the log as well, the first time it is
    // there since Forget or ForgetLog.
    void Note();
    void Forget();
    void ForgetLog();
    // Null while the file and its log are the ones last noted. Runs at every commit, so it
    // allocates nothing.
    const char* WhatBecameOfFile();

private:
    struct Mark {
        bool known = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
    };
    std::filesystem::path path;
    std::filesystem::path walPath;  // made once: every commit looks at it
    Mark fileMark, logMark;
};

}  // namespace engine::store
