/* The layouts of camdb.h as a C host uses them: checks at compile time that the
 * constants fit together (fields follow each other without gaps and fill what
 * holds them), and readers that use those constants and nothing else. */
#include "tests/cpp/c_layout.h"

#include <stdlib.h>
#include <string.h>

/* A negative array size stops the build (C99 has no static_assert). */
#define C_LAYOUT_CHECK(name, holds) typedef char c_layout_check_##name[(holds) ? 1 : -1]

/* Each field must start where the one before it ends, and the last must end with the slot, so a
   slot is the label plus 8 bytes. */
C_LAYOUT_CHECK(image_size_slot_is_label_width_height,
               CAMDB_IMAGE_SIZE_LABEL_AT == 0 &&
                   CAMDB_IMAGE_SIZE_LABEL_AT + CAMDB_IMAGE_SIZE_LABEL_BYTES == CAMDB_IMAGE_SIZE_WIDTH_AT &&
                   CAMDB_IMAGE_SIZE_WIDTH_AT + CAMDB_ITEM_U32_BYTES == CAMDB_IMAGE_SIZE_HEIGHT_AT &&
                   CAMDB_IMAGE_SIZE_HEIGHT_AT + CAMDB_ITEM_U32_BYTES == CAMDB_IMAGE_SIZE_SLOT_BYTES);
/* The offsets are 0, 1, 2 and 3, and the entry ends at 7. Entries packed this way leave most of
   the 4-byte numbers unaligned, which is why they are read through le32 and not through a pointer
   cast. */
C_LAYOUT_CHECK(size_estimate_is_three_code_bytes_then_a_number,
               CAMDB_ESTIMATE_QUALITY_AT == 0 && CAMDB_ESTIMATE_FORMAT_AT == CAMDB_ESTIMATE_QUALITY_AT + 1 &&
                   CAMDB_ESTIMATE_SIZE_AT == CAMDB_ESTIMATE_FORMAT_AT + 1 &&
                   CAMDB_ESTIMATE_BYTES_AT == CAMDB_ESTIMATE_SIZE_AT + 1 &&
                   CAMDB_ESTIMATE_BYTES_AT + CAMDB_ITEM_U32_BYTES == CAMDB_SIZE_ESTIMATE_BYTES);
/* The camera's list: an 8-byte header, 6 bytes an entry, its length a u16. */
C_LAYOUT_CHECK(longest_estimate_list_fits_a_16_bit_length,
               8 + 6 * CAMDB_MAX_SIZE_ESTIMATES <= 0xFFFF && 8 + 6 * (CAMDB_MAX_SIZE_ESTIMATES + 1) > 0xFFFF);
/* Offsets 0, 4, 8 and 12, 16 bytes in all. */
C_LAYOUT_CHECK(thumbnail_area_is_four_numbers,
               CAMDB_THUMBNAIL_AREA_LEFT_AT == 0 &&
                   CAMDB_THUMBNAIL_AREA_RIGHT_AT == CAMDB_THUMBNAIL_AREA_LEFT_AT + CAMDB_ITEM_U32_BYTES &&
                   CAMDB_THUMBNAIL_AREA_TOP_AT == CAMDB_THUMBNAIL_AREA_RIGHT_AT + CAMDB_ITEM_U32_BYTES &&
                   CAMDB_THUMBNAIL_AREA_BOTTOM_AT == CAMDB_THUMBNAIL_AREA_TOP_AT + CAMDB_ITEM_U32_BYTES &&
                   CAMDB_THUMBNAIL_AREA_BOTTOM_AT + CAMDB_ITEM_U32_BYTES == CAMDB_THUMBNAIL_AREA_BYTES);
C_LAYOUT_CHECK(thumbnail_size_is_two_numbers,
               CAMDB_THUMBNAIL_WIDTH_AT == 0 && CAMDB_THUMBNAIL_HEIGHT_AT == CAMDB_ITEM_U32_BYTES &&
                   CAMDB_THUMBNAIL_HEIGHT_AT + CAMDB_ITEM_U32_BYTES == CAMDB_THUMBNAIL_SIZE_BYTES);
C_LAYOUT_CHECK(name_list_is_count_then_slots,
               CAMDB_NAME_LIST_COUNT_AT == 0 &&
                   CAMDB_NAME_LIST_COUNT_AT + CAMDB_NAME_LIST_COUNT_BYTES == CAMDB_NAME_LIST_SLOTS_AT);
