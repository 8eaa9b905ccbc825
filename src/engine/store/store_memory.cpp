#include "engine/store/store_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STORE_MEMORY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define STORE_MEMORY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define STORE_MEMORY_POISON(p, n) ((void)(p), (void)(n))
#define STORE_MEMORY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

// Four classes to each doubling from 32 bytes to 128 KiB: a request wastes at most a fifth.
constexpr int kClassCount = 4 * 12 + 1;
constexpr size_t kLargestClass = size_t{128} * 1024;
// Given-back blocks kept beyond this go back to the C heap (a burst at start or at a salvage).
constexpr size_t kKeptBytes = size_t{8} * 1024 * 1024;
constexpr uint32_t kFromMalloc = 0xffffffffu;

constexpr std::array<size_t, kClassCount> MakeClasses() {
    std::array<size_t, kClassCount> sizes{};
    sizes[0] = 32;
    int i = 1;
    for (size_t base = 32; base < kLargestClass; base *= 2) {
        for (size_t quarter = 1; quarter <= 4; ++quarter)
            sizes[static_cast<size_t>(i++)] = base + base * quarter / 4;
    }
    return sizes;
}
constexpr std::array<size_t, kClassCount> kClassSizes = MakeClasses();
static_assert(kClassSizes.back() == kLargestClass);

// Before every payload; 16 bytes, so the payload keeps malloc's alignment.
struct Header {
    uint32_t sizeClass;
    uint32_t unused;
    uint64_t size;  // the payload's usable size
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::mutex mutex;
    std::array<FreeBlock*, kClassCount> free{};
    size_t keptBytes = 0;
    StoreMemoryCounts counts;
};

Heap& TheHeap() {
    // Never destroyed: SQLite may free after static destructors have run.
    static Heap* heap = new Heap;
    return *heap;
}

// The smallest class that holds n bytes, worked out rather than searched for (every request
// and every size SQLite plans for asks it): past 32, the doubling below n and its quarter.
int ClassOf(size_t n) {
    if (n <= kClassSizes[0]) return 0;
    if (n > kLargestClass) return -1;
    // 2^doubling < n <= 2^(doubling + 1)
    const int doubling = static_cast<int>(std::bit_width(n - 1)) - 1;
    const size_t base = size_t{1} << doubling;
    const size_t quarter = ((n - base) * 4 + base - 1) >> doubling;  // 1 to 4
    return 1 + (doubling - 5) * 4 + static_cast<int>(quarter) - 1;
}

Header* HeaderOf(void* payload) {
    return static_cast<Header*>(payload) - 1;
}

void* Take(int n) {
    if (n <= 0) return nullptr;
    const size_t size = static_cast<size_t>(n);
    const int sizeClass = ClassOf(size);
    Heap& heap = TheHeap();
    if (sizeClass >= 0) {
        const std::lock_guard lock(heap.mutex);
        ++heap.counts.requests;
        if (FreeBlock* block = heap.free[static_cast<size_t>(sizeClass)]) {
            const size_t usable = kClassSizes[static_cast<size_t>(sizeClass)];
            STORE_MEMORY_UNPOISON(block, usable);
            heap.free[static_cast<size_t>(sizeClass)] = block->next;
            heap.keptBytes -= usable;
            return block;
        }
        ++heap.counts.fromMalloc;
    } else {
        const std::lock_guard lock(heap.mutex);
        ++heap.counts.requests;
        ++heap.counts.fromMalloc;
    }
    const size_t usable = sizeClass >= 0 ? kClassSizes[static_cast<size_t>(sizeClass)] : size;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + usable));
    if (!header) return nullptr;
    header->sizeClass = sizeClass >= 0 ? static_cast<uint32_t>(sizeClass) : kFromMalloc;
    header->unused = 0;
    header->size = usable;
    return header + 1;
}

void Give(void* payload) {
    if (!payload) return;
    Header* header = HeaderOf(payload);
    if (header->sizeClass != kFromMalloc) {
        const auto usable = static_cast<size_t>(header->size);
        Heap& heap = TheHeap();
        const std::lock_guard lock(heap.mutex);
        if (heap.keptBytes + usable <= kKeptBytes) {
            auto* block = static_cast<FreeBlock*>(payload);
            block->next = heap.free[header->sizeClass];
            heap.free[header->sizeClass] = block;
            heap.keptBytes += usable;
            // The link stays readable: the leak checker does not follow pointers kept in
            // poisoned memory, and would take every kept block behind the first for a leak.
            STORE_MEMORY_POISON(static_cast<char*>(payload) + sizeof(FreeBlock),
                                usable - sizeof(FreeBlock));
            return;
        }
    }
    std::free(header);
}

int SizeOf(void* payload) {
    return payload ? static_cast<int>(HeaderOf(payload)->size) : 0;
}

void* Resize(void* payload, int n) {
    if (!payload) return Take(n);
    if (n <= 0) {
        Give(payload);
        return nullptr;
    }
    const auto have = static_cast<size_t>(HeaderOf(payload)->size);
    if (static_cast<size_t>(n) <= have) return payload;
    void* grown = Take(n);
    if (!grown) return nullptr;  // SQLite keeps the old block on failure
    std::memcpy(grown, payload, have);
    Give(payload);
    return grown;
}

int Roundup(int n) {
    const int sizeClass = ClassOf(static_cast<size_t>(std::max(n, 1)));
    return sizeClass >= 0 ? static_cast<int>(kClassSizes[static_cast<size_t>(sizeClass)]) : n;
}

int Init(void*) {
    return SQLITE_OK;
}

void Shutdown(void*) {}

}  // namespace

bool InstallStoreMemory() {
    static const sqlite3_mem_methods methods = {&Take,    &Give, &Resize,   &SizeOf,
                                                &Roundup, &Init, &Shutdown, nullptr};
    TheHeap();
    // Nothing here reads SQLite's memory figures; keeping them costs a lock around every
    // request and every release.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

StoreMemoryCounts CountStoreMemory() {
    Heap& heap = TheHeap();
    const std::lock_guard lock(heap.mutex);
    return heap.counts;
}

}  // namespace engine
