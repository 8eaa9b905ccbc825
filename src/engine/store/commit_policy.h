#pragma once
// When the store waits, retries and checkpoints, so that persistence never makes a frame miss
// its budget and an outage is neither given up on nor retried every frame.

namespace engine::store {

// Another program's write or a backup tool's read holds a file for a few tens of milliseconds;
// a start waits that out rather than giving up on the player's progress.
constexpr int kOpenAttempts = 4;
constexpr int kOpenBusyMs = 250;
// In play the store holds the file alone, so a commit that waits is waiting for nothing.
constexpr int kCommitBusyMs = 20;
// While the file cannot be used, how many commits with something to save pass between tries.
constexpr int kReopenEvery = 120;

// A commit that failed with SQLite's `rc` is tried once more after a checkpoint: a log copied
// into the file is written over from its start, in space it already has, and on a nearly full
// disk that is often what lets the commit through.
bool RetryAfterCheckpoint(int rc);

// Automatic checkpoints are off; this says when the store checkpoints instead.
class CheckpointPolicy {
public:
    // The log has grown past what play may leave in it.
    static bool Due(int logFrames);

    // End of a frame of `seconds` of real time with `logFrames` pages in the log: whether to
    // checkpoint now.
    bool Wants(double seconds, int logFrames, bool inPlay);
    // A checkpoint was tried; true for the first failure of a run of them, which is worth a
    // log line.
    bool Tried(bool succeeded);

private:
    // Real time since the last checkpoint was tried.
    double sinceCheckpoint = 0;
    bool failing = false;
};

}  // namespace engine::store
