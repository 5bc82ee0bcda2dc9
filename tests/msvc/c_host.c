/*
 * A C host of camdb.dll, linked through camdb.lib with dllimport declarations:
 * the catalogue listed both ways, three records of one model (by alias name, by
 * model ID, through a host camera written in C) read item by item, both property
 * functions, and the refusals. Expected values are the catalogue's published
 * contents, written out here.
 */
#define CAMDB_API __declspec(dllimport)
#include <camdb/camdb.h>

#include "host_runtime.h"

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))
#define PATTERN 0xA5
#define UNTOUCHED 0xA5A5A5A5u

/* The catalogue's model IDs in catalogue order and the model-name list: the tests'
 * fixture's (tests/support/expected_catalogue.h), written out for C by CMake at
 * configure time (CMakeLists.txt), so that a new model is one line there. */
#include "fixture_lists.h"

#define NAME_COUNT COUNT_OF(kModelNames)

/* ---- The record of "Fennic W8", an alias of catalogue position 34 ---- */

#define W8_MODEL_ID 0x70333053u

/* The items that are one little-endian number. */
static const struct {
    /* Item number, size in bytes and value. The 9 of item 18 is the number of rows in kW8Estimates
       and has to change with them. */
    uint32_t item, size, value;
} kW8Numbers[] = {
    {1, 4, W8_MODEL_ID}, {4, 2, 2},     {5, 2, 0},    {6, 2, 1},  {7, 4, 3},  {9, 2, 1}, {10, 4, 0x1F00},
    {12, 4, 0x7},        {13, 4, 0},    {14, 4, 110}, {15, 4, 0}, {17, 4, 1}, {18, 4, 9},
};
/* The record carries the model's combined name, not the alias it was asked for by. */
static const char kW8Name[] = "Vela 80, RK W8, Orla 80";
static const char kW8Aliases[] = "Vela Nuvo 80,Fennic W8,Nuvo Orla 80";
static const struct {
    const char* label;
    uint32_t width, height;
} kW8Sizes[] = {{"Large", 1600, 1200}, {"Middle", 1024, 768}, {"Small", 640, 480}};
static const uint32_t kW8Area[4] = {0, 0, 0, 0};  /* left, right, top, bottom */
static const uint32_t kThumbnailSize[2] = {160, 120};
static const struct {
    uint8_t quality, format, size;
    uint32_t bytes;
} kW8Estimates[] = {
    {5, 1, 0, 979968}, {3, 1, 0, 625664}, {2, 1, 0, 309248}, {5, 1, 1, 460800}, {3, 1, 1, 301056},
    {2, 1, 1, 158720}, {5, 1, 2, 212992}, {3, 1, 2, 144384}, {2, 1, 2, 80896},
};

