// The nine exported functions. Each forwards to its subsystem; none throws (every
// subsystem entry is noexcept and allocates without exceptions).
#include "camdb/camdb.h"
#include "camdata/selection.h"
#include "items/queries.h"
#include "live/connection.h"
#include "props/dispatch.h"

extern "C" {

CAMDB_API int32_t CAMDB_CALL CDEnumCamModelName(uint32_t* count, void* buffer) {
    return camdb::enumModelNames(count, buffer);
}

CAMDB_API int32_t CAMDB_CALL CDGetDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount,
                                                 void* buffer, const int32_t* mode) {
    return camdb::getDevicePropDesc(model, code, byteCount, buffer, mode);
}

// Answers with the bare encoded value, without the code, data type and form fields that surround
// it in a description.
CAMDB_API int32_t CAMDB_CALL CDGetDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount,
                                                  void* buffer, const int32_t* /*mode: never read*/) {
    return camdb::getDevicePropValue(model, code, byteCount, buffer);
}

// Ends the caller's ownership of a record handed out by a Reset call; the pointer must not be used
// afterwards.
CAMDB_API int32_t CAMDB_CALL RKCamDataRelease(CamData* record) {
    return camdb::release(record);
}

// A name known to the catalogue yields a catalogue copy; otherwise the record queries the camera
// again for items 18 and 19, so the camera must outlive it. On failure *record stays unwritten.
CAMDB_API int32_t CAMDB_CALL RKCamDataResetByConnection(HostCamera* camera, uint32_t connection,
                                                        CamData** record) {
    return camdb::resetByConnection(camera, connection, record);
}

CAMDB_API int32_t CAMDB_CALL RKCamDataResetByID(uint32_t modelId, CamData** record) {
    return camdb::resetById(modelId, record);
}

CAMDB_API int32_t CAMDB_CALL RKCamDataResetByModelName(const char* model, CamData** record) {
    return camdb::resetByModelName(model, record);
}

// A null buffer asks for the size alone. For a record built from a camera, item 19 takes 7 bytes
// per entry: a 20-byte list holds (20 - 8) / 6 = 2 entries, giving 14.
CAMDB_API int32_t CAMDB_CALL RKGetCamData(CamData* record, uint32_t item, uint32_t* byteCount, void* buffer) {
    return camdb::getCamData(record, item, byteCount, buffer);
}

CAMDB_API int32_t CAMDB_CALL RKEnumCamModelID(uint32_t index, uint32_t* modelId) {
    return camdb::enumModelId(index, modelId);
}

}  // extern "C"
