/*
 * What the MSVC-ABI hosts have instead of a C runtime and a Windows SDK: the few
 * Kernel32 functions they call, an entry point that runs hostMain and exits with
 * its result, and checks that count, print what differed and sum up.
 */
#ifndef CAMDB_MSVC_HOST_RUNTIME_H
#define CAMDB_MSVC_HOST_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_API __declspec(dllimport)
typedef void* HostModule;

HOST_API HostModule __stdcall LoadLibraryA(const char* name);
HOST_API HostModule __stdcall GetModuleHandleA(const char* name);
HOST_API void* __stdcall GetProcAddress(HostModule module, const char* nameOrOrdinal);
HOST_API int __stdcall FreeLibrary(HostModule module);

/* GetProcAddress takes an ordinal as a "name" below 0x10000. */
#define HOST_ORDINAL(n) ((const char*)(uintptr_t)(n))

/* Each host defines it; its result is the process exit code. */
int hostMain(void);

/* Prints to standard output; %s, %u, %d and %x (as 0x%08X) only. */
void say(const char* format, ...);

/* Each returns whether the check passed; a failing one prints its description
 * (a say() format with its arguments) and what differed. */
int expectTrue(int ok, const char* what, ...);
int expectU32(uint32_t actual, uint32_t expected, const char* what, ...);
int expectText(const char* actual, const char* expected, const char* what, ...);
int expectBytes(const void* actual, const void* expected, uint32_t size, const char* what, ...);

/* Prints "<host>: N checks passed" or the number that failed; the exit code. */
int finish(const char* host);

void* memset(void* target, int value, size_t size);
void* memcpy(void* target, const void* source, size_t size);
uint32_t textLength(const char* text);
uint32_t readU32(const void* bytes); /* little-endian, unaligned */
void writeU32(void* bytes, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