/* Offsets 0, 2 and 4, so 5 bytes are enough to read the head; cPropertyHead relies on this. */
C_LAYOUT_CHECK(dataset_head_is_two_u16_and_a_byte,
               CAMDB_PROP_CODE_AT == 0 && CAMDB_PROP_DATA_TYPE_AT == CAMDB_PROP_CODE_AT + CAMDB_ITEM_U16_BYTES &&
                   CAMDB_PROP_GET_SET_AT == CAMDB_PROP_DATA_TYPE_AT + CAMDB_ITEM_U16_BYTES &&
                   CAMDB_PROP_GET_SET_AT + 1 == CAMDB_PROP_HEAD_BYTES);
C_LAYOUT_CHECK(text_field_is_a_count_byte_then_characters,
               CAMDB_TEXT_COUNT_AT == 0 && CAMDB_TEXT_CHARS_AT == CAMDB_TEXT_COUNT_AT + 1 &&
                   CAMDB_TEXT_CHARS_AT + CAMDB_TEXT_CHARS_BYTES == CAMDB_TEXT_FIELD_BYTES);

/* Works at any alignment and on a host of either byte order: the bytes 04 03 02 01 give
   0x01020304. The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as a
   signed int, would overflow. */
static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

/* The bytes of one item: a size query, then the fill into a buffer of `room`
 * bytes (at least the size). The caller frees *bytes. */
static int32_t readItem(CamData* record, uint32_t item, uint32_t room, unsigned char** bytes, uint32_t* size) {
    /* A failure here returns before *bytes is set, so the caller's pointer keeps its NULL. */
    int32_t status = RKGetCamData(record, item, size, NULL);
    if (status != StatusOk) return status;
    /* A room of 0 thus means "exactly the size reported". For an empty item one byte is still
       requested, so that a NULL from malloc can only mean failure. */
    if (room < *size) room = *size;
    *bytes = (unsigned char*)malloc(room ? room : 1);
    if (*bytes == NULL) return StatusNotAvailable;
    /* Passes size again, so the callers work out their counts from what the fill reports. */
    status = RKGetCamData(record, item, size, *bytes);
    if (status != StatusOk) {
        /* On failure the buffer is released here, so callers free it only after StatusOk. */
        free(*bytes);
        *bytes = NULL;
    }
    return status;
}

int32_t cImageSizes(CamData* record, CImageSize* sizes, uint32_t* count) {
    unsigned char* bytes = NULL;
    uint32_t size = 0, i = 0;
    const int32_t status = readItem(record, RKItemImageSizes, 0, &bytes, &size);
    if (status != StatusOk) return status;
    *count = size / CAMDB_IMAGE_SIZE_SLOT_BYTES;
    /* The caller's array has room for CAMDB_MAX_IMAGE_SIZES entries and no capacity is passed in,
       so this limit is what keeps the loop inside it. */
    if (*count > CAMDB_MAX_IMAGE_SIZES) *count = CAMDB_MAX_IMAGE_SIZES;
    for (i = 0; i < *count; ++i) {
        const unsigned char* slot = bytes + CAMDB_IMAGE_SIZE_SLOT_BYTES * i;
        /* Copies the whole label field, the bytes after its zero included. A terminator is not
           added here, so callers have to look for one. */
        memcpy(sizes[i].label, slot + CAMDB_IMAGE_SIZE_LABEL_AT, CAMDB_IMAGE_SIZE_LABEL_BYTES);
        sizes[i].width = le32(slot + CAMDB_IMAGE_SIZE_WIDTH_AT);
        sizes[i].height = le32(slot + CAMDB_IMAGE_SIZE_HEIGHT_AT);
    }
    free(bytes);
    return StatusOk;
}

int32_t cSizeEstimates(CamData* record, CSizeEstimate* estimates, uint32_t capacity, uint32_t* count) {
    unsigned char* bytes = NULL;
    uint32_t size = 0, i = 0;
    /* Asks for room for the longest list rather than the size just queried, so a fill that turns
       out longer than the query said still fits. */
    const int32_t status =
        readItem(record, RKItemSizeEstimates, CAMDB_SIZE_ESTIMATE_BYTES * CAMDB_MAX_SIZE_ESTIMATES, &bytes, &size);
    if (status != StatusOk) return status;
    *count = size / CAMDB_SIZE_ESTIMATE_BYTES;
    /* Entries beyond the capacity are dropped and the result is still StatusOk. A returned count
       equal to the capacity may therefore mean a shortened list. */
    if (*count > capacity) *count = capacity;
    for (i = 0; i < *count; ++i) {
        const unsigned char* entry = bytes + CAMDB_SIZE_ESTIMATE_BYTES * i;
        estimates[i].quality = entry[CAMDB_ESTIMATE_QUALITY_AT];
        estimates[i].format = entry[CAMDB_ESTIMATE_FORMAT_AT];
        estimates[i].size = entry[CAMDB_ESTIMATE_SIZE_AT];
        estimates[i].bytes = le32(entry + CAMDB_ESTIMATE_BYTES_AT);
    }
    free(bytes);
    return StatusOk;
}

