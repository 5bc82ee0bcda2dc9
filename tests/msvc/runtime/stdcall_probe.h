/*
 * Calls a function through a raw address and measures what the call did to the
 * caller's frame.
 *   32-bit: the arguments pushed last first; the stack shift is 0 when the callee
 *     removed exactly its arguments (stdcall), -4 per argument when it left them
 *     (cdecl).
 *   x64: the arguments as a compiled caller passes them (RCX, RDX, R8, R9, then the
 *     stack above the home area); the stack shift must be 0, and *clobbered gets
 *     one bit per non-volatile register (RBX, RBP, RSI, RDI, R12-R15) the callee
 *     did not give back.
 */
#ifndef CAMDB_MSVC_STDCALL_PROBE_H
#define CAMDB_MSVC_STDCALL_PROBE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the callee's EAX; *espShift is the stack pointer after the call minus
 * before the arguments. At most 8 arguments on x64; *clobbered is 0 on 32-bit,
 * where the probe keeps its own frame in EBX and EDI. */
int32_t __cdecl callMeasured(const void* target, const uintptr_t* args, uint32_t count, int32_t* espShift,
                             uint32_t* clobbered);

#ifdef __cplusplus
}
#endif

#endif
