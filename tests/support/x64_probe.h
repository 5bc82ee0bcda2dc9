/* The x64 frame probe, as assembler text (GNU syntax) for a file-scope asm
 * statement: the MinGW tests and the MSVC-ABI hosts (clang-cl) take it from here.
 *
 *   int32_t camdbX64Probe(const void* target, const uint64_t args[8], int32_t out[2])
 *
 * calls target in the Microsoft x64 convention with args: four in RCX, RDX, R8,
 * R9, four on the stack above the 32-byte home area, RSP 16-byte aligned at the
 * call as a compiled caller leaves it. Before the call each non-volatile register
 * (RBX, RBP, RSI, RDI, R12-R15, bits 0-7 in that order) gets a marker; after it,
 * out[0] is the stack pointer after the call minus before, and out[1] the mask of
 * the registers that no longer hold theirs. Returns the callee's EAX. The probe's
 * own frame is found again through memory, not a register, since the callee may be
 * the one that broke the registers; so it is for one thread at a time.
 */
#ifndef CAMDB_TESTS_X64_PROBE_H
#define CAMDB_TESTS_X64_PROBE_H

#define CAMDB_X64_PROBE_ASM \
    "    .data\n" \
    "    .p2align 3\n" \
    "camdbProbeFrame: .quad 0\n" \
    "camdbProbeBefore: .quad 0\n" \
    "    .text\n" \
    "    .p2align 4\n" \
    "    .globl camdbX64Probe\n" \
    "camdbX64Probe:\n" \
    "    pushq %rbp\n" \
    "    pushq %rbx\n" \
    "    pushq %rsi\n" \
    "    pushq %rdi\n" \
    "    pushq %r12\n" \
    "    pushq %r13\n" \
    "    pushq %r14\n" \
    "    pushq %r15\n" \
    "    subq  $40, %rsp\n" \
    "    movq  %rcx, 0(%rsp)\n" \
    "    movq  %rdx, 8(%rsp)\n" \
    "    movq  %r8, 16(%rsp)\n" \
    "    movq  %rsp, camdbProbeFrame(%rip)\n" \
    "    subq  $64, %rsp\n" \
    "    movq  %rdx, %r10\n" \
    "    movq  32(%r10), %rax\n" \
    "    movq  %rax, 32(%rsp)\n" \
    "    movq  40(%r10), %rax\n" \
    "    movq  %rax, 40(%rsp)\n" \
    "    movq  48(%r10), %rax\n" \
    "    movq  %rax, 48(%rsp)\n" \
    "    movq  56(%r10), %rax\n" \
    "    movq  %rax, 56(%rsp)\n" \
    "    movq  %rcx, %r11\n" \
    "    movq  0(%r10), %rcx\n" \
    "    movq  8(%r10), %rdx\n" \
    "    movq  16(%r10), %r8\n" \
    "    movq  24(%r10), %r9\n" \
    "    movabsq $0x5EB8000000000001, %rbx\n" \
    "    movabsq $0x5EB8000000000002, %rbp\n" \
    "    movabsq $0x5EB8000000000003, %rsi\n" \
    "    movabsq $0x5EB8000000000004, %rdi\n" \
    "    movabsq $0x5EB8000000000005, %r12\n" \
    "    movabsq $0x5EB8000000000006, %r13\n" \
    "    movabsq $0x5EB8000000000007, %r14\n" \
    "    movabsq $0x5EB8000000000008, %r15\n" \
    "    movq  %rsp, camdbProbeBefore(%rip)\n" \
    "    call  *%r11\n" \
    "    movq  %rsp, %r10\n" \
    "    subq  camdbProbeBefore(%rip), %r10\n" \
    "    xorl  %r11d, %r11d\n" \
    "    movabsq $0x5EB8000000000001, %rcx\n" \
    "    cmpq  %rcx, %rbx\n" \
    "    je    1f\n" \
    "    orl   $1, %r11d\n" \
    "1:  incq  %rcx\n" \
    "    cmpq  %rcx, %rbp\n" \
    "    je    2f\n" \
    "    orl   $2, %r11d\n" \
    "2:  incq  %rcx\n" \
    "    cmpq  %rcx, %rsi\n" \
    "    je    3f\n" \
    "    orl   $4, %r11d\n" \
    "3:  incq  %rcx\n" \
    "    cmpq  %rcx, %rdi\n" \
    "    je    4f\n" \
    "    orl   $8, %r11d\n" \
    "4:  incq  %rcx\n" \
    "    cmpq  %rcx, %r12\n" \
    "    je    5f\n" \
    "    orl   $16, %r11d\n" \
    "5:  incq  %rcx\n" \
    "    cmpq  %rcx, %r13\n" \
    "    je    6f\n" \
    "    orl   $32, %r11d\n" \
    "6:  incq  %rcx\n" \
    "    cmpq  %rcx, %r14\n" \
    "    je    7f\n" \
    "    orl   $64, %r11d\n" \
    "7:  incq  %rcx\n" \
    "    cmpq  %rcx, %r15\n" \
    "    je    8f\n" \
    "    orl   $128, %r11d\n" \
    "8:\n" \
    "    movq  camdbProbeFrame(%rip), %rsp\n" \
    "    movq  16(%rsp), %rdx\n" \
    "    movl  %r10d, 0(%rdx)\n" \
    "    movl  %r11d, 4(%rdx)\n" \
    "    addq  $40, %rsp\n" \
    "    popq  %r15\n" \
    "    popq  %r14\n" \
    "    popq  %r13\n" \
    "    popq  %r12\n" \
    "    popq  %rdi\n" \
    "    popq  %rsi\n" \
    "    popq  %rbx\n" \
    "    popq  %rbp\n" \
    "    ret\n"

#endif