/* Both items have a fixed size, so there is no size query and the buffers are local arrays. The
   results are stored only after both reads succeed, so a failure leaves area and size as they
   were. */
int32_t cThumbnail(CamData* record, uint32_t area[4], uint32_t size[2]) {
    unsigned char areaBytes[CAMDB_THUMBNAIL_AREA_BYTES];
    unsigned char sizeBytes[CAMDB_THUMBNAIL_SIZE_BYTES];
    uint32_t count = 0;
    int32_t status = RKGetCamData(record, RKItemThumbnailArea, &count, areaBytes);
    if (status != StatusOk) return status;
    status = RKGetCamData(record, RKItemThumbnailSize, &count, sizeBytes);
    if (status != StatusOk) return status;
    area[0] = le32(areaBytes + CAMDB_THUMBNAIL_AREA_LEFT_AT);
    area[1] = le32(areaBytes + CAMDB_THUMBNAIL_AREA_RIGHT_AT);
    area[2] = le32(areaBytes + CAMDB_THUMBNAIL_AREA_TOP_AT);
    area[3] = le32(areaBytes + CAMDB_THUMBNAIL_AREA_BOTTOM_AT);
    size[0] = le32(sizeBytes + CAMDB_THUMBNAIL_WIDTH_AT);
    size[1] = le32(sizeBytes + CAMDB_THUMBNAIL_HEIGHT_AT);
    return StatusOk;
}

int32_t cModelNames(char (*names)[CAMDB_NAME_LIST_SLOT_BYTES], uint32_t capacity, uint32_t* count) {
    uint32_t n = 0, i = 0;
    unsigned char* list = NULL;
    int32_t status = CDEnumCamModelName(&n, NULL);
    if (status != StatusOk) return status;
    /* With 48 names this is 4 + 260 * 48 = 12,484 bytes; the cast makes the product be computed as
       size_t. The memory is zeroed because the library leaves the bytes after each name's
       terminator unwritten, and whole slots are copied out below. */
    list = (unsigned char*)calloc(CAMDB_NAME_LIST_SLOTS_AT + (size_t)CAMDB_NAME_LIST_SLOT_BYTES * n, 1);
    if (list == NULL) return StatusNotAvailable;
    /* n still holds the count from the size query and now serves as the capacity. */
    status = CDEnumCamModelName(&n, list);
    if (status == StatusOk) {
        *count = le32(list + CAMDB_NAME_LIST_COUNT_AT);
        /* As in cSizeEstimates, names beyond the capacity are dropped without an error. */
        if (*count > capacity) *count = capacity;
        for (i = 0; i < *count; ++i)
            memcpy(names[i], list + CAMDB_NAME_LIST_SLOTS_AT + (size_t)CAMDB_NAME_LIST_SLOT_BYTES * i,
                   CAMDB_NAME_LIST_SLOT_BYTES);
    }
    free(list);
    return status;
}

int32_t cPropertyHead(const char* model, uint32_t code, const int32_t* mode, CPropertyHead* head) {
    unsigned char* dataset = NULL;
    int32_t status = CDGetDevicePropDesc(model, code, &head->size, NULL, mode);
    if (status != StatusOk) return status;
    /* The head is read at bytes 0 to 4, so a shorter dataset is refused before anything is
       allocated. By now head->size has already been written, unlike the other fields. */
    if (head->size < CAMDB_PROP_HEAD_BYTES) return StatusNotAvailable;
    dataset = (unsigned char*)malloc(head->size);
    if (dataset == NULL) return StatusNotAvailable;
    /* The model, code and mode must be the same as in the size query, since the buffer was sized
       for that answer. */
    status = CDGetDevicePropDesc(model, code, &head->size, dataset, mode);
    if (status == StatusOk) {
        /* Low byte first: 12 D0 gives 0xD012. The shift happens in int, where two bytes cannot
           overflow, and the cast brings the result back to 16 bits. */
        head->code = (uint16_t)(dataset[CAMDB_PROP_CODE_AT] | (dataset[CAMDB_PROP_CODE_AT + 1] << 8));
        head->dataType = (uint16_t)(dataset[CAMDB_PROP_DATA_TYPE_AT] | (dataset[CAMDB_PROP_DATA_TYPE_AT + 1] << 8));
        head->getSet = dataset[CAMDB_PROP_GET_SET_AT];
    }
    free(dataset);
    return status;
}
