/*
 * camdb_answer_sweep: every answer of the C API over a wide space of arguments,
 * written to a file, so that the answers of two builds of the library (native,
 * 32-bit and 64-bit camdb.dll) can be compared byte for byte.
 *
 *   camdb_answer_sweep <output file>
 *
 * What camdb dump does not ask: the raw bytes of every item 0..40 (and 2^32 - 1)
 * of every catalogue record, with the buffer bytes the call left alone; the raw
 * model-name list; every registry code also with high bits set, every code of
 * 0xD000..0xD1FF and a few others; every registered mode, its neighbours and the
 * extremes; names the catalogue does not know; and the refusals, by status. Each
 * (name, code) line sums up every mode of both property functions in a 64-bit
 * FNV-1a digest of the statuses, sizes and bytes, with the number of answers.
 * Only this C API: it is what both DLLs export.
 */
#include <camdb/camdb.h>
#include <camdb/properties.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

#define UNPAREN(...) __VA_ARGS__
#define CODE_OF(code, label, answers, modes) code,
/* Each row's registered modes after a 0 (a row may have none). */
#define MODES_OF(code, label, answers, modes) static const int32_t modes_##code[] = {0, UNPAREN modes};
#define MODE_LIST_OF(code, label, answers, modes) {modes_##code, COUNT_OF(modes_##code)},

static const uint32_t kRegistryCodes[] = {CAMDB_PROPERTIES(CODE_OF)};
CAMDB_PROPERTIES(MODES_OF)
static const struct {
    const int32_t* modes;
    uint32_t count;
} kRegisteredModes[] = {CAMDB_PROPERTIES(MODE_LIST_OF)};
#define PATTERN 0xA5
#define SLACK 16

static FILE* out;

static void fail(const char* what) {
    fprintf(stderr, "camdb_answer_sweep: %s\n", what);
    exit(2);
}

static void* allocate(size_t size) {
    void* p = malloc(size == 0 ? 1 : size);
    if (p == NULL) fail("out of memory");
    return p;
}

static void putHex(const uint8_t* bytes, uint32_t size) {
    static const char digits[] = "0123456789abcdef";
    uint32_t i;
    for (i = 0; i < size; ++i) {
        fputc(digits[bytes[i] >> 4], out);
        fputc(digits[bytes[i] & 15], out);
    }
}

/* How many of the SLACK bytes after size the call changed. */
static uint32_t touchedAfter(const uint8_t* buffer, uint32_t size) {
    uint32_t i, n = 0;
    for (i = 0; i < SLACK; ++i) n += buffer[size + i] != PATTERN;
    return n;
}

/* ---- the digest of one (name, code) ---- */

typedef struct {
    uint64_t hash;
    uint32_t answers;
} Digest;

static void mix(Digest* d, const void* data, uint32_t size) {
    const uint8_t* p = (const uint8_t*)data;
    uint32_t i;
    for (i = 0; i < size; ++i) {
        d->hash ^= p[i];
        d->hash *= 0x100000001B3ull;
    }
}

static void mixU32(Digest* d, uint32_t value) {
    uint8_t b[4];
    b[0] = (uint8_t)value;
    b[1] = (uint8_t)(value >> 8);
    b[2] = (uint8_t)(value >> 16);
    b[3] = (uint8_t)(value >> 24);
    mix(d, b, 4);
}

typedef int32_t(CAMDB_CALL* PropertyCall)(const char*, uint32_t, uint32_t*, void*, const int32_t*);

/* One property call: a size query, then the fill into a patterned buffer. */
static void askProperty(Digest* d, PropertyCall call, const char* name, uint32_t code, const int32_t* mode) {
    uint32_t size = 0xFFFFFFFFu;
    uint32_t filled = 0xFFFFFFFFu;
    int32_t status = call(name, code, &size, NULL, mode);
    mixU32(d, (uint32_t)status);
    mixU32(d, size);
    if (status == StatusOk) {
        uint8_t* buffer;
        int32_t fill;
        if (size > 1u << 20) fail("an answer of more than 1 MiB");
        buffer = (uint8_t*)allocate(size + SLACK);
        memset(buffer, PATTERN, size + SLACK);
        fill = call(name, code, &filled, buffer, mode);
        mixU32(d, (uint32_t)fill);
        mixU32(d, filled);
        mix(d, buffer, size + SLACK);
        free(buffer);
        ++d->answers;
    }
}

static int32_t modes[1024];
static uint32_t modeCount;

