#pragma once
// The key-value settings store on a SQLite file, DATA_DIR/settings.db.
//
// Reads are served from memory and see every write at once. Writes are held until the end of the
// frame, when Commit() puts them all in one transaction: the dozen writes of a fall step land
// together or not at all, with at most one fsync.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class Settings {
public:
    // Opens (or creates) the store at `path` and holds it for this process alone. Only a file that
    // SQLite finds damaged, or that is some other database, is moved aside with its -wal and -shm
    // files; every row that can still be read is carried into the new store. Any other failure
    // (busy, full, I/O, permissions, a newer schema) leaves the file untouched: the store retries,
    // then runs unsaved, keeps every write in memory and tries the file again now and then.
    explicit Settings(std::filesystem::path path);
    ~Settings();  // commits what is pending, logs what could not be saved, then closes
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool HasKey(std::string_view key) const;
    // A key holding the other kind, or a kind the store never writes, reads as the fallback;
    // HasKey is true for it all the same.
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);

    // An integer that only grows (a best score, an unlocked count): a lower write is ignored, the
    // file never takes a lower value than it holds, and two checked copies beside the row keep it
    // when a damaged page takes the row. A value whose copies are missing (an older store) or
    // not both sound gains them at the next commit.
    void KeepHighest(std::string_view key);

    // End of frame (and quit): one BEGIN IMMEDIATE ... COMMIT for everything written since the
    // last commit, into the file this store opened: one that something else has taken away is
    // made anew in the folder (the folder too) with everything the store holds. A failed commit
    // checkpoints and tries once more; if that fails too, it is logged once and the writes stay
    // pending for the next try.
    void Commit();
    // End of a frame of `seconds` of real time: Commit(), then a checkpoint when one is due. In
    // play that is only once the log has grown large, since a checkpoint syncs the file; outside
    // play (a menu, a paused or finished game) also once the log passes a smaller size or the
    // last checkpoint is half a minute old, not at every write. A failed checkpoint waits that
    // half minute before it is tried again.
    void EndFrame(double seconds, bool inPlay);
    // PASSIVE checkpoint of the whole log into the file.
    void Checkpoint();
    // The log has grown past what play may leave in it.
    bool CheckpointDue() const;
    // Pages in the log not yet copied into the file.
    int LogFrames() const;
    bool HasPending() const;

    // Why what is written now would not reach the file, in the player's words; empty while
    // saving works.
    const std::string& NotSavingReason() const;
    // How often the file was found removed, replaced, truncated or written over at a commit or
    // at quit, and everything held was written into a new store in its place.
    int Rebuilds() const;
    // Where an unreadable file was moved, if one was.
    const std::filesystem::path& MovedAside() const;
    const std::filesystem::path& Path() const;

    // Test seam: drop what is pending as a crash between the writes and the commit would.
    void DiscardPendingForTest();
    // Test seam: the store's own connection, for the per-connection pragmas. Null when unsaved.
    sqlite3* ConnectionForTest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
