// Calls a function through a raw address and measures what the call did to the
// caller's frame. On 32-bit x86 that is the stack pointer, so a test can tell
// whether the callee removed its own arguments (stdcall) or left them to the
// caller (cdecl). On x64 (one convention, the Microsoft one: four arguments in
// RCX, RDX, R8, R9, the rest on the stack above a 32-byte home area, the caller
// cleans up) it is the stack pointer and the non-volatile registers.
#pragma once

// Windows only: the MinGW tests of camdb.dll use it.
#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))

#include <cstdint>
#include <vector>

namespace camdb::testing {

struct ProbeResult {
    int32_t status;    // EAX after the call
    int32_t espShift;  // the stack pointer after the call minus before the arguments were pushed
#if defined(__x86_64__)
    // One bit per non-volatile register the callee did not give back, in the order
    // of kNonVolatileNames.
    uint32_t clobbered = 0;
#endif
};

#if defined(__x86_64__)
inline constexpr const char* kNonVolatileNames[] = {"RBX", "RBP", "RSI", "RDI", "R12", "R13", "R14", "R15"};
// At most this many arguments (four in registers, four on the stack).
inline constexpr std::size_t kMaxProbeArguments = 8;
#endif

// x86: pushes args last first, calls target, and reports EAX and the stack shift: 0
// when the callee popped exactly its arguments, -4 * args.size() when it popped none.
// x64: passes args as a compiled caller would, with marked non-volatile registers,
// and reports EAX, the stack shift (0) and the registers the callee changed.
ProbeResult callProbed(const void* target, const std::vector<uintptr_t>& args);

// A pointer argument as the word the callee receives.
inline uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace camdb::testing

// The frame a call must leave as it found it.
#if defined(__x86_64__)
#define CAMDB_EXPECT_FRAME_KEPT(result) \
    do { EXPECT_EQ((result).espShift, 0); EXPECT_EQ((result).clobbered, 0u); } while (0)
#define CAMDB_ASSERT_FRAME_KEPT(result) \
    do { ASSERT_EQ((result).espShift, 0); ASSERT_EQ((result).clobbered, 0u); } while (0)
#else
#define CAMDB_EXPECT_FRAME_KEPT(result) EXPECT_EQ((result).espShift, 0)
#define CAMDB_ASSERT_FRAME_KEPT(result) ASSERT_EQ((result).espShift, 0)
#endif

#endif