static void addMode(int32_t mode) {
    uint32_t i;
    for (i = 0; i < modeCount; ++i)
        if (modes[i] == mode) return;
    if (modeCount == COUNT_OF(modes)) fail("too many modes");
    modes[modeCount++] = mode;
}

static void sweepName(const char* name, const uint32_t* codes, uint32_t codeCount) {
    uint32_t c, m;
    for (c = 0; c < codeCount; ++c) {
        Digest d = {0xCBF29CE484222325ull, 0};
        askProperty(&d, CDGetDevicePropDesc, name, codes[c], NULL);
        for (m = 0; m < modeCount; ++m) askProperty(&d, CDGetDevicePropDesc, name, codes[c], &modes[m]);
        askProperty(&d, CDGetDevicePropValue, name, codes[c], NULL);
        askProperty(&d, CDGetDevicePropValue, name, codes[c], &modes[0]);
        fprintf(out, "prop \"%s\" 0x%08lX answers %lu digest %08lX%08lX\n", name, (unsigned long)codes[c],
                (unsigned long)d.answers, (unsigned long)(d.hash >> 32), (unsigned long)(d.hash & 0xFFFFFFFFu));
    }
}

/* ---- records ---- */

static void sweepRecord(CamData* record) {
    uint32_t item;
    for (item = 0; item <= 41; ++item) {
        const uint32_t asked = item == 41 ? 0xFFFFFFFFu : item;
        uint32_t size = 0xFFFFFFFFu, filled = 0xFFFFFFFFu;
        int32_t status = RKGetCamData(record, asked, &size, NULL);
        fprintf(out, "  item %lu status %ld size %lu", (unsigned long)asked, (long)status, (unsigned long)size);
        if (status == StatusOk) {
            uint8_t* buffer;
            if (size > 1u << 20) fail("an item of more than 1 MiB");
            buffer = (uint8_t*)allocate(size + SLACK);
            memset(buffer, PATTERN, size + SLACK);
            status = RKGetCamData(record, asked, &filled, buffer);
            fprintf(out, " fill %ld %lu after %lu ", (long)status, (unsigned long)filled,
                    (unsigned long)touchedAfter(buffer, size));
            putHex(buffer, size);
            free(buffer);
        }
        fputc('\n', out);
    }
}

/* ---- the names ---- */

typedef struct {
    char** names;
    uint32_t count, capacity;
} Names;

static void addName(Names* list, const char* name, size_t length) {
    uint32_t i;
    for (i = 0; i < list->count; ++i)
        if (strlen(list->names[i]) == length && memcmp(list->names[i], name, length) == 0) return;
    if (list->count == list->capacity) {
        list->capacity = list->capacity * 2 + 16;
        list->names = (char**)realloc(list->names, list->capacity * sizeof(char*));
        if (list->names == NULL) fail("out of memory");
    }
    list->names[list->count] = (char*)allocate(length + 1);
    memcpy(list->names[list->count], name, length);
    list->names[list->count][length] = 0;
    ++list->count;
}

