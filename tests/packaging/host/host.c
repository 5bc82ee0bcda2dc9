/* A C host: the first catalogue model, a record for it, its model ID read back;
 * the property registry's codes counted. */
#include <stdio.h>

#include <camdb/camdb.h>
#include <camdb/properties.h>

/* Keeps the code column of each registry row and drops the other three; the comma left after the
   last code is legal in an initializer. */
#define CAMDB_HOST_CODE(code, label, answers, modes) code,
static const unsigned propertyCodes[] = {CAMDB_PROPERTIES(CAMDB_HOST_CODE)};

int main(void) {
    uint32_t modelId = 0;
    uint32_t readBack = 0;
    uint32_t bytes = 0;
    CamData* record = NULL;

    if (RKEnumCamModelID(0, &modelId) != StatusOk) {
        fputs("RKEnumCamModelID(0) failed\n", stderr);
        return 1;
    }
    if (RKCamDataResetByID(modelId, &record) != StatusOk || record == NULL) {
        fputs("RKCamDataResetByID failed\n", stderr);
        return 2;
    }
    /* The size query with a null buffer runs first, and || stops there unless it reports 4, so the
       second call writes into readBack only when the answer fits its four bytes. */
    if (RKGetCamData(record, 1, &bytes, NULL) != StatusOk || bytes != 4 ||
        RKGetCamData(record, 1, &bytes, &readBack) != StatusOk || readBack != modelId) {
        fputs("RKGetCamData item 1 did not give the model ID back\n", stderr);
        /* From here on the host owns a record, so this early exit must release it too. */
        RKCamDataRelease(record);
        return 3;
    }
    if (RKCamDataRelease(record) != StatusOk) {
        fputs("RKCamDataRelease failed\n", stderr);
        return 4;
    }
    printf("C host: model 0x%08lX; %u property codes, 0x%04X first\n", (unsigned long)modelId,
           (unsigned)(sizeof propertyCodes / sizeof propertyCodes[0]), propertyCodes[0]);
    return 0;
}
