// Counts the heap allocations made on the calling thread between start and stop.
//
// The benchmark executable replaces malloc and its relatives (glibc supports
// replacing its allocator this way) with versions that note the call and forward
// to glibc's own allocator. The dynamic linker binds libcamdb.so's and the C++
// runtime's calls to these definitions, so every allocation the library makes is
// seen, whichever way it reaches the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

inline constexpr std::size_t kMaxLoggedAllocations = 64;

struct AllocationTally {
    uint64_t allocations = 0;  // malloc, calloc, realloc and the aligned variants
    uint64_t frees = 0;        // free of a non-null block
    // The requested sizes of the first allocations, in order.
    std::size_t logged = 0;
    std::size_t sizes[kMaxLoggedAllocations] = {};
};

void startCounting() noexcept;
AllocationTally stopCounting() noexcept;

// Whether the replacement allocator is the one the library calls (it is not when
// the executable was linked without exporting it).
bool countingReachesLibrary() noexcept;

}  // namespace bench