int main(int argc, char** argv) {
    Names names = {NULL, 0, 0};
    uint32_t* codes;
    uint32_t codeCount = 0, i, count = 0, index;
    uint8_t* list;
    int32_t status;
    static const char* const kStrangers[] = {"", " ", "x", "Nonexistent Cam 9", "FENNIC W8", "fennic w8",
                                             "Fennic", "Fennic W8 ", " Fennic W8", "Fennic  W8"};

    if (argc != 2) fail("usage: camdb_answer_sweep <output file>");
    out = fopen(argv[1], "wb");
    if (out == NULL) fail("cannot write the output file");

    /* The model-name list: its size query, a refused short capacity, then the
     * whole buffer as written, slots' untouched bytes included. */
    status = CDEnumCamModelName(&count, NULL);
    fprintf(out, "names status %ld count %lu\n", (long)status, (unsigned long)count);
    if (status != StatusOk || count == 0) fail("no model-name list");
    {
        const uint32_t bytes = CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * count;
        uint32_t capacity = count - 1;
        list = (uint8_t*)allocate(bytes + SLACK);
        memset(list, PATTERN, bytes + SLACK);
        status = CDEnumCamModelName(&capacity, list);
        fprintf(out, "names short status %ld capacity %lu after %lu\n", (long)status, (unsigned long)capacity,
                (unsigned long)touchedAfter(list, 0));
        capacity = count;
        status = CDEnumCamModelName(&capacity, list);
        fprintf(out, "names fill status %ld count %lu after %lu ", (long)status, (unsigned long)capacity,
                (unsigned long)touchedAfter(list, bytes));
        putHex(list, bytes);
        fputc('\n', out);
        for (i = 0; i < count; ++i) {
            const char* slot = (const char*)list + CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * i;
            addName(&names, slot, strlen(slot));
        }
    }

    /* The catalogue in order, each record whole; its aliases join the names. */
    for (index = 0;; ++index) {
        uint32_t modelId = 0xFFFFFFFFu;
        CamData* record = NULL;
        status = RKEnumCamModelID(index, &modelId);
        fprintf(out, "position %lu status %ld modelId 0x%08lX\n", (unsigned long)index, (long)status,
                (unsigned long)modelId);
        if (status != StatusOk) break;
        status = RKCamDataResetByID(modelId, &record);
        if (status != StatusOk || record == NULL) fail("a listed model ID without a record");
        sweepRecord(record);
        {
            uint32_t size = 0;
            if (RKGetCamData(record, 3, &size, NULL) == StatusOk && size > 0) {
                char* aliases = (char*)allocate(size + 1);
                const char* start;
                const char* p;
                RKGetCamData(record, 3, &size, aliases);
                aliases[size] = 0;
                for (start = p = aliases;; ++p) {
                    if (*p == ',' || *p == 0) {
                        if (p > start) addName(&names, start, (size_t)(p - start));
                        if (*p == 0) break;
                        start = p + 1;
                    }
                }
                free(aliases);
            }
        }
        RKCamDataRelease(record);
    }
    {
        static const uint32_t kStrangeIds[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
        for (i = 0; i < COUNT_OF(kStrangeIds); ++i) {
            CamData* record = (CamData*)&names; /* must stay as it is */
            status = RKCamDataResetByID(kStrangeIds[i], &record);
            fprintf(out, "id 0x%08lX status %ld kept %d\n", (unsigned long)kStrangeIds[i], (long)status,
                    record == (CamData*)&names);
            if (status == StatusOk) RKCamDataRelease(record);
        }
    }
    for (i = 0; i < COUNT_OF(kStrangers); ++i) addName(&names, kStrangers[i], strlen(kStrangers[i]));

    /* Which record each name finds. */
    for (i = 0; i < names.count; ++i) {
        CamData* record = NULL;
        uint32_t modelId = 0, size = 4;
        status = RKCamDataResetByModelName(names.names[i], &record);
        if (status == StatusOk) {
            RKGetCamData(record, 1, &size, &modelId);
            RKCamDataRelease(record);
        }
        fprintf(out, "name \"%s\" status %ld modelId 0x%08lX\n", names.names[i], (long)status, (unsigned long)modelId);
    }

    /* The codes: the registry's, with high bits set as well (only the low 16 bits
     * count), the vendor range, and a few others. */
    codes = (uint32_t*)allocate(sizeof(uint32_t) * (COUNT_OF(kRegistryCodes) * 3 + 0x200 + 8));
    for (i = 0; i < COUNT_OF(kRegistryCodes); ++i) {
        if (kRegistryCodes[i] < 0xD000 || kRegistryCodes[i] >= 0xD200) codes[codeCount++] = kRegistryCodes[i];
        codes[codeCount++] = kRegistryCodes[i] | 0x10000u;
        codes[codeCount++] = kRegistryCodes[i] | 0xFFFF0000u;
    }
    for (i = 0xD000; i < 0xD200; ++i) codes[codeCount++] = i;
    codes[codeCount++] = 0;
    codes[codeCount++] = 0x5001;
    codes[codeCount++] = 0xFFFF;
    codes[codeCount++] = 0xFFFFFFFFu;

    /* The modes: 0 first (the value call's), every registered one and its
     * neighbours, and the extremes. */
    addMode(0);
    for (i = 0; i < COUNT_OF(kRegisteredModes); ++i) {
        uint32_t m;
        for (m = 1; m < kRegisteredModes[i].count; ++m) {
            const int32_t mode = kRegisteredModes[i].modes[m];
            addMode(mode);
            if (mode > -0x7FFFFFFF - 1) addMode(mode - 1);
            if (mode < 0x7FFFFFFF) addMode(mode + 1);
        }
    }
    addMode(-1);
    addMode(0x7FFFFFFF);
    addMode(-0x7FFFFFFF - 1);
    fprintf(out, "modes %lu codes %lu names %lu\n", (unsigned long)modeCount, (unsigned long)codeCount,
            (unsigned long)names.count);

    for (i = 0; i < names.count; ++i) sweepName(names.names[i], codes, codeCount);

    for (i = 0; i < names.count; ++i) free(names.names[i]);
    free(names.names);
    free(codes);
    free(list);
    if (fclose(out) != 0) fail("cannot write the output file");
    return 0;
}
