/*
 * Stands in for glibc's allocation functions and C++ new and delete across the whole program, so
 * that allocations can be tallied while a flag is on. The C functions add to the tally, then hand
 * the request to glibc's `__libc_` entry points. The operators reach memory through those C
 * functions and count nothing themselves, so one new adds one. Frees pass through uncounted.
 */
#include "alloc_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
// Both are constant-initialized, so a malloc made before main, during static construction, already
// finds them valid.
std::atomic<bool> countingAllocations{false};
std::atomic<int64_t> allocationCount{0};
}  // namespace bench

// Every heap allocation goes through malloc in the end, C libraries' (SQLite's, SDL's) as well as
// operator new's, so malloc is where they are counted; glibc lets a program replace it and
// still reach its own.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
// Must not allocate, or malloc would recurse into itself. It runs before the request is served, so
// a failed attempt counts too.
inline void Counted() {
    if (bench::countingAllocations.load(std::memory_order_relaxed)) {
        bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    Counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Counted();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Counted();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    // With 8-byte pointers, 4 fails the first test; 24 passes it but fails the second, as 24 & 23
    // is 16. A refusal is not counted and leaves *out untouched.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Counted();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

namespace {
void* Allocate(std::size_t size, std::size_t alignment) {
    // malloc(0) may return null, which would read as failure below; new must give a non-null
    // pointer.
    if (size == 0) size = 1;
    // The plain forms pass 0 and so take malloc.
    void* p = alignment > alignof(std::max_align_t) ? memalign(alignment, size) : malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// glibc's free also accepts memalign blocks, so the alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
