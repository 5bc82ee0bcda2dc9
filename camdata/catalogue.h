// The built-in model catalogue and model-name list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace camdb {

struct ImageSizeDef {
    const char* label;
    uint32_t width;
    uint32_t height;
};

struct SizeEstimateDef {
    uint8_t quality;
    uint8_t format;
    uint8_t size;
    uint32_t bytes;
};

// An image-size list (a span of its sizes) with item 8's answer for it: one slot
// per size, prepared from the list at compile time (camdata/models.h), so that a
// copied record answers item 8 with a plain copy.
struct ImageSizeList : std::span<const ImageSizeDef> {
    std::span<const uint8_t> slots;
};

struct ThumbnailAreaDef {
    uint32_t left, right, top, bottom;
};

// A catalogue entry: the record's fields without the connection fields, in the
// order of the items that answer them (the number of each in its comment). Texts
// are never null (an empty alias list is "").
struct CatalogueEntry {
    uint32_t modelId;                                              // 1
    const char* modelName;                                         // 2
    const char* aliasNames;                                        // 3
    uint32_t item4Kind, item5Flag, item6Flag;                      // 4, 5, 6
    ImageSizeList imageSizes;                                      // 7 (count), 8
    uint32_t item9Flag, item10Mask;                                // 9, 10
    ThumbnailAreaDef thumbnailArea;                                // 11
    uint32_t item12Flags, item13Nibbles, item14Level, item15Flag;  // 12 to 15
    uint32_t item17Flag;                                           // 17
    std::span<const SizeEstimateDef> sizeEstimates;                // 18 (count), 19
    const char* productCode;                                       // no item

    // The two names as the name rule scans them, measured at compile time (a scan
    // that measured them would call strlen twice a row).
    std::string_view modelNameText = modelName;
    std::string_view aliasNamesText = aliasNames;
};

// The entries in catalogue order, the order of every scan.
std::span<const CatalogueEntry> catalogue() noexcept;

// The names of the model-name list, in list order.
std::span<const std::string_view> modelNameList() noexcept;

}  // namespace camdb
