// RKGetCamData on catalogue copies: every item of models chosen for their
// differences, the names and image sizes of every model, the size protocol,
// refused item numbers and the thumbnail area.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "support/expected_catalogue.h"
#include "support/fake_camera.h"
#include "support/item_reader.h"

namespace camdb_test {
namespace {

// Checks RKGetCamData byte for byte by laying out each expected item from plain table rows and
// comparing it with what a record answers. Each row of kModels is opened through Record, and items
// 1 to 19 go through expectedItem and readItem; the whole-catalogue test does the same for items
// 2, 3 and 8 from a separate fixture. Further tests hold the call protocol: what a refused item
// leaves untouched, which items need no size query, and how labels are padded. The last group
// feeds areas from a FakeCamera into a connection record and reads item 11. Records are released
// after their last read.
struct Size {
    std::string label;
    uint32_t width, height;
};
// Item 19 packs an entry into 7 bytes, while this struct is usually padded to 8, so expectedItem
// writes it field by field instead of copying memory.
struct Estimate {
    uint8_t quality, format, size;
    uint32_t bytes;
};

// One catalogue model as the item table reports it, written out from the
// catalogue's tables.
struct Model {
    const char* lookup;  // name to find it by; null: by model ID
    uint32_t id;
    const char* name;
    const char* aliases;
    // The widths count: items 4, 5, 6 and 9 are answered in two bytes, the other single numbers in
    // four.
    uint16_t item4Kind, item5Flag, item6Flag;
    std::vector<Size> sizes;
    uint16_t item9Flag;
    uint32_t item10Mask;
    uint32_t area[4];  // left, right, top, bottom as item 11 reports it
    uint32_t item12Flags, item13Nibbles, item14Level, item15Flag;
    uint32_t thumbnailWidth, thumbnailHeight;
    uint32_t item17Flag;
    std::vector<Estimate> estimates;
};

// Rows fill Model by position, so a new member needs a value in the same place in each row. Later
// tests pick rows by index: kModels[4] must stay the Fennic H2 with its four sizes. The lookup may
// differ from the name, as "Fennic W8" is an alias of the model named "Vela 80, RK W8, Orla 80".
const Model kModels[] = {
    {"Fennic K1", 0x70333031, "Fennic K1", "", 1, 1, 1,
     {{"Large", 1024, 768}, {"Small", 512, 384}},
     0, 0x1F00, {0, 0, 0, 0}, 0x0, 0x0, 0, 0, 160, 120, 0,
     {{3, 1, 0, 1048576}, {2, 1, 0, 512000}, {3, 1, 2, 409600}, {2, 1, 2, 204800}, {0, 2, 0, 3145728}}},
    {"Fennic X3", 0x70333032, "Fennic X3", "", 1, 1, 1,
     {{"Large", 1536, 1024}, {"Small", 768, 512}},
     0, 0x0F00, {0, 0, 0, 0}, 0x0, 0x0, 0, 0, 160, 120, 0,
     {{3, 1, 0, 1048576}, {2, 1, 0, 512000}, {3, 1, 2, 409600}, {2, 1, 2, 204800}, {0, 2, 0, 3145728}}},
    {"Vela Nuvo", 0x7033303A, "Vela Nuvo", "", 2, 0, 1,
     {{"Large", 1600, 1200}, {"Small", 640, 480}},
     1, 0x1F00, {0, 0, 0, 0}, 0x80000001, 0x0, 100, 0, 160, 120, 0,
     {{5, 1, 0, 1603584}, {3, 1, 0, 616448}, {3, 1, 2, 166912}}},
    {"Astra Y3", 0x70333038, "Astra Y3", "", 2, 0, 1,
     {{"Large", 2160, 1440}, {"Small", 1440, 960}},
     1, 0x1F00, {0, 159, 7, 112}, 0x0, 0x11011, 100, 0, 160, 120, 0,
     {{3, 1, 0, 1363148}, {2, 1, 0, 734003}, {3, 1, 2, 734003}, {2, 1, 2, 419430}, {0, 2, 0, 3565158}}},
    {"Fennic H2", 0x70333047, "Fennic H2", "", 2, 1, 1,
     {{"Large", 2272, 1704}, {"Medium1", 1600, 1200}, {"Medium2", 1024, 768}, {"Small", 640, 480}},
     1, 0x1F00, {0, 0, 0, 0}, 0x7, 0x11111, 110, 0, 160, 120, 0,
     {{5, 1, 0, 2050048}, {3, 1, 0, 1142784}, {2, 1, 0, 569344}, {5, 1, 1, 1026048}, {3, 1, 1, 571392},
      {2, 1, 1, 284672}, {5, 1, 3, 583680}, {3, 1, 3, 327680}, {2, 1, 3, 174080}, {5, 1, 2, 254976},
      {3, 1, 2, 153600}, {2, 1, 2, 86016}, {0, 2, 0, 2930688}}},
    {"Astra-9X", 0x7033304A, "Astra-9X", "", 2, 0, 0,
     {{"Large", 2464, 1648}, {"Small", 1232, 824}},
     0, 0x1F00, {0, 159, 7, 112}, 0x0, 0x10020, 0, 1, 168, 112, 0,
     {{3, 1, 0, 2516582}, {2, 1, 0, 1363148}, {3, 1, 2, 1153433}, {0, 2, 0, 5033164}}},
    {"Wexa55", 0x70333052, "Wexa55", "", 2, 0, 1,
     {{"640X480", 640, 480}},
     0, 0x1F00, {0, 0, 0, 0}, 0x0, 0x0, 110, 0, 160, 120, 0,
     {{3, 1, 0, 51200}}},
    {"Fennic W8", 0x70333053, "Vela 80, RK W8, Orla 80", "Vela Nuvo 80,Fennic W8,Nuvo Orla 80", 2, 0, 1,
     {{"Large", 1600, 1200}, {"Middle", 1024, 768}, {"Small", 640, 480}},
     1, 0x1F00, {0, 0, 0, 0}, 0x7, 0x0, 110, 0, 160, 120, 1,
     {{5, 1, 0, 979968}, {3, 1, 0, 625664}, {2, 1, 0, 309248}, {5, 1, 1, 460800}, {3, 1, 1, 301056},
      {2, 1, 1, 158720}, {5, 1, 2, 212992}, {3, 1, 2, 144384}, {2, 1, 2, 80896}}},
    {nullptr, 0x01170000, "Fennic K8", "", 2, 0, 1,
     {{"Large", 1600, 1200}, {"Middle", 1024, 768}, {"Small", 640, 480}},
     1, 0x1F00, {0, 0, 0, 0}, 0x3, 0x0, 110, 0, 160, 120, 0,
     {{5, 1, 0, 979968}, {3, 1, 0, 625664}, {2, 1, 0, 309248}, {5, 1, 1, 460800}, {3, 1, 1, 301056},
      {2, 1, 1, 158720}, {5, 1, 2, 212992}, {3, 1, 2, 144384}, {2, 1, 2, 80896}}},
};

// The bytes item `item` must answer for the model, from the item layouts.
Bytes expectedItem(const Model& m, uint32_t item) {
    // A number without a case yields no bytes; callers ask for 1 to 19 only.
    LE out;
    switch (item) {
        case 1: out.u32(m.id); break;
        case 2: out.text(m.name); break;
        case 3: out.text(m.aliases); break;
        case 4: out.u16(m.item4Kind); break;
        case 5: out.u16(m.item5Flag); break;
        case 6: out.u16(m.item6Flag); break;
        // Items 7 and 18 take their counts from the same vectors that items 8 and 19 lay out, so a
        // row cannot contradict itself.
        case 7: out.u32(uint32_t(m.sizes.size())); break;
        // A slot is 72 bytes: a 64-byte label field, then width and height. Four sizes make 288
        // bytes.
        case 8:
            for (const Size& s : m.sizes) out.text(s.label, 64).u32(s.width).u32(s.height);
            break;
        case 9: out.u16(m.item9Flag); break;
        case 10: out.u32(m.item10Mask); break;
        case 11: out.u32(m.area[0]).u32(m.area[1]).u32(m.area[2]).u32(m.area[3]); break;
        case 12: out.u32(m.item12Flags); break;
        case 13: out.u32(m.item13Nibbles); break;
        case 14: out.u32(m.item14Level); break;
        case 15: out.u32(m.item15Flag); break;
        case 16: out.u32(m.thumbnailWidth).u32(m.thumbnailHeight); break;
        case 17: out.u32(m.item17Flag); break;
        case 18: out.u32(uint32_t(m.estimates.size())); break;
        // Seven bytes an entry, in the row's order: the 13 estimates of the Fennic H2 make 91
        // bytes.
        case 19:
            for (const Estimate& e : m.estimates) out.u8(e.quality).u8(e.format).u8(e.size).u32(e.bytes);
            break;
    }
    return out;
}

// Owns one record and releases it on every way out of a test, including an early return from an
// ASSERT. Copying is deleted because two owners would release the same record twice.
class Record {
public:
    // A constructor cannot use ASSERT, so a failed lookup is only noted here, and each test must
    // check get() for null before it reads.
    explicit Record(const Model& m) {
        const int32_t status = m.lookup != nullptr ? RKCamDataResetByModelName(m.lookup, &record_)
                                                   : RKCamDataResetByID(m.id, &record_);
        EXPECT_EQ(status, StatusOk);
    }
    ~Record() { RKCamDataRelease(record_); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    CamData* get() const { return record_; }

private:
    CamData* record_ = nullptr;
};

// Carries nothing but the parameter. Nine rows and two TEST_P bodies give 18 tests.
class CatalogueItems : public ::testing::TestWithParam<Model> {};

TEST_P(CatalogueItems, EveryItemIsAnsweredAsLaidOut) {
    const Model& model = GetParam();
    Record record(model);
    ASSERT_NE(record.get(), nullptr);
    // EXPECT inside the loop lets one wrong item be reported without hiding the items after it.
    for (uint32_t item = 1; item <= 19; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        const Bytes expected = expectedItem(model, item);
        const ItemAnswer answer = readItem(record.get(), item);
        EXPECT_EQ(answer.status, StatusOk);
        EXPECT_EQ(answer.count, expected.size());
        EXPECT_EQ(answer.bytes, expected);
    }
}

// A read must not change what the next read sees. For the Astra Y3, item 11 has to answer 0, 159,
// 7, 112 both times.
TEST_P(CatalogueItems, ReadingTwiceGivesTheSameAnswers) {
    Record record(GetParam());
    ASSERT_NE(record.get(), nullptr);
    for (uint32_t item = 1; item <= 19; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        const Bytes first = readItem(record.get(), item).bytes;
        EXPECT_EQ(readItem(record.get(), item).bytes, first);
    }
}

// Named, and printed, by the lookup tried: the name asked ("Fennic_W8"), or the
// model ID for a record by ID ("Id_0x01170000").
void PrintTo(const Model& m, std::ostream* os) {
    // Eleven chars hold "0x", eight hex digits and the terminator exactly.
    char id[11];
    std::snprintf(id, sizeof id, "0x%08X", unsigned(m.id));
    if (m.lookup != nullptr) *os << "name \"" << m.lookup << "\"";
    else *os << "model ID " << id;
}

INSTANTIATE_TEST_SUITE_P(Models, CatalogueItems, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& info) {
                             char hex[11];
                             std::snprintf(hex, sizeof hex, "0x%08X", unsigned(info.param.id));
                             if (info.param.lookup == nullptr) return "Id_" + std::string(hex);
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique: "Astra-9X" becomes "Astra_9X". Two lookups that differ
                             // only in punctuation would collide.
                             std::string id;
                             for (const char* p = info.param.lookup; *p != '\0'; ++p)
                                 id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return id;
                         });

// Every catalogue position, against the catalogue written out independently: the
// items a copy answers from what it keeps ready (the names with their sizes, the
// image-size slots prepared with the catalogue).
TEST(EveryCatalogueRecord, AnswersItsNamesAndImageSizesAsLaidOut) {
    for (const expected::Model& m : expected::kCatalogue) {
        SCOPED_TRACE(m.modelName);
        CamData* record = nullptr;
        // The record is released by hand at the end of the loop body, so only EXPECT may stand
        // between here and there; an ASSERT would return and leak it.
        ASSERT_EQ(RKCamDataResetByID(m.modelId, &record), StatusOk);
        EXPECT_EQ(readItem(record, 2).bytes, Bytes(LE().text(m.modelName)));
        EXPECT_EQ(readItem(record, 3).bytes, Bytes(LE().text(m.aliasNames)));
        // A model refers to its sizes by index into kSizeLists, and only the first count entries
        // of that list are laid out.
        const expected::SizeList& list = expected::kSizeLists[m.sizeList];
        LE slots;
        for (uint32_t i = 0; i < list.count; ++i)
            slots.text(list.sizes[i].label, 64).u32(list.sizes[i].width).u32(list.sizes[i].height);
        EXPECT_EQ(readItem(record, 8).bytes, slots.bytes());
        RKCamDataRelease(record);
    }
}

TEST(ItemNumbers, OutsideOneToNineteenAreRefusedWithNothingWritten) {
    Record record(kModels[0]);
    ASSERT_NE(record.get(), nullptr);
    // 20 is the first number past the end. 0x101 has the low byte 1, so a lookup that cut the
    // number to eight bits would wrongly answer it as item 1. 0xFFFFFFFF would be -1 if taken as
    // signed.
    for (uint32_t item : {0u, 20u, 21u, 0x100u + 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("item " + std::to_string(item));
        // The sentinel shows whether a refused call stored anything, even a zero. It is checked
        // after the size query and again after the fill.
        uint32_t count = kCountSentinel;
        EXPECT_EQ(RKGetCamData(record.get(), item, &count, nullptr), StatusNotAvailable);
        EXPECT_EQ(count, kCountSentinel);
        Bytes buffer(64, kBufferFill);
        EXPECT_EQ(RKGetCamData(record.get(), item, &count, buffer.data()), StatusNotAvailable);
        EXPECT_EQ(count, kCountSentinel);
        EXPECT_EQ(buffer, Bytes(64, kBufferFill));
    }
}

TEST(ItemNumbers, FixedSizeItemsNeedNoSizeQuery) {
    Record record(kModels[4]);  // Fennic H2
    ASSERT_NE(record.get(), nullptr);
    struct Fixed {
        uint32_t item, bytes;
    };
    // Items 2, 3, 8 and 19 are left out because their length depends on the model.
    const Fixed fixed[] = {{1, 4},  {4, 2},  {5, 2},  {6, 2},  {7, 4},  {9, 2},  {10, 4}, {11, 16},
                           {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 8}, {17, 4}, {18, 4}};
    for (const Fixed& f : fixed) {
        SCOPED_TRACE("item " + std::to_string(f.item));
        // The slack behind the item keeps its fill pattern unless the library writes past the
        // item's size.
        Bytes buffer(f.bytes + kBufferSlack, kBufferFill);
        // The count goes in holding the sentinel, so the call must succeed without being told a
        // real size and must store the item's size itself.
        uint32_t count = kCountSentinel;
        EXPECT_EQ(RKGetCamData(record.get(), f.item, &count, buffer.data()), StatusOk);
        EXPECT_EQ(count, f.bytes);
        EXPECT_EQ(Bytes(buffer.begin() + f.bytes, buffer.end()), Bytes(kBufferSlack, kBufferFill));
    }
}

TEST(ItemNumbers, ImageSizeSlotsAreZeroPaddedOverGarbage) {
    // The label field of every slot is cleared even where the caller's buffer held
    // other bytes: a host may print the field as a fixed-size text.
    Record record(kModels[4]);  // Fennic H2: four sizes
    ASSERT_NE(record.get(), nullptr);
    // Room for four slots of 72 bytes, filled with 0xFF so that padding the library does not write
    // stands out.
    Bytes buffer(4 * 72, 0xFF);
    uint32_t count = 0;
    ASSERT_EQ(RKGetCamData(record.get(), 8, &count, buffer.data()), StatusOk);
    ASSERT_EQ(count, 4u * 72u);
    // The third slot, bytes 144 to 215. "Medium2" takes 7 bytes of its label field, and the other
    // 57 must be zero.
    const Bytes medium2(buffer.begin() + 2 * 72, buffer.begin() + 3 * 72);
    EXPECT_EQ(medium2, Bytes(LE().text("Medium2", 64).u32(1024).u32(768)));
}

// Item 11 on records built from a connection, whose area is whatever the camera
// reports.
struct AreaCase {
    const char* what;
    uint32_t left, right, top, bottom;  // as the camera reports them
    uint32_t expected[4];               // left, right, top, bottom as item 11 answers
};

// The rows pin the order of the steps. Top and bottom are swapped first if top is the larger; then
// an area 160 wide and 120 high is answered as four zeros, and anything else as it stands. So 10,
// 170, 20, 140 gives zeros (170 - 10 = 160, 140 - 20 = 120), and top 120 with bottom 0 does too,
// but only after the swap. Left 170 with right 10 is kept, since the horizontal pair has no swap.
const AreaCase kAreaCases[] = {
    {"whole default thumbnail", 0, 160, 0, 120, {0, 0, 0, 0}},
    {"top and bottom swapped, then whole", 0, 160, 120, 0, {0, 0, 0, 0}},
    {"only the differences count", 10, 170, 20, 140, {0, 0, 0, 0}},
    {"picture area of the lens line", 0, 159, 7, 112, {0, 159, 7, 112}},
    {"swapped only", 0, 100, 50, 10, {0, 100, 10, 50}},
    {"left and right are never swapped", 170, 10, 20, 140, {170, 10, 20, 140}},
    {"width off by one", 0, 161, 0, 120, {0, 161, 0, 120}},
    {"height off by one", 0, 160, 0, 119, {0, 160, 0, 119}},
    {"top equal to bottom", 0, 160, 5, 5, {0, 160, 5, 5}},
};

class ThumbnailArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ThumbnailArea, NormalisedWhenRead) {
    const AreaCase& c = GetParam();
    FakeCamera camera;
    // Under a name that is not in the catalogue, the expected area rests on deviceInfo alone. Its
    // fields must be set before the connection call that builds the record.
    camera.setDescriptorName("Not In Catalogue");
    camera.deviceInfo.left = c.left;
    camera.deviceInfo.right = c.right;
    camera.deviceInfo.top = c.top;
    camera.deviceInfo.bottom = c.bottom;
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByConnection(&camera, 1, &record), StatusOk);
    const Bytes expected = LE().u32(c.expected[0]).u32(c.expected[1]).u32(c.expected[2]).u32(c.expected[3]);
    // The first of two reads. The second must not undo it: 10 and 50 may not be swapped back, and
    // zeros must stay zeros.
    const ItemAnswer first = readItem(record, 11);
    EXPECT_EQ(first.status, StatusOk);
    EXPECT_EQ(first.bytes, expected);
    // Normalised once, the area stays as it is.
    EXPECT_EQ(readItem(record, 11).bytes, expected);
    RKCamDataRelease(record);
}

// Prints the case's description in test output in place of a dump of the struct's bytes.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailArea, ::testing::ValuesIn(kAreaCases),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                             // Every character that is not a letter or digit becomes an
                             // underscore, so "swapped only" runs as "swapped_only". The
                             // descriptions must still differ after that.
                             std::string id;
                             for (const char* p = info.param.what; *p != '\0'; ++p) id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return id;
                         });

}  // namespace
}  // namespace camdb_test
