// The C layouts of camdb.h against the library and against camdb.hpp: the decoded
// C++ types have the field widths and, where they are plain numbers, the offsets of
// the layouts they decode; the library's answers have the sizes the constants give;
// and a C host reading with the constants alone (c_layout.c) sees what the layer
// decodes, for every catalogue model and for a live record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "camdb/camdb.hpp"
#include "camdb/host_camera.h"
#include "tests/cpp/c_layout.h"
#include "tests/support/fake_camera.h"
#include "tests/support/known_names.h"

namespace {

using camdb::Capabilities;
using camdb::ImageSize;
using camdb::PropertyDescription;
using camdb::Record;
using camdb::SizeEstimate;
using camdb::ThumbnailArea;
using camdb::ThumbnailSize;

// Decoded numbers are as wide as the fields they come from.
static_assert(sizeof(ImageSize::width) == CAMDB_IMAGE_SIZE_HEIGHT_AT - CAMDB_IMAGE_SIZE_WIDTH_AT);
// The last field of a slot has no next field to measure to, so its width runs to the end of the
// slot.
static_assert(sizeof(ImageSize::height) == CAMDB_IMAGE_SIZE_SLOT_BYTES - CAMDB_IMAGE_SIZE_HEIGHT_AT);
static_assert(sizeof(SizeEstimate::qualityCode) == CAMDB_ESTIMATE_FORMAT_AT - CAMDB_ESTIMATE_QUALITY_AT);
static_assert(sizeof(SizeEstimate::formatCode) == CAMDB_ESTIMATE_SIZE_AT - CAMDB_ESTIMATE_FORMAT_AT);
static_assert(sizeof(SizeEstimate::sizeCode) == CAMDB_ESTIMATE_BYTES_AT - CAMDB_ESTIMATE_SIZE_AT);
// The number sits at offset 3, right after the three code bytes, which makes an entry 7 bytes
// long. A C++ struct would normally pad before it, so only field widths are compared for this
// type, not offsets.
static_assert(sizeof(SizeEstimate::estimatedBytes) == CAMDB_SIZE_ESTIMATE_BYTES - CAMDB_ESTIMATE_BYTES_AT);
static_assert(sizeof(Capabilities::item4Kind) == CAMDB_ITEM_U16_BYTES);
static_assert(sizeof(Capabilities::item9Flag) == CAMDB_ITEM_U16_BYTES);
static_assert(sizeof(Capabilities::item10Mask) == CAMDB_ITEM_U32_BYTES);
static_assert(sizeof(Capabilities::item17Flag) == CAMDB_ITEM_U32_BYTES);
static_assert(sizeof(PropertyDescription::code) == CAMDB_PROP_DATA_TYPE_AT - CAMDB_PROP_CODE_AT);
// The enum is held to the width of the field it is decoded from: the gap between the data type and
// the get/set byte.
static_assert(sizeof(std::underlying_type_t<camdb::DataType>) == CAMDB_PROP_GET_SET_AT - CAMDB_PROP_DATA_TYPE_AT);
static_assert(sizeof(std::underlying_type_t<camdb::Form>) == 1);

// The two all-number items decode into structs laid out as the items are.
static_assert(std::is_standard_layout_v<ThumbnailArea> && std::is_standard_layout_v<ThumbnailSize>);
// Equal total size together with equal offsets leaves no room for padding: four 4-byte numbers in
// 16 bytes. The standard-layout check above is what makes offsetof well defined here.
static_assert(sizeof(ThumbnailArea) == CAMDB_THUMBNAIL_AREA_BYTES);
static_assert(offsetof(ThumbnailArea, left) == CAMDB_THUMBNAIL_AREA_LEFT_AT);
static_assert(offsetof(ThumbnailArea, right) == CAMDB_THUMBNAIL_AREA_RIGHT_AT);
static_assert(offsetof(ThumbnailArea, top) == CAMDB_THUMBNAIL_AREA_TOP_AT);
static_assert(offsetof(ThumbnailArea, bottom) == CAMDB_THUMBNAIL_AREA_BOTTOM_AT);
static_assert(sizeof(ThumbnailSize) == CAMDB_THUMBNAIL_SIZE_BYTES);
static_assert(offsetof(ThumbnailSize, width) == CAMDB_THUMBNAIL_WIDTH_AT);
static_assert(offsetof(ThumbnailSize, height) == CAMDB_THUMBNAIL_HEIGHT_AT);

// The bound on a live item 19 is the longest list the host interface can describe.
static_assert(CAMDB_MAX_SIZE_ESTIMATES ==
              ((1u << (8 * camdb::kEstimateListLengthBytes)) - 1 - camdb::estimate_list::kHeaderSize) /
                  camdb::estimate_list::kEntrySize);
// The list length is a 16-bit number, so (65,535 - 8) / 6 gives 10,921 entries with one byte left
// over. At 7 bytes an entry, the item is then at most 76,447 bytes.
static_assert(camdb::items::kMaxSizeEstimatesBytes == CAMDB_SIZE_ESTIMATE_BYTES * CAMDB_MAX_SIZE_ESTIMATES);
// A C host's entry buffer holds every label the item can carry.
static_assert(sizeof(CImageSize::label) == CAMDB_IMAGE_SIZE_LABEL_BYTES);

// Makes new records on every call, so the tests share none.
std::vector<Record> catalogueRecords() {
    std::vector<Record> records;
    for (uint32_t id : camdb::modelIds().value()) records.push_back(Record::byId(id).value());
    return records;
}

// The null buffer makes this a size query. A failure is reported without stopping the test, and
// the size then stays 0 unless the call wrote it.
uint32_t itemSize(const Record& r, uint32_t item) {
    uint32_t size = 0;
    EXPECT_EQ(RKGetCamData(r.handle(), item, &size, nullptr), StatusOk) << "item " << item;
    return size;
}

// The size of every item of every catalogue record, by the constants; the numbers
// by the layout camdb.h's item list gives them.
TEST(CContract, ItemSizesAreTheConstants) {
    using camdb::items::Layout;
    for (const Record& r : catalogueRecords()) {
        const std::string name = r.modelName().value();
        SCOPED_TRACE(name);
        for (const camdb::items::ItemRow& row : camdb::items::kRows) {
            if (row.layout == Layout::U16) {
                EXPECT_EQ(itemSize(r, row.number), uint32_t(CAMDB_ITEM_U16_BYTES)) << "item " << row.field;
            } else if (row.layout == Layout::U32) {
                EXPECT_EQ(itemSize(r, row.number), uint32_t(CAMDB_ITEM_U32_BYTES)) << "item " << row.field;
            }
        }
        EXPECT_EQ(itemSize(r, RKItemThumbnailArea), uint32_t(CAMDB_THUMBNAIL_AREA_BYTES));
        EXPECT_EQ(itemSize(r, RKItemThumbnailSize), uint32_t(CAMDB_THUMBNAIL_SIZE_BYTES));
        EXPECT_EQ(itemSize(r, RKItemModelName), name.size() + 1);
        EXPECT_EQ(itemSize(r, RKItemAliasNames), r.aliasNames().value().size() + 1);
        const uint32_t sizes = r.imageSizeCount().value();
        EXPECT_LE(sizes, uint32_t(CAMDB_MAX_IMAGE_SIZES));
        EXPECT_EQ(itemSize(r, RKItemImageSizes), CAMDB_IMAGE_SIZE_SLOT_BYTES * sizes);
        EXPECT_EQ(itemSize(r, RKItemSizeEstimates), CAMDB_SIZE_ESTIMATE_BYTES * r.sizeEstimateCount().value());
        uint32_t untouched = 0xC0DEFACE;
        EXPECT_EQ(RKGetCamData(r.handle(), RKItemFirst - 1, &untouched, nullptr), StatusNotAvailable);
        EXPECT_EQ(RKGetCamData(r.handle(), RKItemLast + 1, &untouched, nullptr), StatusNotAvailable);
        EXPECT_EQ(untouched, 0xC0DEFACEu);
    }
}

// Reads the same record twice, through the C readers and through the C++ layer, and compares the
// values. It shows that the two agree, not that they are right, so the test below adds literal
// values. A failed ASSERT ends only this helper, and the caller goes on to its next record.
void expectCReadsAsTheLayer(const Record& r) {
    CImageSize sizes[CAMDB_MAX_IMAGE_SIZES] = {};
    uint32_t count = 0;
    ASSERT_EQ(cImageSizes(r.handle(), sizes, &count), StatusOk);
    std::vector<ImageSize> fromC;
    for (uint32_t i = 0; i < count; ++i) {
        // Must come before the label is turned into a string: without a zero inside the array,
        // that conversion would read past its end.
        ASSERT_NE(std::memchr(sizes[i].label, 0, sizeof sizes[i].label), nullptr) << "slot " << i;
        fromC.push_back(ImageSize{sizes[i].label, sizes[i].width, sizes[i].height});
    }
    EXPECT_EQ(fromC, r.imageSizes().value());

    // Sized for the longest possible list, so that cSizeEstimates has no reason to cut the result
    // short. With 10,921 entries it is kept on the heap rather than on the stack.
    std::vector<CSizeEstimate> entries(CAMDB_MAX_SIZE_ESTIMATES);
    ASSERT_EQ(cSizeEstimates(r.handle(), entries.data(), CAMDB_MAX_SIZE_ESTIMATES, &count), StatusOk);
    std::vector<SizeEstimate> estimates;
    for (uint32_t i = 0; i < count; ++i)
        estimates.push_back(SizeEstimate{entries[i].quality, entries[i].format, entries[i].size, entries[i].bytes});
    EXPECT_EQ(estimates, r.sizeEstimates().value());

    uint32_t area[4] = {}, size[2] = {};
    ASSERT_EQ(cThumbnail(r.handle(), area, size), StatusOk);
    // The values are given by position, so cThumbnail has to fill area as left, right, top,
    // bottom, the order of the struct's fields. The outer parentheses keep the macro from taking
    // the commas in the braces as separators between its arguments.
    EXPECT_EQ((ThumbnailArea{area[0], area[1], area[2], area[3]}), r.thumbnailArea().value());
    EXPECT_EQ((ThumbnailSize{size[0], size[1]}), r.thumbnailSize().value());
}

TEST(CContract, ACHostReadsTheItemsAsTheLayerDecodesThem) {
    for (const Record& r : catalogueRecords()) {
        SCOPED_TRACE(r.modelName().value());
        expectCReadsAsTheLayer(r);
    }
    // The alias model of the layer's own tests: the values written out, read from C.
    const Record w8 = Record::byName("Fennic W8").value();
    CImageSize sizes[CAMDB_MAX_IMAGE_SIZES] = {};
    uint32_t count = 0;
    ASSERT_EQ(cImageSizes(w8.handle(), sizes, &count), StatusOk);
    // Checked before the slots are used; the literal values that follow would catch a mistake
    // shared by both readers.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(sizes[1].label, "Middle");
    EXPECT_EQ(sizes[1].width, 1024u);
    EXPECT_EQ(sizes[1].height, 768u);
}

TEST(CContract, ACHostReadsALiveRecordsEstimates) {
    camdb_test::FakeCamera camera;
    camera.setDescriptorName("Test Cam Z");
    camera.deviceInfo.modelName = "Test Cam Z";
    // The numbers within each entry differ, as do the four edges below, so a reader that swaps two
    // fields gives a visible mismatch.
    camera.deviceInfo.formats = {{"Large:1", 3000, 2000}, {"Small:y", 750, 500}};
    camera.deviceInfo.left = 3;
    camera.deviceInfo.right = 150;
    camera.deviceInfo.top = 9;
    camera.deviceInfo.bottom = 100;
    // The four bytes of 0x01020304 all differ, so any wrong byte order changes the value. The
    // entry with codes 1, 2 and 3 does the same for the order of the code bytes.
    camera.estimates = {{1, 0, 5, 111111}, {1, 2, 3, 2222}, {2, 0, 0, 0x01020304}};
    const Record r = Record::fromCamera(camera, 0x77).value();
    expectCReadsAsTheLayer(r);
}

TEST(CContract, ACHostReadsTheNameListAndDatasetHeads) {
    constexpr uint32_t kRoom = 64;
    const auto rows = std::make_unique<char[][CAMDB_NAME_LIST_SLOT_BYTES]>(kRoom);
    uint32_t count = 0;
    ASSERT_EQ(cModelNames(rows.get(), kRoom, &count), StatusOk);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.emplace_back(rows[i]);
    EXPECT_EQ(names, camdb::modelNames().value())
        << "the C host's names against the layer's:" << camdb_test::nameDifference(names, camdb::modelNames().value());

    struct Head {
        const char* model;
        uint32_t code;
        std::optional<int32_t> mode;
    };
    const Head heads[] = {{"Astra-9X", 0x5A02, {}},  {"Fennic K6", 0xD00A, 4}, {"Fennic W8", 0xD012, {}},
                          {"Fennic K1", 0xD02C, {}}, {"Fennic K1", 0xD032, {}}, {"Fennic K6", 0xD040, 1},
                          {"Fennic H1", 0xD01F, {}}};
    for (const Head& h : heads) {
        SCOPED_TRACE(h.model + std::string(" ") + std::to_string(h.code));
        const int32_t mode = h.mode.value_or(0);
        CPropertyHead head = {};
        ASSERT_EQ(cPropertyHead(h.model, h.code, h.mode ? &mode : nullptr, &head), StatusOk);
        const PropertyDescription d = camdb::describeProperty(h.model, h.code, h.mode).value();
        EXPECT_EQ(head.code, d.code);
        EXPECT_EQ(head.dataType, static_cast<uint16_t>(d.dataType));
        EXPECT_EQ(head.getSet, d.settable ? CAMDB_GET_SET : CAMDB_GET_ONLY);
        EXPECT_EQ(head.size, d.datasetBytes + d.trailingZeros);
    }
}

}  // namespace