/* Item n of that record as the bytes the host must receive; returns their count. */
static uint32_t w8Item(uint32_t n, uint8_t* out) {
    uint32_t i;
    for (i = 0; i < COUNT_OF(kW8Numbers); ++i) {
        if (kW8Numbers[i].item != n) continue;
        /* Four bytes are stored even for a 2-byte item, so out needs room for four; the returned
           size limits what is compared. */
        writeU32(out, kW8Numbers[i].value);  /* little-endian: a 2-byte item is the low half */
        return kW8Numbers[i].size;
    }
    switch (n) {
        /* sizeof counts the terminator, which belongs to the item: 23 characters make 24 bytes
           here, and the aliases' 35 make 36. */
        case 2: memcpy(out, kW8Name, sizeof kW8Name); return sizeof kW8Name;
        case 3: memcpy(out, kW8Aliases, sizeof kW8Aliases); return sizeof kW8Aliases;
        case 8:
            /* An entry is 72 bytes: a 64-byte label field, then width and height. The labels are
               copied without a terminator, so this clearing supplies it and the padding. "Middle"
               starts at 72, with its width at 136 and its height at 140; three entries make 216
               bytes. */
            memset(out, 0, 72 * COUNT_OF(kW8Sizes));
            for (i = 0; i < COUNT_OF(kW8Sizes); ++i) {
                memcpy(out + 72 * i, kW8Sizes[i].label, textLength(kW8Sizes[i].label));
                writeU32(out + 72 * i + 64, kW8Sizes[i].width);
                writeU32(out + 72 * i + 68, kW8Sizes[i].height);
            }
            return 72 * COUNT_OF(kW8Sizes);
        case 11:
            for (i = 0; i < 4; ++i) writeU32(out + 4 * i, kW8Area[i]);
            return 16;
        case 16:
            writeU32(out, kThumbnailSize[0]);
            writeU32(out + 4, kThumbnailSize[1]);
            return 8;
        case 19:
            /* Entries are packed to 7 bytes, while the table's struct is padded, so each field is
               placed by hand. The ninth entry starts at 56 and the item ends at 63. */
            for (i = 0; i < COUNT_OF(kW8Estimates); ++i) {
                out[7 * i] = kW8Estimates[i].quality;
                out[7 * i + 1] = kW8Estimates[i].format;
                out[7 * i + 2] = kW8Estimates[i].size;
                writeU32(out + 7 * i + 3, kW8Estimates[i].bytes);
            }
            return 7 * COUNT_OF(kW8Estimates);
    }
    return 0;
}

/* ---- Helpers ---- */

static int allBytesAre(const uint8_t* bytes, uint32_t size, uint8_t value) {
    uint32_t i;
    for (i = 0; i < size; ++i)
        if (bytes[i] != value) return 0;
    return 1;
}

/* Behind every answer, to see that nothing is written past its size. */
#define SLACK 16

/* Every item of the record: a size query, then a patterned buffer, as a host
 * reads it; compared with the expected bytes. */
static void checkW8Record(CamData* record, const char* how) {
    /* The largest item is the 216 bytes of item 8, so 512 leaves ample room. An item that grows
       beyond that needs both arrays enlarged. */
    static uint8_t expected[512];
    static uint8_t actual[512 + SLACK];
    uint32_t n;
    for (n = 1; n <= 19; ++n) {
        const uint32_t expectedSize = w8Item(n, expected);
        uint32_t size = UNTOUCHED;
        /* A second variable with its own preset proves that the call with a buffer writes the size
           itself and does not merely leave the earlier answer in place. */
        uint32_t again = UNTOUCHED;
        if (!expectU32(RKGetCamData(record, n, &size, NULL), StatusOk, "%s: item %u size query", how, n)) continue;
        /* A wrong size ends the checks of this item, because size is used below as a length and as
           an offset into actual. */
        if (!expectU32(size, expectedSize, "%s: item %u size", how, n)) continue;
        memset(actual, PATTERN, sizeof actual);
        expectU32(RKGetCamData(record, n, &again, actual), StatusOk, "%s: item %u", how, n);
        expectU32(again, size, "%s: item %u size with a buffer", how, n);
        expectBytes(actual, expected, size, "%s: item %u", how, n);
        expectTrue(allBytesAre(actual + size, SLACK, PATTERN), "%s: item %u wrote past its %u bytes", how, n, size);
    }
}

/* ---- The catalogue ---- */

