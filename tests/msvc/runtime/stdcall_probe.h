/*
 * Calls a function through a raw address with 32-bit arguments pushed last first
 * and measures what the call did to the stack pointer: 0 when the callee removed
 * exactly its arguments (stdcall), -4 per argument when it left them (cdecl).
 */
#ifndef CAMDB_MSVC_STDCALL_PROBE_H
#define CAMDB_MSVC_STDCALL_PROBE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the callee's EAX; *espShift is ESP after the call minus ESP before the
 * pushes. */
int32_t __cdecl callMeasured(const void* target, const uint32_t* args, uint32_t count, int32_t* espShift);

#ifdef __cplusplus
}
#endif

#endif
