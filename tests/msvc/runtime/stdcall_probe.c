#include "stdcall_probe.h"

#if defined(_M_IX86)

static int32_t __cdecl callPushed(const void* target, const uintptr_t* args, uint32_t count, int32_t* espShift);

int32_t __cdecl callMeasured(const void* target, const uintptr_t* args, uint32_t count, int32_t* espShift,
                             uint32_t* clobbered) {
    *clobbered = 0;
    return callPushed(target, args, count, espShift);
}

/* EBX keeps our own ESP, so the frame is restored whatever the callee did to the
 * stack; EDI keeps ESP just before the pushes, the reference for the shift. Both
 * are callee-saved. ESP is left as the caller had it: an MSVC-ABI caller promises
 * 4-byte alignment only. */
static __declspec(naked) int32_t __cdecl callPushed(const void* target, const uintptr_t* args, uint32_t count,
                                                   int32_t* espShift) {
    __asm {
        push ebp
        mov ebp, esp
        push ebx
        push esi
        push edi
        mov esi, [ebp + 12]
        mov ecx, [ebp + 16]
        mov ebx, esp
        mov edi, esp
    next:
        test ecx, ecx
        jz done
        push dword ptr [esi + ecx * 4 - 4]
        dec ecx
        jmp next
    done:
        call dword ptr [ebp + 8]
        mov ecx, esp
        sub ecx, edi
        mov esp, ebx
        mov edx, [ebp + 20]
        mov [edx], ecx
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret
    }
}

#else

#include "x64_probe.h"

int32_t camdbX64Probe(const void* target, const uint64_t* args, int32_t* out) __asm__("camdbX64Probe");
__asm__(CAMDB_X64_PROBE_ASM);

int32_t __cdecl callMeasured(const void* target, const uintptr_t* args, uint32_t count, int32_t* espShift,
                             uint32_t* clobbered) {
    uint64_t words[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t out[2] = {0, 0};
    int32_t status;
    uint32_t i;
    for (i = 0; i < count && i < 8; ++i) words[i] = args[i];
    status = camdbX64Probe(target, words, out);
    *espShift = count > 8 ? -1 : out[0];
    *clobbered = (uint32_t)out[1];
    return status;
}

#endif
