#pragma once
// SQLite's heap. A save in play runs the same few statements every frame, and each run takes and
// gives back the same buffers (a value's copy, a record being built). Served from size classes
// that keep what is given back, those requests reach malloc only until the classes hold enough
// blocks, so that a fall step allocates nothing. The build of SQLite the desktop links leaves out
// its own per-connection lookaside, which would otherwise serve the small ones.

#include <cstdint>

namespace engine {

// Hands SQLite this heap. Must run before SQLite's first use in the process; false when it was
// already in use, and SQLite then keeps the C heap. The settings store calls it before main.
bool InstallStoreMemory();

// Requests SQLite has made of this heap, and how many of them malloc served.
struct StoreMemoryCounts {
    int64_t requests = 0;
    int64_t fromMalloc = 0;
};
StoreMemoryCounts CountStoreMemory();

}  // namespace engine
