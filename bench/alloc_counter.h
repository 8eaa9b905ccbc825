#pragma once
// Counts heap allocations while a scope is open: every malloc, calloc, realloc and aligned
// allocation of the process, operator new's included (the binary replaces malloc).

#include <atomic>
#include <cstdint>

namespace bench {

extern std::atomic<bool> countingAllocations;
extern std::atomic<int64_t> allocationCount;

class CountAllocations {
public:
    CountAllocations() {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~CountAllocations() { countingAllocations = false; }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    int64_t Count() const { return allocationCount.load(); }
};

}  // namespace bench
