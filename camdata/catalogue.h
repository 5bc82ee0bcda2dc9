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

struct ThumbnailAreaDef {
    uint32_t left, right, top, bottom;
};

// A catalogue entry: the record's fields without the connection fields. Texts are
// never null (an empty alias list is "").
struct CatalogueEntry {
    uint32_t modelId;
    const char* modelName;
    const char* aliasNames;
    const char* productCode;
    std::span<const ImageSizeDef> imageSizes;
    std::span<const SizeEstimateDef> sizeEstimates;
    ThumbnailAreaDef thumbnailArea;
    uint32_t item4Kind, item9Flag, item5Flag, item6Flag, item10Mask;
    uint32_t item12Flags, item13Nibbles, item14Level, item15Flag, item17Flag;
};

// The 41 entries in catalogue order, the order of every scan.
std::span<const CatalogueEntry> catalogue() noexcept;

// The 48 names of the model-name list, in list order.
std::span<const std::string_view> modelNameList() noexcept;

}  // namespace camdb