static void listsTheCatalogueByPosition(void) {
    uint32_t index = 0;
    uint32_t id = UNTOUCHED;
    int32_t status;
    /* The limit of 99 ends the loop if the listing never reports its end. It is tested after the
       call, so status holds the answer for the current index in either case. */
    while ((status = RKEnumCamModelID(index, &id)) == StatusOk && index < 99) {
        if (index < COUNT_OF(kModelIds)) expectU32(id, kModelIds[index], "RKEnumCamModelID(%u)", index);
        /* Preset again after each answer, so that the call past the last position can be seen to
           leave id alone. */
        id = UNTOUCHED;
        ++index;
    }
    expectU32((uint32_t)status, StatusNoMoreItems, "RKEnumCamModelID(%u) after the last position", index);
    /* index has counted the successful answers, so it must equal the 41 entries of the table. */
    expectU32(index, COUNT_OF(kModelIds), "catalogue positions");
    expectU32(id, UNTOUCHED, "RKEnumCamModelID(%u) wrote a model ID", index);
    /* The largest index must be refused like the first one past the end, which would catch a
       position calculation that wraps around. */
    expectU32((uint32_t)RKEnumCamModelID(0xFFFFFFFFu, &id), StatusNoMoreItems, "RKEnumCamModelID(0xFFFFFFFF)");
    expectU32(id, UNTOUCHED, "RKEnumCamModelID(0xFFFFFFFF) wrote a model ID");

    /* A host lists the models, then asks each one's record. */
    for (index = 0; index < COUNT_OF(kModelIds); ++index) {
        CamData* record = NULL;
        uint32_t size = 0;
        /* Cleared so that a matching ID below can only come from item 1, not from the previous
           model or the listing. */
        id = 0;
        if (!expectU32((uint32_t)RKCamDataResetByID(kModelIds[index], &record), StatusOk, "RKCamDataResetByID(%x)",
                       kModelIds[index]))
            continue;
        expectU32((uint32_t)RKGetCamData(record, 1, &size, &id), StatusOk, "item 1 of %x", kModelIds[index]);
        expectU32(id, kModelIds[index], "item 1 of the record of %x", kModelIds[index]);
        expectU32((uint32_t)RKCamDataRelease(record), StatusOk, "RKCamDataRelease of %x", kModelIds[index]);
    }
}

static void listsTheModelNames(void) {
    /* A count, then a slot of 260 bytes per name; static, being larger than a page. */
    static uint8_t names[4 + 260 * NAME_COUNT + SLACK];
    uint32_t count = 0;
    uint32_t i;
    expectU32((uint32_t)CDEnumCamModelName(&count, NULL), StatusOk, "CDEnumCamModelName size query");
    expectU32(count, NAME_COUNT, "CDEnumCamModelName size query count");

    memset(names, PATTERN, sizeof names);
    count = NAME_COUNT - 1;
    expectU32((uint32_t)CDEnumCamModelName(&count, names), StatusNotAvailable,
              "CDEnumCamModelName with room for one name less");
    expectU32(count, NAME_COUNT - 1, "CDEnumCamModelName with room for one name less: count");
    expectTrue(allBytesAre(names, sizeof names, PATTERN),
               "CDEnumCamModelName with room for one name less wrote into the buffer");

    count = NAME_COUNT;
    if (!expectU32((uint32_t)CDEnumCamModelName(&count, names), StatusOk, "CDEnumCamModelName")) return;
    expectU32(count, NAME_COUNT, "CDEnumCamModelName count");
    expectU32(readU32(names), NAME_COUNT, "CDEnumCamModelName: the count at offset 0");
    for (i = 0; i < COUNT_OF(kModelNames); ++i) {
        const char* slot = (const char*)names + 4 + 260 * i;
        const uint32_t used = textLength(kModelNames[i]) + 1;
        expectText(slot, kModelNames[i], "model-name slot %u", i);
        expectTrue(allBytesAre((const uint8_t*)slot + used, 260 - used, PATTERN),
                   "model-name slot %u: bytes after the terminator were written", i);
    }
    expectTrue(allBytesAre(names + 4 + 260 * NAME_COUNT, SLACK, PATTERN), "CDEnumCamModelName wrote past the list");
}

/* ---- A host camera in C: a table of 48 member operations ---- */

/* A member's convention: thiscall on 32-bit; on x64 the one convention, whose
 * first argument (`this`) is in RCX like any other's. */
#if defined(_M_IX86)
#define MEMBER_CALL __thiscall
#else
#define MEMBER_CALL
#endif

