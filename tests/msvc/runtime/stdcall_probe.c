#include "stdcall_probe.h"

/* EBX keeps our own ESP, so the frame is restored whatever the callee did to the
 * stack; EDI keeps ESP just before the pushes, the reference for the shift. Both
 * are callee-saved. ESP is left as the caller had it: an MSVC-ABI caller promises
 * 4-byte alignment only. */
__declspec(naked) int32_t __cdecl callMeasured(const void* target, const uint32_t* args, uint32_t count,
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
