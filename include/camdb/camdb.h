/*
 * camdb: the camera-model database of a camera-control layer.
 *
 * Every function returns a status: StatusOk, StatusNotAvailable, StatusNoMoreItems,
 * or (for the functions that talk to a connected camera) a status of the host's
 * camera interface passed on unchanged.
 *
 * Buffers: the byte-count (or name-count) argument is output only unless a
 * function says otherwise. Upon entry with a null buffer the call is a size query:
 * the size of the answer is stored and nothing else is written. Upon entry with a
 * buffer, the buffer must hold at least the size a size query reports; upon exit
 * exactly that many bytes have been written. A refused call (any status but
 * StatusOk) leaves every output argument as it was, unless its comment says
 * otherwise.
 *
 * Threading: the functions that take no record may run on any number of threads at
 * once. A record is used by one thread at a time.
 *
 * Language: C89 with <stdint.h> (C99, or MSVC 2010 and later) or C++98 and later.
 * On 32-bit Windows every function is __stdcall, exported undecorated by name and
 * by ordinal; a host may predefine CAMDB_API, for example as __declspec(dllimport).
 */
#ifndef CAMDB_CAMDB_H
#define CAMDB_CAMDB_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define CAMDB_CALL __stdcall
#else
#define CAMDB_CALL
#endif

/* The Windows exports are fixed by the module-definition file; elsewhere the nine
 * functions are the only symbols with default visibility. */
#ifndef CAMDB_API
#if defined(CAMDB_BUILDING_LIBRARY) && !defined(_WIN32)
#define CAMDB_API __attribute__((visibility("default")))
#else
#define CAMDB_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    StatusOk = 0,
    StatusNotAvailable = 96,
    StatusNoMoreItems = 99
};

/* A camera-data record handed out by the library; opaque to the host. */
typedef struct CamData CamData;

/* The host's camera interface: see camdb/host_camera.h. */
#ifdef __cplusplus
}
class HostCamera;
extern "C" {
#else
typedef struct HostCamera HostCamera;
#endif

/* Copies the model-name list. Upon entry *count is the caller's capacity in names.
 * Null buffer: stores the number of names n in *count (size query; the buffer then
 * needs 4 + 260 * n bytes). Otherwise, when *count >= n, writes n as a little-endian
 * u32 at offset 0 and name i, zero-terminated, at offset 4 + 260 * i (slot bytes
 * after the terminator are not touched), then stores n in *count. When *count < n:
 * StatusNotAvailable, nothing written. */
CAMDB_API int32_t CAMDB_CALL CDEnumCamModelName(uint32_t* count, void* buffer);

/* Writes the PTP DevicePropDesc dataset of a vendor property for a model name.
 * Only the low 16 bits of code are used; mode may be null (read as 0). Stores the
 * dataset size in *byteCount; a null buffer makes it a size query. Unknown code,
 * model or a refused mode: StatusNotAvailable, nothing written. */
CAMDB_API int32_t CAMDB_CALL CDGetDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount,
                                                 void* buffer, const int32_t* mode);

/* Writes the bare value of a vendor property that has a fixed value per model; the
 * arguments are those of CDGetDevicePropDesc, and mode is never read. */
CAMDB_API int32_t CAMDB_CALL CDGetDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount,
                                                  void* buffer, const int32_t* mode);

/* Frees a record handed out by one of the RKCamDataResetBy functions. Null is
 * accepted and ignored. Never touches the record's host camera interface. Always
 * StatusOk. */
CAMDB_API int32_t CAMDB_CALL RKCamDataRelease(CamData* record);

/* Makes a record for the camera behind a host camera interface: a catalogue copy
 * when the catalogue knows the camera's model name, otherwise a record built from
 * the camera's device information that keeps (does not own) the interface, which
 * must stay usable until the record is released. *record is written on success
 * and never read. Returns a failing host status unchanged. */
CAMDB_API int32_t CAMDB_CALL RKCamDataResetByConnection(HostCamera* camera, uint32_t connection, CamData** record);

/* Makes a record, a copy of the catalogue entry with this model ID. *record is
 * written on success and never read; the caller owns the new record. No such
 * model, or memory ran out: StatusNotAvailable, *record unchanged. */
CAMDB_API int32_t CAMDB_CALL RKCamDataResetByID(uint32_t modelId, CamData** record);

/* As RKCamDataResetByID, for a model name or one of a model's alias names. */
CAMDB_API int32_t CAMDB_CALL RKCamDataResetByModelName(const char* model, CamData** record);

/* Reads item 1 to 19 of a record. Stores the item's size in bytes in *byteCount
 * (never read: it is no capacity); a null buffer makes it a size query. Item out of
 * range: StatusNotAvailable, nothing written. Items 18 and 19 of a record built from
 * a connection ask the camera and may return a host status. */
CAMDB_API int32_t CAMDB_CALL RKGetCamData(CamData* record, uint32_t item, uint32_t* byteCount, void* buffer);

/* Writes the model ID at catalogue position index. Past the last position:
 * StatusNoMoreItems, nothing written. */
CAMDB_API int32_t CAMDB_CALL RKEnumCamModelID(uint32_t index, uint32_t* modelId);

#ifdef __cplusplus
}
#endif

#endif /* CAMDB_CAMDB_H */
