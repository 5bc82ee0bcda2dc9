/*
 * Runs a host without a C runtime: the image's entry point calls hostMain and hands its result to
 * ExitProcess as the exit code. Output is built in a Line on the stack by a small printf-like
 * formatter and written to standard output in one WriteFile call. Each expect function passes its
 * outcome through one shared pair of counters and prints only when the check fails. A host calls
 * finish last, which turns the counters into a summary and the exit code.
 */
#include "host_runtime.h"

#include <stdarg.h>

HOST_API void* __stdcall GetStdHandle(uint32_t which);
HOST_API int __stdcall WriteFile(void* file, const void* data, uint32_t size, uint32_t* written, void* overlapped);
HOST_API __declspec(noreturn) void __stdcall ExitProcess(uint32_t code);

#define STD_OUTPUT_HANDLE ((uint32_t)-11)

/* The image's entry point (/entry:hostEntry): no runtime to set up. */
__declspec(noreturn) void __cdecl hostEntry(void) { ExitProcess((uint32_t)hostMain()); }

/* The compiler emits calls to these two for large copies and initialisers. */
void* memset(void* target, int value, size_t size) {
    unsigned char* p = (unsigned char*)target;
    while (size--) *p++ = (unsigned char)value;
    return target;
}

/* Copies upward from the first byte, so the ranges must not overlap with the target above the
   source. */
void* memcpy(void* target, const void* source, size_t size) {
    unsigned char* p = (unsigned char*)target;
    const unsigned char* q = (const unsigned char*)source;
    while (size--) *p++ = *q++;
    return target;
}

/* The terminator is not counted; a caller that wants it copied adds 1. The text must not be null. */
uint32_t textLength(const char* text) {
    uint32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

/* Reads byte by byte, so the address needs no alignment: A0 25 26 00 gives 0x002625A0, which is
   2500000. */
uint32_t readU32(const void* bytes) {
    const uint8_t* b = (const uint8_t*)bytes;
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

void writeU32(void* bytes, uint32_t value) {
    uint8_t* b = (uint8_t*)bytes;
    for (int i = 0; i < 4; ++i) b[i] = (uint8_t)(value >> 8 * i);
}

/* ------------------------------------------------------------------------- */

typedef struct {
    char text[1024];
    /* Bytes of text in use. The text has no terminator, so this is its only length, and it must be
       set to 0 before the first put. */
    uint32_t used;
} Line;

static void put(Line* line, char c) {
    /* Characters beyond the 1024th are dropped, so a long message is cut rather than written past
       the array. */
    if (line->used < sizeof line->text) line->text[line->used++] = c;
}

static void putText(Line* line, const char* text) {
    if (text == 0) text = "(null)";
    while (*text) put(line, *text++);
}

static void putDecimal(Line* line, uint32_t value) {
    /* Ten digits hold the largest value, 4294967295. They come out lowest first and are put in
       reverse. */
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(line, digits[--n]);
}

static void putHex(Line* line, uint32_t value) {
    putText(line, "0x");
    for (int shift = 28; shift >= 0; shift -= 4) put(line, "0123456789ABCDEF"[(value >> shift) & 0xF]);
}

/* Knows %s, %u, %x and %d, without widths or flags. Arguments must be 32 bits wide or a text
   pointer, as va_arg takes them by the letter alone. */
static void putFormatted(Line* line, const char* format, va_list args) {
    for (; *format; ++format) {
        /* A percent sign that ends the format is printed as it is, so the step past it below can't
           skip the terminator. */
        if (*format != '%' || format[1] == 0) {
            put(line, *format);
            continue;
        }
        switch (*++format) {
            case 's': putText(line, va_arg(args, const char*)); break;
            case 'u': putDecimal(line, va_arg(args, uint32_t)); break;
            case 'x': putHex(line, va_arg(args, uint32_t)); break;
            case 'd': {
                const int32_t v = va_arg(args, int32_t);
                if (v < 0) put(line, '-');
                /* Negates as unsigned, because -v would overflow for the lowest int32_t; that
                   value prints as -2147483648. */
                putDecimal(line, v < 0 ? 0u - (uint32_t)v : (uint32_t)v);
                break;
            }
            /* Takes no argument: %% prints one percent sign, and an unknown letter prints itself. */
            default: put(line, *format);
        }
    }
}

static void emit(const Line* line) {
    uint32_t written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line->text, line->used, &written, 0);
}

void say(const char* format, ...) {
    Line line;
    line.used = 0;
    va_list args;
    va_start(args, format);
    putFormatted(&line, format, args);
    va_end(args);
    emit(&line);
}

/* ------------------------------------------------------------------------- */

static uint32_t checksRun;
/* Changed only in counted and read by finish, so checks made after finish are missing from its
   verdict. */
static uint32_t checksFailed;

/* Counts a check; on failure starts its line with the description. */
static int counted(int ok, Line* line, const char* what, va_list args) {
    /* On success neither the line nor args is touched. On failure the caller still has to add its
       details and the newline, then emit the line. */
    ++checksRun;
    if (ok) return 1;
    ++checksFailed;
    putText(line, "FAIL ");
    putFormatted(line, what, args);
    return 0;
}

static void putValue(Line* line, uint32_t value) {
    putDecimal(line, value);
    putText(line, " (");
    putHex(line, value);
    put(line, ')');
}

int expectTrue(int ok, const char* what, ...) {
    Line line;
    line.used = 0;
    va_list args;
    va_start(args, what);
    /* Any nonzero ok becomes 1 here. */
    ok = counted(ok, &line, what, args);
    va_end(args);
    if (!ok) {
        put(&line, '\n');
        emit(&line);
    }
    return ok;
}

int expectU32(uint32_t actual, uint32_t expected, const char* what, ...) {
    Line line;
    line.used = 0;
    va_list args;
    va_start(args, what);
    const int ok = counted(actual == expected, &line, what, args);
    va_end(args);
    if (!ok) {
        putText(&line, ": got ");
        putValue(&line, actual);
        putText(&line, ", expected ");
        putValue(&line, expected);
        put(&line, '\n');
        emit(&line);
    }
    return ok;
}

static int sameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    /* The loop stops at the first difference or at the end of a, so equality here means both texts
       ended together; "Large" against "Large1" compares 0 with '1'. */
    return *a == *b;
}

