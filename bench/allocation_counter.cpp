/*
 * Puts a per-thread tally in front of glibc's heap functions. Each replacement notes the request,
 * then forwards it, and the notes do nothing until startCounting turns the thread's flag on.
 * stopCounting turns it off and hands back a copy of the tally, so the two calls must be made on
 * the same thread.
 */
#include "bench/allocation_counter.h"

#include <cerrno>
#include <cstdlib>
#include <malloc.h>

#include "camdb/camdb.h"

// glibc's own allocator, under the names it exports for replacements to forward to.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
}

namespace {

// Plain zero-initialised data: the allocator runs before any constructor, and
// initial-exec TLS never allocates on access.
struct Counter {
    bool on;
    bench::AllocationTally tally;
};
[[gnu::tls_model("initial-exec")]] thread_local Counter counter;

// Runs before the request is forwarded, so an allocation that then fails is counted as well. Past
// 64 entries the count still rises but sizes are no longer logged.
inline void noteAllocation(std::size_t size) noexcept {
    if (!counter.on) return;
    bench::AllocationTally& t = counter.tally;
    ++t.allocations;
    if (t.logged < bench::kMaxLoggedAllocations) t.sizes[t.logged++] = size;
}

inline void noteFree(void* block) noexcept {
    if (counter.on && block != nullptr) ++counter.tally.frees;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    noteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    noteAllocation(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    // Counts as one allocation, and the block it replaces is not noted as a free.
    noteAllocation(size);
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    // With 8-byte pointers, 8 and 16 pass, while 4 and 24 are refused before anything is counted.
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    noteAllocation(size);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *block = p;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    noteAllocation(size);
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    noteAllocation(size);
    return __libc_pvalloc(size);
}

void free(void* block) noexcept {
    noteFree(block);
    __libc_free(block);
}

}  // extern "C"

namespace bench {

void startCounting() noexcept {
    // The old tally is cleared before counting starts, so each measurement begins at zero.
    counter.tally = AllocationTally{};
    counter.on = true;
}

AllocationTally stopCounting() noexcept {
    counter.on = false;
    return counter.tally;
}

// Making a record for the first listed model serves as the probe: if that succeeds with a tally of
// zero, the library's calls are not arriving here. The release comes after the stop.
bool countingReachesLibrary() noexcept {
    CamData* record = nullptr;
    uint32_t modelId = 0;
    if (RKEnumCamModelID(0, &modelId) != StatusOk) return false;
    startCounting();
    const int32_t status = RKCamDataResetByID(modelId, &record);
    const AllocationTally tally = stopCounting();
    if (status != StatusOk) return false;
    RKCamDataRelease(record);
    return tally.allocations > 0;
}

}  // namespace bench
