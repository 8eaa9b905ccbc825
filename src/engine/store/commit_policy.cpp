#include "engine/store/commit_policy.h"

#include <sqlite3.h>

namespace engine::store {
namespace {

// A fall step's commit appends about one frame, so this is one checkpoint per ~1000 steps and a
// log of ~1 MB (1 KiB pages), SQLite's own default. The table is a handful of pages, so the
// checkpoint copies only those, and its few syncs are spread over many minutes of play.
constexpr int kCheckpointFrames = 1000;
// Outside play a checkpoint costs the player nothing, but each one syncs the file: a game over
// or a trip to the menu every few seconds must not sync every time. A quarter of the log, or
// half a minute since the last one, is worth it; the half minute also bounds what a power cut
// can take from a player idling in the menus. A failed checkpoint waits that half minute before
// it is tried again.
constexpr int kQuietCheckpointFrames = kCheckpointFrames / 4;
constexpr double kCheckpointSeconds = 30;

}  // namespace

bool RetryAfterCheckpoint(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

bool CheckpointPolicy::Due(int logFrames) {
    return logFrames > kCheckpointFrames;
}

bool CheckpointPolicy::Wants(double seconds, int logFrames, bool inPlay) {
    sinceCheckpoint += seconds;
    if (logFrames == 0) return false;
    const bool rested = sinceCheckpoint >= kCheckpointSeconds;
    if (failing) return rested;
    return Due(logFrames) || (!inPlay && (rested || logFrames >= kQuietCheckpointFrames));
}

bool CheckpointPolicy::Tried(bool succeeded) {
    sinceCheckpoint = 0;
    if (succeeded) {
        failing = false;
        return false;
    }
    const bool first = !failing;
    failing = true;
    return first;
}

}  // namespace engine::store
