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
 * otherwise (RKGetCamData, items 18 and 19 of a record built from a connection).
 * A size query that succeeds does not always promise the fill: see
 * CDGetDevicePropDesc for the two properties that refuse a mode only with a buffer.
 *
 * Layouts: every number the library writes is little-endian and unaligned, and the
 * offsets and sizes below (CAMDB_..._AT, CAMDB_..._BYTES) are in bytes. They are
 * plain integer constants, for C and C++ hosts alike.
 *
 * Threading: the functions that take no record may run on any number of threads at
 * once. A record is used by one thread at a time.
 *
 * Language: C89 with <stdint.h> (C99, or MSVC 2010 and later) or C++98 and later.
 * On Windows (32-bit and 64-bit, the calling conventions at the end of this file)
 * every function is exported undecorated by name and by ordinal; a host may
 * predefine CAMDB_API, for example as __declspec(dllimport). */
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

/* The buffer of CDEnumCamModelName: a u32 count, then one slot per name. */
#define CAMDB_NAME_LIST_COUNT_AT 0
#define CAMDB_NAME_LIST_COUNT_BYTES 4
#define CAMDB_NAME_LIST_SLOTS_AT 4
#define CAMDB_NAME_LIST_SLOT_BYTES 260 /* a zero-terminated name */

/* Copies the model-name list. Upon entry *count is the caller's capacity in names.
 * Null buffer: stores the number of names n in *count (size query; the buffer then
 * needs CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * n bytes). Otherwise,
 * when *count >= n, writes n as a u32 at offset CAMDB_NAME_LIST_COUNT_AT and name i,
 * zero-terminated, at offset CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * i
 * (slot bytes after the terminator are not touched), then stores n in *count. When
 * *count < n: StatusNotAvailable, nothing written. */
CAMDB_API int32_t CAMDB_CALL CDEnumCamModelName(uint32_t* count, void* buffer);

/* A PTP DevicePropDesc dataset as the library writes it: the head (property code
 * u16, data type u16, get/set u8), FactoryDefaultValue, CurrentValue, FormFlag u8,
 * and for the enumeration form a u16 NumberOfValues and that many values. Each value
 * is as wide as the data type: UINT8 1 byte, UINT16 2, UINT32 4; AUINT32 a u32
 * element count, then that many u32; STR a counted text field of
 * CAMDB_TEXT_FIELD_BYTES (a count byte, characters + 1, then the 8-bit characters,
 * zero-padded), which is no PTP string. Two answers end with zero bytes after the
 * dataset, counted in their size. CDGetDevicePropDesc says where this departs from
 * the layout of ISO 15740. */
#define CAMDB_PROP_CODE_AT 0
#define CAMDB_PROP_DATA_TYPE_AT 2
#define CAMDB_PROP_GET_SET_AT 4
#define CAMDB_PROP_HEAD_BYTES 5 /* FactoryDefaultValue follows */

#define CAMDB_TYPE_UINT8 0x0002
#define CAMDB_TYPE_UINT16 0x0004
#define CAMDB_TYPE_UINT32 0x0006
#define CAMDB_TYPE_AUINT32 0x4006
#define CAMDB_TYPE_STR 0xFFFF

#define CAMDB_GET_ONLY 0x00
#define CAMDB_GET_SET 0x01

#define CAMDB_FORM_NONE 0x00
#define CAMDB_FORM_ENUMERATION 0x02

#define CAMDB_TEXT_COUNT_AT 0
#define CAMDB_TEXT_CHARS_AT 1
#define CAMDB_TEXT_CHARS_BYTES 260
#define CAMDB_TEXT_FIELD_BYTES 261

