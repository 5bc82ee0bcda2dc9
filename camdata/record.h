// The CamData record handed out to hosts, and the operations that make and free it.
#pragma once

#include <cstdint>
#include <span>

#include "camdb/camdb.h"

namespace camdb {
struct CatalogueEntry;
}

inline constexpr uint32_t kMaxImageSizes = CAMDB_MAX_IMAGE_SIZES;
inline constexpr uint32_t kSizeEstimateBytes = CAMDB_SIZE_ESTIMATE_BYTES;  // packed: quality, format, size code, u32 LE bytes
inline constexpr uint32_t kThumbnailAreaValues = CAMDB_THUMBNAIL_AREA_BYTES / sizeof(uint32_t);

struct ImageSize {
    char* Label;
    uint32_t Width;
    uint32_t Height;
};

// Field order follows the record's documented layout, up to ConnectionHandle; the
// fields after it are the library's own. Texts and SizeEstimates are separate
// allocations owned by the record; HostInterface is the host's.
struct CamData {
    char* ProductCode;
    char* ModelName;
    uint32_t ModelID;
    uint32_t Reserved;
    uint32_t Item4Kind;
    uint32_t Item9Flag;
    uint32_t Item5Flag;
    uint32_t Item6Flag;
    char* ReservedText1;
    char* ReservedText2;
    uint32_t Item10Mask;
    uint32_t Item12Flags;
    uint32_t Item13Nibbles;
    uint32_t Item14Level;
    uint32_t Item15Flag;
    uint32_t SizeEstimateCount;
    uint8_t* SizeEstimates;  // SizeEstimateCount packed 7-byte entries
    uint32_t ImageSizeCount;
    ImageSize ImageSizes[kMaxImageSizes];
    uint32_t ThumbnailArea[kThumbnailAreaValues];  // Left, Right, Top, Bottom
    char* AliasNames;
    uint32_t Item17Flag;
    HostCamera* HostInterface;
    uint32_t ConnectionHandle;
    // Item 8 of a catalogue copy, prepared with the catalogue (constant data, not
    // owned); empty in a record built from a camera, whose item 8 is written from
    // ImageSizes.
    std::span<const uint8_t> ImageSizeSlots;
    // The sizes items 2 and 3 answer: ModelName and AliasNames with their
    // terminators, kept with the texts so that no item call measures them.
    uint32_t ModelNameBytes;
    uint32_t AliasNamesBytes;
};

namespace camdb {

// The area's values in the order item 11 writes them.
enum ThumbnailEdge : uint32_t {
    kLeft = CAMDB_THUMBNAIL_AREA_LEFT_AT / sizeof(uint32_t),
    kRight = CAMDB_THUMBNAIL_AREA_RIGHT_AT / sizeof(uint32_t),
    kTop = CAMDB_THUMBNAIL_AREA_TOP_AT / sizeof(uint32_t),
    kBottom = CAMDB_THUMBNAIL_AREA_BOTTOM_AT / sizeof(uint32_t)
};

// A handed-out record with every field zero or absent; null when memory runs out.
CamData* makeEmptyRecord() noexcept;

// A handed-out deep copy of a catalogue entry; null (with nothing leaked) when
// memory runs out.
CamData* copyFromCatalogue(const CatalogueEntry& entry) noexcept;

// Frees everything the record owns and the record itself. Null is ignored; the
// host interface is never touched.
void destroyRecord(CamData* record) noexcept;

}  // namespace camdb
