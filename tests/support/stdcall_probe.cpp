#include "stdcall_probe.h"

#if defined(_WIN32) && defined(__i386__)

// cdecl: target, args, count, espShift out; returns the callee's EAX.
extern "C" int32_t camdbStdcallProbe(const void* target, const uintptr_t* args, uint32_t count,
                                     int32_t* espShift) asm("camdbStdcallProbe");

// EBX keeps our own ESP, so the frame is restored whatever the callee did to the
// stack; EDI keeps ESP just before the pushes, the reference for the shift. Both are
// callee-saved in every x86 convention. The argument block is placed so that the
// callee sees it 16-byte aligned, as a compiled caller would leave it.
asm(R"(
    .text
    .p2align 4
    .globl camdbStdcallProbe
camdbStdcallProbe:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  12(%ebp), %esi
    movl  16(%ebp), %ecx
    movl  %esp, %ebx
    leal  0(,%ecx,4), %edx
    movl  %esp, %edi
    subl  %edx, %edi
    andl  $-16, %edi
    addl  %edx, %edi
    movl  %edi, %esp
1:
    testl %ecx, %ecx
    jz    2f
    pushl -4(%esi,%ecx,4)
    decl  %ecx
    jmp   1b
2:
    call  *8(%ebp)
    movl  %esp, %ecx
    subl  %edi, %ecx
    movl  %ebx, %esp
    movl  20(%ebp), %edx
    movl  %ecx, (%edx)
    popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

namespace camdb::testing {

ProbeResult callProbed(const void* target, const std::vector<uintptr_t>& args) {
    ProbeResult result{};
    result.status = camdbStdcallProbe(target, args.data(), static_cast<uint32_t>(args.size()), &result.espShift);
    return result;
}

}  // namespace camdb::testing

#elif defined(_WIN32) && defined(__x86_64__)

#include <array>
#include <stdexcept>

// Microsoft x64: target, args (kMaxProbeArguments words), out; returns the callee's
// EAX. out receives the stack shift (int32) and the mask of changed registers (u32).
extern "C" int32_t camdbX64Probe(const void* target, const uint64_t* args, int32_t* out) asm("camdbX64Probe");

#include "x64_probe.h"

asm(CAMDB_X64_PROBE_ASM);

namespace camdb::testing {

ProbeResult callProbed(const void* target, const std::vector<uintptr_t>& args) {
    if (args.size() > kMaxProbeArguments) throw std::invalid_argument("callProbed: too many arguments");
    std::array<uint64_t, kMaxProbeArguments> words{};
    for (std::size_t i = 0; i < args.size(); ++i) words[i] = args[i];
    int32_t out[2] = {};
    ProbeResult result{};
    result.status = camdbX64Probe(target, words.data(), out);
    result.espShift = out[0];
    result.clobbered = static_cast<uint32_t>(out[1]);
    return result;
}

}  // namespace camdb::testing

#endif
