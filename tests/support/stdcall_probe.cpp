#include "stdcall_probe.h"

#if defined(__i386__)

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

#elif defined(__x86_64__)

#include <array>
#include <stdexcept>

// Microsoft x64: target, args (kMaxProbeArguments words), out; returns the callee's
// EAX. out receives the stack shift (int32) and the mask of changed registers (u32).
extern "C" int32_t camdbX64Probe(const void* target, const uint64_t* args, int32_t* out) asm("camdbX64Probe");

// The probe's own frame is found again through memory, not a register, since the
// callee may be the one that broke the registers. Each non-volatile register gets
// a marker before the call and is compared after it; the callee sees four register
// arguments, a 32-byte home area and four stack arguments, with RSP 16-byte aligned
// at the call as a compiled caller leaves it. Single-threaded, like the tests.
asm(R"(
    .data
    .p2align 3
camdbProbeFrame: .quad 0
camdbProbeBefore: .quad 0
    .text
    .p2align 4
    .globl camdbX64Probe
camdbX64Probe:
    pushq %rbp
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq  $40, %rsp
    movq  %rcx, 0(%rsp)
    movq  %rdx, 8(%rsp)
    movq  %r8, 16(%rsp)
    movq  %rsp, camdbProbeFrame(%rip)
    subq  $64, %rsp
    movq  %rdx, %r10
    movq  32(%r10), %rax
    movq  %rax, 32(%rsp)
    movq  40(%r10), %rax
    movq  %rax, 40(%rsp)
    movq  48(%r10), %rax
    movq  %rax, 48(%rsp)
    movq  56(%r10), %rax
    movq  %rax, 56(%rsp)
    movq  %rcx, %r11
    movq  0(%r10), %rcx
    movq  8(%r10), %rdx
    movq  16(%r10), %r8
    movq  24(%r10), %r9
    movabsq $0x5EB8000000000001, %rbx
    movabsq $0x5EB8000000000002, %rbp
    movabsq $0x5EB8000000000003, %rsi
    movabsq $0x5EB8000000000004, %rdi
    movabsq $0x5EB8000000000005, %r12
    movabsq $0x5EB8000000000006, %r13
    movabsq $0x5EB8000000000007, %r14
    movabsq $0x5EB8000000000008, %r15
    movq  %rsp, camdbProbeBefore(%rip)
    call  *%r11
    movq  %rsp, %r10
    subq  camdbProbeBefore(%rip), %r10
    xorl  %r11d, %r11d
    movabsq $0x5EB8000000000001, %rcx
    cmpq  %rcx, %rbx
    je    1f
    orl   $1, %r11d
1:  incq  %rcx
    cmpq  %rcx, %rbp
    je    2f
    orl   $2, %r11d
2:  incq  %rcx
    cmpq  %rcx, %rsi
    je    3f
    orl   $4, %r11d
3:  incq  %rcx
    cmpq  %rcx, %rdi
    je    4f
    orl   $8, %r11d
4:  incq  %rcx
    cmpq  %rcx, %r12
    je    5f
    orl   $16, %r11d
5:  incq  %rcx
    cmpq  %rcx, %r13
    je    6f
    orl   $32, %r11d
6:  incq  %rcx
    cmpq  %rcx, %r14
    je    7f
    orl   $64, %r11d
7:  incq  %rcx
    cmpq  %rcx, %r15
    je    8f
    orl   $128, %r11d
8:
    movq  camdbProbeFrame(%rip), %rsp
    movq  16(%rsp), %rdx
    movl  %r10d, 0(%rdx)
    movl  %r11d, 4(%rdx)
    addq  $40, %rsp
    popq  %r15
    popq  %r14
    popq  %r13
    popq  %r12
    popq  %rdi
    popq  %rsi
    popq  %rbx
    popq  %rbp
    ret
)");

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
