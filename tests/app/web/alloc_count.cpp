// Counts every heap allocation of the page's program, so the browser tests can show that an
// idle frame makes none. Everything ends in malloc here: operator new, SQLite, SDL, and the
// page's own calls into the heap; emscripten's allocator keeps its own entry points for a
// program that replaces malloc.

#include <emscripten.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* emscripten_builtin_memalign(size_t alignment, size_t size);
}

namespace {
// The page is one thread: a plain counter is enough.
uint64_t g_allocations = 0;
}  // namespace

extern "C" {
void* malloc(size_t size) {
    ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    ++g_allocations;
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    ++g_allocations;
    return emscripten_builtin_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    ++g_allocations;
    return emscripten_builtin_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    ++g_allocations;
    void* p = emscripten_builtin_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}

// Allocations since the program started; read by the browser tests.
EMSCRIPTEN_KEEPALIVE double stackfall_probe_allocations() {
    return static_cast<double>(g_allocations);
}
}