typedef struct CCamera CCamera;
typedef int32_t(MEMBER_CALL* CameraSlot)(CCamera* self);
struct CCamera {
    const CameraSlot* table;  /* first, as the class layout has its table pointer */
    const char* modelName;
    int32_t descriptorStatus;
};

/* Logged outside the object: a wrong `this` must not write through itself. */
static const CCamera* activeCamera;
/* Reset by connectCamera before each connection and not afterwards, so calls made while the record
   is read later are counted as well. */
static uint32_t descriptorCalls, otherCalls, wrongThis, lastConnection;

static int32_t MEMBER_CALL getCameraDescriptor(CCamera* self, uint32_t connection, void* descriptor) {
    ++descriptorCalls;
    lastConnection = connection;
    if (self != activeCamera) {
        ++wrongThis;
        return 0x2001;
    }
    memset(descriptor, 0, 68);
    memcpy((uint8_t*)descriptor + 4, self->modelName, textLength(self->modelName));
    return self->descriptorStatus;
}

/* Any other operation; a catalogue camera is asked nothing else. */
static int32_t MEMBER_CALL otherOperation(CCamera* self) {
    (void)self;
    ++otherCalls;
    return 0x2001;
}

/* Static: a record that wrongly kept the camera still finds it after the call. */
static CameraSlot cameraTable[48];
static CCamera camera;

/* Connects a fresh camera and returns the record variable whatever the status. After a failure
   that is still the UNTOUCHED preset, so callers must look at status before using or releasing it. */
static CamData* connectCamera(const char* modelName, int32_t descriptorStatus, int32_t* status, uint32_t connection) {
    CamData* record = (CamData*)(uintptr_t)UNTOUCHED;
    uint32_t i;
    /* Fills all slots first and then replaces slot 0; the other order would overwrite
       GetCameraDescriptor. */
    for (i = 0; i < COUNT_OF(cameraTable); ++i) cameraTable[i] = otherOperation;
    cameraTable[0] = (CameraSlot)getCameraDescriptor;
    camera.table = cameraTable;
    camera.modelName = modelName;
    camera.descriptorStatus = descriptorStatus;
    activeCamera = &camera;
    descriptorCalls = otherCalls = wrongThis = 0;
    /* The complement can never equal the connection, so the later comparison holds only if the
       camera really received it. For connection 7 the preset is 0xFFFFFFF8. */
    lastConnection = ~connection;

    *status = RKCamDataResetByConnection((HostCamera*)&camera, connection, &record);
    expectU32(descriptorCalls, 1, "%s: GetCameraDescriptor calls", modelName);
    expectU32(otherCalls, 0, "%s: calls of other operations", modelName);
    expectU32(wrongThis, 0, "%s: calls with another `this`", modelName);
    expectU32(lastConnection, connection, "%s: the connection the camera saw", modelName);
    return record;
}

/* Obtains the same model's record in three ways and holds each to one set of expected bytes. A
   record is released only where its reset succeeded, as otherwise there is none. */
static void recordsOfOneModelAgree(void) {
    CamData* record = NULL;
    int32_t status;
    if (expectU32((uint32_t)RKCamDataResetByModelName("Fennic W8", &record), StatusOk, "RKCamDataResetByModelName")) {
        checkW8Record(record, "by alias name");
        expectU32((uint32_t)RKCamDataRelease(record), StatusOk, "RKCamDataRelease");
    }
    record = NULL;
    if (expectU32((uint32_t)RKCamDataResetByID(W8_MODEL_ID, &record), StatusOk, "RKCamDataResetByID")) {
        checkW8Record(record, "by model ID");
        expectU32((uint32_t)RKCamDataRelease(record), StatusOk, "RKCamDataRelease");
    }
    record = connectCamera("Fennic W8", 0, &status, 0x00C0FFEE);
    if (expectU32((uint32_t)status, StatusOk, "RKCamDataResetByConnection")) {
        checkW8Record(record, "by connection");
        /* The counter has run on through checkW8Record, so this covers the nineteen item reads and
           not just the connection. */
        expectU32(otherCalls, 0, "reading a catalogue copy asked the camera");
        expectU32((uint32_t)RKCamDataRelease(record), StatusOk, "RKCamDataRelease");
    }
}

