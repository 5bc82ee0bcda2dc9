// RKGetCamData: one item of a record into the caller's buffer.
#include "items/queries.h"

#include <iterator>

#include "base/dataset_writer.h"
#include "base/reply.h"
#include "camdata/image_size_slots.h"
#include "camdata/record.h"
#include "items/live_estimates.h"

namespace camdb {

namespace {

// The thumbnail every model has unless listed below.
constexpr uint32_t kThumbnailWidth = 160;
constexpr uint32_t kThumbnailHeight = 120;

// Thumbnails of another size: model ID, width, height.
struct ThumbnailSize {
    uint32_t modelId;
    uint32_t width;
    uint32_t height;
};
constexpr ThumbnailSize kOtherThumbnails[] = {
    {0x7033304A, 168, 112},
};

using Answer = int32_t (*)(CamData& record, uint32_t* byteCount, void* buffer) noexcept;

template <uint32_t CamData::*Field>
int32_t number32(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    return Reply(byteCount, buffer).answer(CAMDB_ITEM_U32_BYTES, [&](DatasetWriter& out) { out.u32(record.*Field); });
}

// The low 16 bits of a field.
template <uint32_t CamData::*Field>
int32_t number16(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    return Reply(byteCount, buffer).answer(CAMDB_ITEM_U16_BYTES, [&](DatasetWriter& out) { out.u16(uint16_t(record.*Field)); });
}

// A text with its terminator, of the size the record keeps for it.
template <char* CamData::*Field, uint32_t CamData::*Size>
int32_t text(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    return Reply(byteCount, buffer).copy(reinterpret_cast<const uint8_t*>(record.*Field), record.*Size);
}

// A catalogue copy holds item 8 prepared; a record built from a camera writes it
// from its labels (zero-terminated copies).
int32_t imageSizes(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    const std::span<const uint8_t> slots = record.ImageSizeSlots;
    if (!slots.empty()) return Reply(byteCount, buffer).copy(slots.data(), static_cast<uint32_t>(slots.size()));
    const uint32_t size = CAMDB_IMAGE_SIZE_SLOT_BYTES * record.ImageSizeCount;
    return Reply(byteCount, buffer).answer(size, [&](DatasetWriter& out) {
        for (uint32_t i = 0; i < record.ImageSizeCount; ++i) {
            const ImageSize& slot = record.ImageSizes[i];
            writeImageSizeSlot(out, slot.Label, slot.Width, slot.Height);
        }
    });
}

// The area is normalised in the record itself, so later readers see the same
// values: Top and Bottom in order, and an area covering the whole default
// thumbnail given as no area at all.
void normaliseThumbnailArea(uint32_t (&area)[kThumbnailAreaValues]) noexcept {
    if (area[kTop] > area[kBottom]) {
        const uint32_t top = area[kTop];
        area[kTop] = area[kBottom];
        area[kBottom] = top;
    }
    if (area[kRight] - area[kLeft] == kThumbnailWidth && area[kBottom] - area[kTop] == kThumbnailHeight)
        area[kLeft] = area[kRight] = area[kTop] = area[kBottom] = 0;
}

int32_t thumbnailArea(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    return Reply(byteCount, buffer).answer(CAMDB_THUMBNAIL_AREA_BYTES, [&](DatasetWriter& out) {
        normaliseThumbnailArea(record.ThumbnailArea);
        out.u32(record.ThumbnailArea[kLeft]);
        out.u32(record.ThumbnailArea[kRight]);
        out.u32(record.ThumbnailArea[kTop]);
        out.u32(record.ThumbnailArea[kBottom]);
    });
}

int32_t thumbnailSize(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    uint32_t width = kThumbnailWidth;
    uint32_t height = kThumbnailHeight;
    for (const ThumbnailSize& other : kOtherThumbnails) {
        if (other.modelId == record.ModelID) {
            width = other.width;
            height = other.height;
            break;
        }
    }
    return Reply(byteCount, buffer).answer(CAMDB_THUMBNAIL_SIZE_BYTES, [&](DatasetWriter& out) {
        out.u32(width);
        out.u32(height);
    });
}

// A record built from a connection asks its camera; others hold the table.
int32_t sizeEstimateCount(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    if (record.HostInterface != nullptr) return liveSizeEstimateCount(record, byteCount, buffer);
    return number32<&CamData::SizeEstimateCount>(record, byteCount, buffer);
}

int32_t sizeEstimates(CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    if (record.HostInterface != nullptr) return liveSizeEstimates(record, byteCount, buffer);
    return Reply(byteCount, buffer).copy(record.SizeEstimates, record.SizeEstimateCount * kSizeEstimateBytes);
}

// The answer of each item from its row in camdb.h's item list: a number or text
// is the record's field the row names (a text with its size beside it), the other
// layouts have an answer each.
#define CAMDB_ITEM_ANSWER_U32(field) number32<&CamData::field>
#define CAMDB_ITEM_ANSWER_U16(field) number16<&CamData::field>
#define CAMDB_ITEM_ANSWER_TEXT(field) text<&CamData::field, &CamData::field##Bytes>
#define CAMDB_ITEM_ANSWER_IMAGE_SIZES(field) imageSizes
#define CAMDB_ITEM_ANSWER_THUMBNAIL_AREA(field) thumbnailArea
#define CAMDB_ITEM_ANSWER_THUMBNAIL_SIZE(field) thumbnailSize
#define CAMDB_ITEM_ANSWER_SIZE_ESTIMATES(field) sizeEstimates

// An item's answer: its layout's, unless the item has one of its own.
template <uint32_t Item, Answer OfLayout>
constexpr Answer answerOf = OfLayout;
// Item 18 of a live record asks the camera; the others hold the count.
template <Answer OfLayout>
constexpr Answer answerOf<RKItemSizeEstimateCount, OfLayout> = sizeEstimateCount;

// The items, by number: item n is row n - 1.
struct Item {
    uint32_t number;
    Answer answer;
};
#define CAMDB_ITEM_ROW(number, enumerator, field, layout) {enumerator, answerOf<enumerator, CAMDB_ITEM_ANSWER_##layout(field)>},
constexpr Item kItems[] = {CAMDB_ITEMS(CAMDB_ITEM_ROW)};
#undef CAMDB_ITEM_ROW

constexpr bool numberedInOrder() {
    for (std::size_t i = 0; i < std::size(kItems); ++i)
        if (kItems[i].number != i + 1) return false;
    return std::size(kItems) == RKItemLast;
}
static_assert(numberedInOrder(), "kItems holds items 1 to RKItemLast, in order");

}  // namespace

int32_t getCamData(CamData* record, uint32_t item, uint32_t* byteCount, void* buffer) noexcept {
    // Item 0 wraps around to a large index.
    const uint32_t index = item - 1;
    if (index >= std::size(kItems)) return StatusNotAvailable;
    return kItems[index].answer(*record, byteCount, buffer);
}

}  // namespace camdb
