/*
 * Makes, fills and frees the records given to hosts. A catalogue copy begins as a zeroed block,
 * takes the plain fields and the prepared slot span from its entry, then gains its texts and
 * packed estimates one allocation at a time. Zeroing comes first because destroyRecord also serves
 * as the clean-up for a half-built copy: whatever was not reached is still a null pointer or a
 * zero count.
 */
#include "camdata/record.h"

#include <cstring>
#include <new>

#include "base/memory.h"
#include "camdata/catalogue.h"

namespace camdb {

CamData* makeEmptyRecord() noexcept {
    void* block = allocate(sizeof(CamData));
    // The empty braces zero every field, counts and pointers included, which the failure path of
    // copyFromCatalogue depends on. The block comes from allocate, so it must go back through
    // deallocate, never delete.
    return block != nullptr ? ::new (block) CamData{} : nullptr;
}

namespace {

// Packs the estimates as hosts receive them: quality, format, size code, then the
// byte estimate little-endian, 7 bytes an entry without padding.
uint8_t* packSizeEstimates(std::span<const SizeEstimateDef> estimates) noexcept {
    auto* packed = static_cast<uint8_t*>(allocate(estimates.size() * kSizeEstimateBytes));
    if (packed == nullptr) return nullptr;
    uint8_t* out = packed;
    for (const SizeEstimateDef& e : estimates) {
        // Shifting the bytes out one by one fixes the order whatever the machine's own: an
        // estimate of 0x00012345 is stored as 45 23 01 00.
        const uint8_t entry[kSizeEstimateBytes] = {e.quality,           e.format,
                                                   e.size,              uint8_t(e.bytes),
                                                   uint8_t(e.bytes >> 8), uint8_t(e.bytes >> 16),
                                                   uint8_t(e.bytes >> 24)};
        std::memcpy(out, entry, kSizeEstimateBytes);
        out += kSizeEstimateBytes;
    }
    return packed;
}

}  // namespace

CamData* copyFromCatalogue(const CatalogueEntry& entry) noexcept {
    CamData* record = makeEmptyRecord();
    if (record == nullptr) return nullptr;

    record->ModelID = entry.modelId;
    record->Item4Kind = entry.item4Kind;
    record->Item9Flag = entry.item9Flag;
    record->Item5Flag = entry.item5Flag;
    record->Item6Flag = entry.item6Flag;
    record->Item10Mask = entry.item10Mask;
    record->Item12Flags = entry.item12Flags;
    record->Item13Nibbles = entry.item13Nibbles;
    record->Item14Level = entry.item14Level;
    record->Item15Flag = entry.item15Flag;
    record->Item17Flag = entry.item17Flag;
    record->ThumbnailArea[kLeft] = entry.thumbnailArea.left;
    record->ThumbnailArea[kRight] = entry.thumbnailArea.right;
    record->ThumbnailArea[kTop] = entry.thumbnailArea.top;
    record->ThumbnailArea[kBottom] = entry.thumbnailArea.bottom;
    record->ImageSizeSlots = entry.imageSizes.slots;
    // The extra 1 counts the terminator: "Fennic K1" has 9 characters and gives 10, and an empty
    // alias list gives 1.
    record->ModelNameBytes = static_cast<uint32_t>(entry.modelNameText.size() + 1);
    record->AliasNamesBytes = static_cast<uint32_t>(entry.aliasNamesText.size() + 1);

    // Each owned part is set only once it exists, so a failure part-way leaves a
    // record that destroyRecord frees completely.
    bool ok = (record->ProductCode = copyText(entry.productCode)) != nullptr &&
              (record->ModelName = copyText(entry.modelName)) != nullptr &&
              (record->ReservedText1 = copyText("dummy")) != nullptr &&
              (record->ReservedText2 = copyText("dummy")) != nullptr;
    if (ok) {
        record->SizeEstimates = packSizeEstimates(entry.sizeEstimates);
        ok = record->SizeEstimates != nullptr;
        if (ok) record->SizeEstimateCount = static_cast<uint32_t>(entry.sizeEstimates.size());
    }
    for (std::size_t i = 0; ok && i < entry.imageSizes.size() && i < kMaxImageSizes; ++i) {
        const ImageSizeDef& size = entry.imageSizes[i];
        ImageSize& slot = record->ImageSizes[i];
        slot.Width = size.width;
        slot.Height = size.height;
        slot.Label = copyText(size.label);
        ok = slot.Label != nullptr;
        // The count rises only once the label exists. If the third label fails, it stays at 2 and
        // destroyRecord frees just the first two.
        if (ok) record->ImageSizeCount = static_cast<uint32_t>(i + 1);
    }
    ok = ok && (record->AliasNames = copyText(entry.aliasNames)) != nullptr;

    if (!ok) {
        destroyRecord(record);
        return nullptr;
    }
    return record;
}

void destroyRecord(CamData* record) noexcept {
    if (record == nullptr) return;
    // The parts go before the record, since their pointers live inside it. ImageSizeSlots is left
    // out because it points at constant catalogue data.
    deallocate(record->ProductCode);
    deallocate(record->ModelName);
    deallocate(record->ReservedText1);
    deallocate(record->ReservedText2);
    deallocate(record->SizeEstimates);
    for (uint32_t i = 0; i < record->ImageSizeCount && i < kMaxImageSizes; ++i) deallocate(record->ImageSizes[i].Label);
    deallocate(record->AliasNames);
    deallocate(record);
}

}  // namespace camdb