/* Writes the PTP DevicePropDesc dataset of a vendor property for a model name.
 * Only the low 16 bits of code are used; mode may be null (read as 0). Stores the
 * dataset size in *byteCount; a null buffer makes it a size query. Unknown code,
 * model or a refused mode: StatusNotAvailable, nothing written.
 * Two properties answer a size query for a mode whose fill they refuse. For a model
 * they answer, upon entry with a null buffer, 0xD040 with mode 0 (or a null mode)
 * stores 24 in *byteCount and 0xD01E with any mode but 0x7FFF and 0x7FFE (a null
 * mode included) stores 102; upon entry with a buffer, both return
 * StatusNotAvailable and write nothing.
 * Three properties are not laid out as ISO 15740 lays out a DevicePropDesc, and a
 * parser of that layout (STR a count byte of 16-bit characters, the terminating null
 * included, then those characters; nothing after the form) reads their answers
 * without reporting an error. Every other answer it reads whole, to the fields
 * above.
 * - 0xD02C: 16 zero bytes follow the form, counted in *byteCount: of the
 *   80 + 28 x V bytes (V enumeration values) the dataset is the first 64 + 28 x V.
 *   Such a parser stops before them.
 * - 0xD01F: two zero bytes follow the form, counted in *byteCount: of the
 *   count + 12 bytes (count enumeration values) the dataset is the first
 *   count + 10. Such a parser stops before them.
 * - 0xD032 (STR, 528 bytes): FactoryDefaultValue at offset 5 and CurrentValue at
 *   offset 266 are each a counted text field of CAMDB_TEXT_FIELD_BYTES, not a PTP
 *   string: for a name of L characters the count byte is L + 1, and the 260 bytes
 *   after it are the name's 8-bit characters, zero-padded; FormFlag 0x00 is at
 *   offset 527. Such a parser takes the count for L + 1 16-bit characters: it reads
 *   the next 2 x L + 2 bytes as the default, two 8-bit characters to each 16-bit
 *   one (a text of (L + 1) / 2 other characters, then nulls), then, from the field's
 *   zero padding, an empty CurrentValue and FormFlag 0x00; there it stops, after
 *   10 + 2 x L bytes, with 518 - 2 x L bytes unread, the second field among them.
 * `camdb serve` (a PTP/IP camera over these answers) sends them as written here by
 * default, so a standard client misreads them as stated above. With --standard it
 * re-encodes those three in the ISO 15740 layout: 0xD02C and 0xD01F without the
 * zero bytes after the form, and 0xD032's FactoryDefaultValue and CurrentValue (and
 * its bare value) as PTP strings of the name, so that such a parser reads them
 * right; every other answer is the same bytes either way. */
CAMDB_API int32_t CAMDB_CALL CDGetDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount,
                                                 void* buffer, const int32_t* mode);

/* Writes the bare value of a vendor property that has a fixed value per model: the
 * value alone, laid out as in a dataset (a STR value is the counted text field). The
 * arguments are those of CDGetDevicePropDesc, and mode is never read.
 * The value of 0xD032 is the counted text field alone, 261 bytes, not a PTP string:
 * a parser of the ISO 15740 layout reads its first 3 + 2 x L bytes as the name,
 * misread as under CDGetDevicePropDesc, and leaves 258 - 2 x L zero bytes unread.
 * Every other value it reads whole, to the value above. */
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

/* The items of RKGetCamData, listed once: CAMDB_ITEMS(ROW) expands
 * ROW(number, enumerator, field, layout) once per item, in item order, with nothing
 * between the rows: the item's number, its enumerator below, the record's field it
 * answers (as the record's layout names it), and its layout, one of
 *   U32, U16          a number (CAMDB_ITEM_U32_BYTES, CAMDB_ITEM_U16_BYTES)
 *   TEXT              a text, zero-terminated
 *   IMAGE_SIZES       one slot of CAMDB_IMAGE_SIZE_SLOT_BYTES per image size
 *   THUMBNAIL_AREA    CAMDB_THUMBNAIL_AREA_BYTES
 *   THUMBNAIL_SIZE    CAMDB_THUMBNAIL_SIZE_BYTES
 *   SIZE_ESTIMATES    one entry of CAMDB_SIZE_ESTIMATE_BYTES per estimate
 * Scripts read the rows with this regular expression (Python syntax), one match per
 * row, so each row stays on one line, in exactly that form:
 *   ^\s*CAMDB_ITEM\((\d+), (RKItem\w+), (\w+), (U32|U16|TEXT|IMAGE_SIZES|THUMBNAIL_AREA|THUMBNAIL_SIZE|SIZE_ESTIMATES)\)
 */