/* ---- The property functions ---- */

static const int32_t kMode4 = 4;

/* Each row is one call with its expected answer. The first two show the mode at work: with mode 4,
   0xD00A offers 0, 2 and 6 in 13 bytes; without a mode it offers 0, 1, 2, 5 and 6 in 15. The ten
   bytes before the values are the same layout in both. */
static const struct {
    int value; /* CDGetDevicePropValue, else CDGetDevicePropDesc */
    const char* model;
    uint32_t code;
    const int32_t* mode;
    int32_t status;
    /* Compared only when status is StatusOk; a refused row's 0 is a filler. */
    uint32_t size;
    uint8_t bytes[16];
} kProperties[] = {
    /* UINT8 get/set, default 0xFF, current 0x00, enumeration of 3 values */
    {0, "Fennic K6", 0xD00A, &kMode4, StatusOk, 13,
     {0x0A, 0xD0, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x02, 0x03, 0x00, 0x00, 0x02, 0x06}},
    {0, "Fennic K6", 0xD00A, NULL, StatusOk, 15,
     {0x0A, 0xD0, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x02, 0x05, 0x00, 0x00, 0x01, 0x02, 0x05, 0x06}},
    /* UINT32 get, the model ID as default and current, no form */
    {0, "Fennic K1", 0xD049, NULL, StatusOk, 14,
     {0x49, 0xD0, 0x06, 0x00, 0x00, 0x31, 0x30, 0x33, 0x70, 0x31, 0x30, 0x33, 0x70, 0x00}},
    {1, "Fennic K1", 0xD049, NULL, StatusOk, 4, {0x31, 0x30, 0x33, 0x70}},
    {1, "Astra Y3", 0x0001, NULL, StatusOk, 4, {0x11, 0x10, 0x01, 0x00}},
    {0, "Fennic Z9", 0xD00A, &kMode4, StatusNotAvailable, 0, {0}}, /* no such model */
    {0, "Fennic K6", 0xD0FF, NULL, StatusNotAvailable, 0, {0}},    /* no such property */
    {1, "Fennic K6", 0xD00A, NULL, StatusNotAvailable, 0, {0}},    /* no fixed value */
};

/* Both functions take the same arguments in the same order, which lets one table drive them. */
static int32_t callProperty(int value, const char* model, uint32_t code, uint32_t* size, void* buffer,
                            const int32_t* mode) {
    return value ? CDGetDevicePropValue(model, code, size, buffer, mode)
                 : CDGetDevicePropDesc(model, code, size, buffer, mode);
}

static void describesProperties(void) {
    uint32_t i;
    for (i = 0; i < COUNT_OF(kProperties); ++i) {
        const char* fn = kProperties[i].value ? "CDGetDevicePropValue" : "CDGetDevicePropDesc";
        const char* model = kProperties[i].model;
        const uint32_t code = kProperties[i].code;
        /* A refused call must leave the caller's size as it was, so the preset itself is the
           expected value. */
        const uint32_t expectedSize = kProperties[i].status == StatusOk ? kProperties[i].size : UNTOUCHED;
        /* The longest answer is 15 bytes, which leaves at least 17 patterned bytes behind each one
           to reveal an overrun. */
        uint8_t buffer[32];
        uint32_t size = UNTOUCHED;
        expectU32((uint32_t)callProperty(kProperties[i].value, model, code, &size, NULL, kProperties[i].mode),
                  (uint32_t)kProperties[i].status, "%s(%s, %x) size query", fn, model, code);
        expectU32(size, expectedSize, "%s(%s, %x) size", fn, model, code);

        size = UNTOUCHED;
        memset(buffer, PATTERN, sizeof buffer);
        expectU32((uint32_t)callProperty(kProperties[i].value, model, code, &size, buffer, kProperties[i].mode),
                  (uint32_t)kProperties[i].status, "%s(%s, %x)", fn, model, code);
        expectU32(size, expectedSize, "%s(%s, %x) size with a buffer", fn, model, code);
        if (kProperties[i].status != StatusOk) {
            expectTrue(allBytesAre(buffer, sizeof buffer, PATTERN), "%s(%s, %x) refused but wrote", fn, model, code);
            continue;
        }
        expectBytes(buffer, kProperties[i].bytes, kProperties[i].size, "%s(%s, %x)", fn, model, code);
        expectTrue(allBytesAre(buffer + kProperties[i].size, sizeof buffer - kProperties[i].size, PATTERN),
                   "%s(%s, %x) wrote past its size", fn, model, code);
    }
}

