/*
 * A host that loads camdb.dll at run time: every export found by its undecorated
 * name and by its ordinal at the same address, no decorated name, one call
 * through an address found by ordinal, and the DLL gone after FreeLibrary.
 */
#include <camdb/camdb.h>

#include "host_runtime.h"

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

static const struct {
    uint32_t ordinal;
    const char* name;
    const char* stdcallName; /* what an undecorating export table must not hold */
} kExports[] = {
    {1, "CDEnumCamModelName", "CDEnumCamModelName@8"},
    {2, "CDGetDevicePropDesc", "CDGetDevicePropDesc@20"},
    {3, "CDGetDevicePropValue", "CDGetDevicePropValue@20"},
    {4, "RKCamDataRelease", "RKCamDataRelease@4"},
    {5, "RKCamDataResetByConnection", "RKCamDataResetByConnection@12"},
    {6, "RKCamDataResetByID", "RKCamDataResetByID@8"},
    {7, "RKCamDataResetByModelName", "RKCamDataResetByModelName@8"},
    {8, "RKGetCamData", "RKGetCamData@16"},
    {9, "RKEnumCamModelID", "RKEnumCamModelID@8"},
};

int hostMain(void) {
    const void* found[COUNT_OF(kExports)];
    char mangled[48];
    HostModule dll;
    uint32_t i, j;

    /* This program does not import camdb.dll, so FreeLibrary really unloads it. */
    expectTrue(GetModuleHandleA("camdb.dll") == NULL, "camdb.dll loaded before LoadLibraryA");
    dll = LoadLibraryA("camdb.dll");
    if (!expectTrue(dll != NULL, "LoadLibraryA(\"camdb.dll\")")) return finish("loader host");

    for (i = 0; i < COUNT_OF(kExports); ++i) {
        const char* name = kExports[i].name;
        found[i] = GetProcAddress(dll, name);
        expectTrue(found[i] != NULL, "%s not found by name", name);
        expectTrue(GetProcAddress(dll, HOST_ORDINAL(kExports[i].ordinal)) == found[i],
                   "ordinal %u is not %s", kExports[i].ordinal, name);
        expectTrue(GetProcAddress(dll, kExports[i].stdcallName) == NULL, "%s is exported", kExports[i].stdcallName);
        mangled[0] = '_';
        memcpy(mangled + 1, kExports[i].stdcallName, textLength(kExports[i].stdcallName) + 1);
        expectTrue(GetProcAddress(dll, mangled) == NULL, "%s is exported", mangled);
        for (j = 0; j < i; ++j)
            expectTrue(found[j] != found[i], "%s and %s share an address", kExports[j].name, name);
    }
    expectTrue(GetProcAddress(dll, HOST_ORDINAL(10)) == NULL, "ordinal 10 is exported");

    /* Ordinal 9 breaks the alphabetical order: it must be the model-ID list. */
    {
        __typeof__(&RKEnumCamModelID) enumModelIds = (__typeof__(&RKEnumCamModelID))GetProcAddress(dll, HOST_ORDINAL(9));
        uint32_t modelId = 0;
        if (enumModelIds != NULL) {
            expectU32((uint32_t)enumModelIds(0, &modelId), StatusOk, "ordinal 9 (RKEnumCamModelID) at position 0");
            expectU32(modelId, 0x70333031, "ordinal 9 (RKEnumCamModelID): the first model ID");
        }
    }

    expectTrue(FreeLibrary(dll) != 0, "FreeLibrary");
    expectTrue(GetModuleHandleA("camdb.dll") == NULL, "camdb.dll still loaded after FreeLibrary");
    return finish("loader host");
}
