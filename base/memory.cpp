/*
 * Obtains and returns memory through malloc and free. With fault injection compiled in, attempts
 * and live blocks are also counted per thread, and copyText is covered too because it calls
 * allocate.
 */
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/memory_testing.h"

namespace camdb {

#ifdef CAMDB_FAULT_INJECTION
namespace testing {
thread_local AllocationFaults allocationFaults;
}
#endif

void* allocate(std::size_t bytes) noexcept {
#ifdef CAMDB_FAULT_INJECTION
    auto& faults = testing::allocationFaults;
    ++faults.calls;
    // The attempt is counted first, so failAt 1 refuses the first one; a refusal leaves live
    // unchanged.
    if (faults.failAt != 0 && faults.calls == faults.failAt) return nullptr;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) ++faults.live;
    return block;
#else
    // malloc(0) may return null; an empty allocation must still be a valid one.
    return std::malloc(bytes == 0 ? 1 : bytes);
#endif
}

void deallocate(void* block) noexcept {
#ifdef CAMDB_FAULT_INJECTION
    if (block != nullptr) --testing::allocationFaults.live;
#endif
    std::free(block);
}

char* copyText(const char* text, std::size_t capacity) noexcept {
    const std::size_t size = std::strlen(text) + 1;
    // For "abc", size is 4: capacity 10 gives 10 bytes, capacity 0 gives 4.
    const std::size_t total = size > capacity ? size : capacity;
    auto* copy = static_cast<char*>(allocate(total));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, size);
    std::memset(copy + size, 0, total - size);
    return copy;
}

}  // namespace camdb
