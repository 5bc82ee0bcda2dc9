// Calls a function through a raw address and measures what the call did to the
// stack pointer, so a test can tell whether the callee removed its own arguments
// (stdcall) or left them to the caller (cdecl). 32-bit x86 only.
#pragma once

#if defined(__i386__)

#include <cstdint>
#include <vector>

namespace camdb::testing {

struct ProbeResult {
    int32_t status;    // EAX after the call
    int32_t espShift;  // ESP after the call minus ESP before the arguments were pushed
};

// Pushes args last first, calls target, and reports EAX and the stack shift: 0 when
// the callee popped exactly its arguments, -4 * args.size() when it popped none.
ProbeResult callProbed(const void* target, const std::vector<uint32_t>& args);

// A pointer argument as the 32-bit word the callee receives.
inline uint32_t word(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace camdb::testing

#endif