/* ---- Refusals ---- */

static void refusesWhatItCannotAnswer(void) {
    /* The same value connectCamera presets its own record with, so that one comparison serves for
       both kinds of reset. */
    CamData* const sentinel = (CamData*)(uintptr_t)UNTOUCHED;
    CamData* record = sentinel;
    uint8_t buffer[8];
    uint32_t size = UNTOUCHED;
    int32_t status;
    /* The numbers just outside the valid items 1 to 19. */
    const uint32_t badItems[] = {0, 20};
    uint32_t i;

    expectU32((uint32_t)RKCamDataResetByModelName("Fennic Z9", &record), StatusNotAvailable, "unknown model name");
    expectTrue(record == sentinel, "unknown model name: the record variable was written");
    expectU32((uint32_t)RKCamDataResetByID(0x12345678, &record), StatusNotAvailable, "unknown model ID");
    expectTrue(record == sentinel, "unknown model ID: the record variable was written");
    expectU32((uint32_t)RKCamDataRelease(NULL), StatusOk, "RKCamDataRelease(NULL)");

    /* A host status, 96 included, comes back as it is. */
    record = connectCamera("Fennic W8", StatusNotAvailable, &status, 7);
    expectU32((uint32_t)status, StatusNotAvailable, "failing GetCameraDescriptor");
    expectTrue(record == sentinel, "failing GetCameraDescriptor: the record variable was written");

    /* A real record is needed from here on, so that the refusals below can only be due to the item
       number. */
    record = NULL;
    if (!expectU32((uint32_t)RKCamDataResetByModelName("Fennic K1", &record), StatusOk, "RKCamDataResetByModelName"))
        return;
    for (i = 0; i < COUNT_OF(badItems); ++i) {
        /* Preset for both calls of this round: neither the read nor the size query may write it. */
        size = UNTOUCHED;
        memset(buffer, PATTERN, sizeof buffer);
        expectU32((uint32_t)RKGetCamData(record, badItems[i], &size, buffer), StatusNotAvailable, "item %u",
                  badItems[i]);
        expectU32(size, UNTOUCHED, "item %u: byte count", badItems[i]);
        expectTrue(allBytesAre(buffer, sizeof buffer, PATTERN), "item %u: the buffer was written", badItems[i]);
        expectU32((uint32_t)RKGetCamData(record, badItems[i], &size, NULL), StatusNotAvailable, "item %u size query",
                  badItems[i]);
        expectU32(size, UNTOUCHED, "item %u size query: byte count", badItems[i]);
    }
    expectU32((uint32_t)RKCamDataRelease(record), StatusOk, "RKCamDataRelease");
}

/* The groups return nothing, so a failed check in one does not keep the next from running; finish
   comes last and supplies the result. */
int hostMain(void) {
    listsTheCatalogueByPosition();
    listsTheModelNames();
    recordsOfOneModelAgree();
    describesProperties();
    refusesWhatItCannotAnswer();
    return finish("C host");
}
