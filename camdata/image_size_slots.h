// Item 8's slots, written by one function whether the sizes come from the
// catalogue (at compile time, into the catalogue's prepared answers) or from a
// camera (at each call, from the record's labels).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dataset_writer.h"
#include "camdb/camdb.h"

namespace camdb {

// Labels longer than this are cut, so that the label field always ends in a zero.
inline constexpr uint32_t kImageSizeLabelMax = CAMDB_IMAGE_SIZE_LABEL_BYTES - 1;

// One slot: the label zero-padded to its field, then width and height.
constexpr void writeImageSizeSlot(DatasetWriter& out, std::string_view label, uint32_t width,
                                  uint32_t height) noexcept {
    const auto length = static_cast<uint32_t>(label.size() < kImageSizeLabelMax ? label.size() : kImageSizeLabelMax);
    out.bytes(label.data(), length);
    out.zeros(CAMDB_IMAGE_SIZE_LABEL_BYTES - length);
    out.u32(width);
    out.u32(height);
}

}  // namespace camdb