#define CAMDB_ITEMS(CAMDB_ITEM)                                                                                    \
    CAMDB_ITEM(1, RKItemModelID, ModelID, U32)                                                                     \
    CAMDB_ITEM(2, RKItemModelName, ModelName, TEXT)               /* names of one camera joined by ", " */         \
    CAMDB_ITEM(3, RKItemAliasNames, AliasNames, TEXT)             /* the alias names joined by ","; often empty */ \
    CAMDB_ITEM(4, RKItem4Kind, Item4Kind, U16)                                                                     \
    CAMDB_ITEM(5, RKItem5Flag, Item5Flag, U16)                                                                     \
    CAMDB_ITEM(6, RKItem6Flag, Item6Flag, U16)                                                                     \
    CAMDB_ITEM(7, RKItemImageSizeCount, ImageSizeCount, U32)      /* at most CAMDB_MAX_IMAGE_SIZES */              \
    CAMDB_ITEM(8, RKItemImageSizes, ImageSizes, IMAGE_SIZES)                                                       \
    CAMDB_ITEM(9, RKItem9Flag, Item9Flag, U16)                                                                     \
    CAMDB_ITEM(10, RKItem10Mask, Item10Mask, U32)                                                                  \
    CAMDB_ITEM(11, RKItemThumbnailArea, ThumbnailArea, THUMBNAIL_AREA) /* a fill normalises the record's area */   \
    CAMDB_ITEM(12, RKItem12Flags, Item12Flags, U32)                                                                \
    CAMDB_ITEM(13, RKItem13Nibbles, Item13Nibbles, U32)                                                            \
    CAMDB_ITEM(14, RKItem14Level, Item14Level, U32)                                                                \
    CAMDB_ITEM(15, RKItem15Flag, Item15Flag, U32)                                                                  \
    CAMDB_ITEM(16, RKItemThumbnailSize, ThumbnailSize, THUMBNAIL_SIZE)                                             \
    CAMDB_ITEM(17, RKItem17Flag, Item17Flag, U32)                                                                  \
    CAMDB_ITEM(18, RKItemSizeEstimateCount, SizeEstimateCount, U32)                                                \
    CAMDB_ITEM(19, RKItemSizeEstimates, SizeEstimates, SIZE_ESTIMATES)

#define CAMDB_ITEM_ENUMERATOR(number, enumerator, field, layout) enumerator = number,
enum {
    CAMDB_ITEMS(CAMDB_ITEM_ENUMERATOR)
    RKItemFirst = RKItemModelID,
    RKItemLast = RKItemSizeEstimates
};
#undef CAMDB_ITEM_ENUMERATOR

#define CAMDB_ITEM_U16_BYTES 2 /* items 4, 5, 6, 9 */
#define CAMDB_ITEM_U32_BYTES 4 /* items 1, 7, 10, 12 to 15, 17, 18 */

/* Item 8: a slot per image size, largest first in the catalogue. */
#define CAMDB_MAX_IMAGE_SIZES 4
#define CAMDB_IMAGE_SIZE_SLOT_BYTES 72
#define CAMDB_IMAGE_SIZE_LABEL_AT 0
#define CAMDB_IMAGE_SIZE_LABEL_BYTES 64 /* zero-terminated, zero-padded */
#define CAMDB_IMAGE_SIZE_WIDTH_AT 64    /* u32, pixels */
#define CAMDB_IMAGE_SIZE_HEIGHT_AT 68   /* u32, pixels */

/* Item 11: the picture area inside the thumbnail, in thumbnail pixels, u32 each;
 * all zero when there is none. */
#define CAMDB_THUMBNAIL_AREA_BYTES 16
#define CAMDB_THUMBNAIL_AREA_LEFT_AT 0
#define CAMDB_THUMBNAIL_AREA_RIGHT_AT 4
#define CAMDB_THUMBNAIL_AREA_TOP_AT 8
#define CAMDB_THUMBNAIL_AREA_BOTTOM_AT 12

/* Item 16: the thumbnail's size in pixels, u32 each. */
#define CAMDB_THUMBNAIL_SIZE_BYTES 8
#define CAMDB_THUMBNAIL_WIDTH_AT 0
#define CAMDB_THUMBNAIL_HEIGHT_AT 4

