/* A C host's reading of record items, the model-name list and a dataset head with
 * nothing but the constants of camdb.h (c_layout.c, compiled as strict C99), for the
 * C++ tests to hold against the layer's decoding. */
#ifndef CAMDB_TESTS_C_LAYOUT_H
#define CAMDB_TESTS_C_LAYOUT_H

#include "camdb/camdb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    char label[CAMDB_IMAGE_SIZE_LABEL_BYTES];
    uint32_t width;
    uint32_t height;
} CImageSize;

typedef struct {
    uint8_t quality;
    uint8_t format;
    uint8_t size;
    uint32_t bytes;
} CSizeEstimate;

typedef struct {
    uint16_t code;
    uint16_t dataType;
    uint8_t getSet;
    uint32_t size;
} CPropertyHead;

/* Item 8, at most CAMDB_MAX_IMAGE_SIZES entries; *count receives their number. */
int32_t cImageSizes(CamData* record, CImageSize* sizes, uint32_t* count);

/* Item 19 into room for `capacity` entries, filled into a buffer for the longest
 * list a camera can give; *count receives the number of entries. */
int32_t cSizeEstimates(CamData* record, CSizeEstimate* estimates, uint32_t capacity, uint32_t* count);

/* Items 11 and 16: Left, Right, Top, Bottom; width, height. */
int32_t cThumbnail(CamData* record, uint32_t area[4], uint32_t size[2]);

/* The model-name list, into rows of CAMDB_NAME_LIST_SLOT_BYTES for at most
 * `capacity` names; *count receives their number. */
int32_t cModelNames(char (*names)[CAMDB_NAME_LIST_SLOT_BYTES], uint32_t capacity, uint32_t* count);

/* The head of a property's description and the answer's size. */
int32_t cPropertyHead(const char* model, uint32_t code, const int32_t* mode, CPropertyHead* head);

#ifdef __cplusplus
}
#endif

#endif /* CAMDB_TESTS_C_LAYOUT_H */
