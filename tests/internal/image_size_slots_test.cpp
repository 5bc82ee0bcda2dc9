// Item 8 of a catalogue copy is a copy of slots prepared with the catalogue at
// compile time. They must be exactly what the copy's own labels give, for every
// entry; and a record built from a camera, which has no prepared slots, must keep
// answering from its labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "camdata/catalogue.h"
#include "camdata/record.h"
#include "camdb/camdb.h"
#include "items/queries.h"
#include "support/fake_camera.h"
#include "support/item_reader.h"

namespace camdb_test {
namespace {

// Item 8 as a host reads it: size query, then a buffer with room to spare, of
// which nothing past the size may be written.
Bytes imageSizesOf(CamData* record) {
    uint32_t size = kCountSentinel;
    EXPECT_EQ(camdb::getCamData(record, RKItemImageSizes, &size, nullptr), StatusOk);
    Bytes buffer(size + kBufferSlack, kBufferFill);
    uint32_t count = kCountSentinel;
    EXPECT_EQ(camdb::getCamData(record, RKItemImageSizes, &count, buffer.data()), StatusOk);
    EXPECT_EQ(count, size);
    for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kBufferFill) << "byte " << i;
    buffer.resize(size);
    return buffer;
}

TEST(PreparedImageSizes, EveryEntryAnswersWhatItsCopiedLabelsGive) {
    for (const camdb::CatalogueEntry& entry : camdb::catalogue()) {
        SCOPED_TRACE(entry.modelName);
        CamData* record = camdb::copyFromCatalogue(entry);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->ImageSizeSlots.data(), entry.imageSizes.slots.data()) << "the copy has no prepared slots";
        const Bytes prepared = imageSizesOf(record);
        EXPECT_EQ(prepared.size(), std::size_t{CAMDB_IMAGE_SIZE_SLOT_BYTES} * record->ImageSizeCount);

        record->ImageSizeSlots = {};  // now item 8 is written from the labels
        EXPECT_EQ(prepared, imageSizesOf(record));
        camdb::destroyRecord(record);
    }
}

TEST(PreparedImageSizes, ARecordBuiltFromACameraAnswersFromItsLabels) {
    // An unknown name, but the model ID of a catalogue entry ("Fennic H2", four
    // other sizes): nothing prepared for that entry may reach this record.
    FakeCamera camera;
    camera.setDescriptorName("Zeta Q5");
    camera.deviceInfo.modelId = 0x70333047;
    camera.deviceInfo.modelName = "Zeta Q5";
    camera.deviceInfo.formats = {{"Large:JPEG", 2592, 1944}, {"Tiny:JPEG", 320, 240}};
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByConnection(&camera, 7, &record), StatusOk);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->ImageSizeSlots.empty());

    EXPECT_EQ(imageSizesOf(record),
              Bytes(LE().text("Large", 64).u32(2592).u32(1944).text("Tiny", 64).u32(320).u32(240)));
    // Written at each call from the record's labels.
    record->ImageSizes[1].Label[0] = 'S';
    EXPECT_EQ(imageSizesOf(record),
              Bytes(LE().text("Large", 64).u32(2592).u32(1944).text("Siny", 64).u32(320).u32(240)));
    RKCamDataRelease(record);
}

}  // namespace
}  // namespace camdb_test