/* Item 19: packed entries, one per quality and size setting. */
#define CAMDB_SIZE_ESTIMATE_BYTES 7
#define CAMDB_ESTIMATE_QUALITY_AT 0 /* u8 quality code */
#define CAMDB_ESTIMATE_FORMAT_AT 1  /* u8 file format code */
#define CAMDB_ESTIMATE_SIZE_AT 2    /* u8 image size code */
#define CAMDB_ESTIMATE_BYTES_AT 3   /* u32 estimated file size in bytes */
/* A record built from a connection asks its camera for the list, whose length is a
 * 16-bit number of bytes (an 8-byte header, then 6 bytes an entry): it never has
 * more entries than this. */
#define CAMDB_MAX_SIZE_ESTIMATES 10921

/* Reads item 1 to 19 of a record. Stores the item's size in bytes in *byteCount
 * (never read: it is no capacity); a null buffer makes it a size query. Item out of
 * range: StatusNotAvailable, nothing written.
 * Items 18 and 19 of a record built from a connection ask the camera on every call,
 * may return a host status, and refused, may have written some output:
 * - item 18 stores 4 in *byteCount before it asks the camera, so upon exit from
 *   any refusal *byteCount is 4; when the camera refused only the request for the
 *   list, the buffer holds the entry count as well.
 * - item 19 first asks the camera for the length of its list (refused: nothing
 *   written), then stores the size in *byteCount; a later refusal (of the list or
 *   of an estimate, or memory ran out) leaves that size in *byteCount and the
 *   buffer untouched.
 *   The fill asks afresh: when the camera's list has grown since the size query,
 *   it writes more than the size query stored, up to CAMDB_MAX_SIZE_ESTIMATES
 *   entries, and stores that size. */
CAMDB_API int32_t CAMDB_CALL RKGetCamData(CamData* record, uint32_t item, uint32_t* byteCount, void* buffer);

/* Writes the model ID at catalogue position index. Past the last position:
 * StatusNoMoreItems, nothing written. */
CAMDB_API int32_t CAMDB_CALL RKEnumCamModelID(uint32_t index, uint32_t* modelId);

/* Windows: camdb.dll exists for 32-bit (x86) and 64-bit (x64) processes, with the
 * same nine functions, names, ordinals and answers; a process loads the one of its
 * own bitness (a 64-bit process cannot load a 32-bit DLL, nor the other way round).
 *   x86: every function is __stdcall (CAMDB_CALL): the arguments pushed right to
 *        left in 4-byte stack slots and removed by the callee. Exported by the
 *        plain name (not _Name@N); the import libraries map the decorated names a
 *        caller links against to it.
 *   x64: the one x64 convention, Microsoft's: the first four arguments in RCX,
 *        RDX, R8, R9, the rest in 8-byte stack slots above the caller's 32-byte
 *        home area, removed by the caller. CAMDB_CALL is empty (__stdcall means
 *        nothing there) and no name carries any decoration.
 * Only the pointers change size: CamData* and every buffer pointer are 8 bytes on
 * x64. Every count, code and status stays 32 bits, and every layout above is in
 * bytes, holds no pointer, and is the same on both.
 *
 * Checked where the compiler can: static_assert (C++11, MSVC 2010), _Static_assert
 * (C11), else an array whose size turns negative. */
#if (defined(__cplusplus) && __cplusplus >= 201103L) || (defined(__cplusplus) && defined(_MSC_VER) && _MSC_VER >= 1600)
#define CAMDB_SIZE_CHECK(name, condition) static_assert(condition, #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CAMDB_SIZE_CHECK(name, condition) _Static_assert(condition, #name)
#else
#define CAMDB_SIZE_CHECK(name, condition) typedef char camdb_size_check_##name[(condition) ? 1 : -1]
#endif
/* The same on every target: the status, count and code arguments. */
CAMDB_SIZE_CHECK(status_is_32_bits, sizeof(int32_t) == 4);
CAMDB_SIZE_CHECK(count_is_32_bits, sizeof(uint32_t) == 4);
/* What differs: the pointer arguments. */
#if defined(_WIN64)
CAMDB_SIZE_CHECK(x64_pointers_are_8_bytes, sizeof(void*) == 8 && sizeof(CamData*) == 8);
#elif defined(_WIN32)
CAMDB_SIZE_CHECK(x86_pointers_are_4_bytes, sizeof(void*) == 4 && sizeof(CamData*) == 4);
#endif

#ifdef __cplusplus
}
#endif

#endif /* CAMDB_CAMDB_H */
