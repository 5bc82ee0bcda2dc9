// Allocation fault injection, compiled only into the test build of the library.
#pragma once

#include <cstdint>

namespace camdb::testing {

#ifdef CAMDB_FAULT_INJECTION
struct AllocationFaults {
    uint64_t calls = 0;   // allocations attempted on this thread
    uint64_t failAt = 0;  // 1-based attempt that fails; 0 = none
    int64_t live = 0;     // allocations not yet freed
};
extern thread_local AllocationFaults allocationFaults;
#endif

}  // namespace camdb::testing