int expectText(const char* actual, const char* expected, const char* what, ...) {
    Line line;
    line.used = 0;
    va_list args;
    va_start(args, what);
    const int ok = counted(sameText(actual, expected), &line, what, args);
    va_end(args);
    if (!ok) {
        putText(&line, ": got \"");
        putText(&line, actual);
        putText(&line, "\", expected \"");
        putText(&line, expected);
        putText(&line, "\"\n");
        emit(&line);
    }
    return ok;
}

int expectBytes(const void* actual, const void* expected, uint32_t size, const char* what, ...) {
    const uint8_t* a = (const uint8_t*)actual;
    const uint8_t* e = (const uint8_t*)expected;
    uint32_t at = 0;
    while (at < size && a[at] == e[at]) ++at;
    Line line;
    line.used = 0;
    va_list args;
    va_start(args, what);
    const int ok = counted(at == size, &line, what, args);
    va_end(args);
    if (!ok) {
        putText(&line, ": first difference at byte ");
        putDecimal(&line, at);
        putText(&line, " of ");
        putDecimal(&line, size);
        putText(&line, ": got ");
        /* Reached only when at is below size, so both reads stay inside the buffers. A size of 0
           passes. */
        putValue(&line, a[at]);
        putText(&line, ", expected ");
        putValue(&line, e[at]);
        put(&line, '\n');
        emit(&line);
    }
    return ok;
}

int finish(const char* host) {
    /* A host that checked nothing counts as failed, so an early exit can't look like a pass. */
    if (checksRun == 0) {
        say("%s: no checks ran\n", host);
        return 1;
    }
    if (checksFailed != 0) {
        say("%s: %u of %u checks failed\n", host, checksFailed, checksRun);
        return 1;
    }
    say("%s: all %u checks passed\n", host, checksRun);
    return 0;
}

/* A call through an unset slot of an abstract class's table. */
int __cdecl _purecall(void);
int __cdecl _purecall(void) {
    say("pure virtual function called\n");
    /* Ends the process without reaching finish; 3 differs from the 0 and 1 that finish returns. */
    ExitProcess(3);
}
