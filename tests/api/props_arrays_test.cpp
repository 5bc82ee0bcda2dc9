// Properties 0xD02D (thumbnail area, Bottom/Left/Right/Top) and 0xD048 (sixteen
// size estimates): one AUINT32 per model, described without a form or bare.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

// Compares the library's answers for two array-valued properties with bytes built here from plain
// numbers. expectedArrayValue encodes one array, expectedArrayDescription puts two copies of it
// into a dataset, and the sweeps compare both with what describe and value return for each row.
// Those two calls also run the size and buffer checks of the shared helpers. Some answers are
// pinned by literal bytes or fixed offsets as well, so that the encoders are not the only
// yardstick.
constexpr uint32_t kAreaCode = 0xD02D;
constexpr uint32_t kEstimatesCode = 0xD048;

// The element count comes first as a 32-bit word, then the elements, all low byte first. Four
// elements give 4 + 4 * 4 = 20 bytes, sixteen give 68.
Bytes expectedArrayValue(const std::vector<uint32_t>& values) {
    Bytes b;
    expect::put32(b, uint32_t(values.size()));
    for (uint32_t v : values) expect::put32(b, v);
    return b;
}

// Read-only AUINT32, default and current value the array, FormFlag 0.
Bytes expectedArrayDescription(uint16_t code, const std::vector<uint32_t>& values) {
    // Five bytes stand before the arrays (code, type, access) and one after them, so n elements
    // take 6 + 2 * (4 + 4n) bytes: 46 for the area, 142 for the estimates.
    Bytes b;
    expect::put16(b, code);
    expect::put16(b, 0x4006);
    b.push_back(0x00);
    for (int copy = 0; copy < 2; ++copy) {
        const Bytes array = expectedArrayValue(values);
        b.insert(b.end(), array.begin(), array.end());
    }
    b.push_back(0x00);
    return b;
}

// Reads a word at any byte offset, aligned or not. An offset too near the end records a failure
// and yields 0, so the calling test goes on without reading outside the vector.
uint32_t u32At(const Bytes& b, std::size_t offset) {
    if (offset + 4 > b.size()) {
        ADD_FAILURE() << "offset " << offset << " past the answer of " << b.size() << " bytes";
        return 0;
    }
    // The top byte is widened before its shift: promoted to int, a byte of 0x80 or more shifted by
    // 24 would not fit the signed range.
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t(b[offset + 3]) << 24;
}


TEST(ThumbnailArea, AstraY6ValueBytes) {
    const Answer a = value("Astra Y6", kAreaCode);
    ASSERT_EQ(a.status, StatusOk);
    // Count 4, then 0x70 = 112, 0, 0x9F = 159 and 7, written out without the encoder.
    EXPECT_EQ(a.bytes, (Bytes{0x04, 0x00, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x9F, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}));
}

TEST(ThumbnailArea, EveryRowInBothFunctions) {
    for (const expected::RowFacts& facts : expected::kRowFacts) {
        const char* key = facts.key;
        SCOPED_TRACE(std::string("\"") + key + "\", property 0xD02D");
        const std::vector<uint32_t> area(std::begin(facts.area), std::end(facts.area));
        const Answer d = describe(key, kAreaCode);
        ASSERT_EQ(d.status, StatusOk);
        EXPECT_EQ(d.bytes, expectedArrayDescription(kAreaCode, area));
        EXPECT_EQ(d.bytes.size(), 46u);
        const Answer v = value(key, kAreaCode);
        ASSERT_EQ(v.status, StatusOk);
        EXPECT_EQ(v.bytes, expectedArrayValue(area));
        EXPECT_EQ(v.bytes.size(), 20u);
    }
}

// The three models with a thumbnail area in the catalogue: the property holds the
// same area, in the camera's Bottom/Left/Right/Top order.
TEST(ThumbnailArea, AgreesWithTheCatalogue) {
    for (const char* model : {"Astra Y3", "Astra-9X", "Astra Y6"}) {
        SCOPED_TRACE(model);
        CamData* record = nullptr;
        ASSERT_EQ(RKCamDataResetByModelName(model, &record), StatusOk);
        uint32_t count = 0;
        uint8_t area[16] = {};
        // Not a fatal check: returning from the test here would skip the release of the record.
        EXPECT_EQ(RKGetCamData(record, 11, &count, area), StatusOk);
        EXPECT_EQ(count, 16u);
        RKCamDataRelease(record);
        const Bytes catalogue(area, area + 16);
        // The catalogue's words come as left, right, top, bottom, so they are named here and
        // reordered for the comparison. For the Astra Y6, 0, 159, 7, 112 has to become 112, 0,
        // 159, 7.
        const uint32_t left = u32At(catalogue, 0), right = u32At(catalogue, 4), top = u32At(catalogue, 8),
                       bottom = u32At(catalogue, 12);
        // The buffer started zeroed, so a lookup that wrote nothing is caught here too.
        EXPECT_NE(right, 0u) << "the catalogue gives this model an area";
        const Answer v = value(model, kAreaCode);
        ASSERT_EQ(v.status, StatusOk);
        EXPECT_EQ(v.bytes, expectedArrayValue({bottom, left, right, top}));
    }
}

using Set = std::array<uint32_t, 16>;

// Size-estimate value sets 1 to 15; which row key has which is the fixture's
// (support/expected_catalogue.h).
struct EstimateCase {
    int number;
    Set values;
};

const std::vector<EstimateCase>& estimateCases() {
    static const std::vector<EstimateCase> cases = {
        {1, {0, 0, 0, 0, 0, 1048576, 0, 0, 0, 409600, 462080, 0, 0, 0, 204800, 3145728}},
        {2, {1603584, 0, 0, 0, 0, 616448, 0, 0, 0, 166912, 0, 0, 0, 0, 0, 0}},
        {3, {0, 0, 0, 0, 0, 1363148, 0, 0, 0, 734003, 734003, 0, 0, 0, 419430, 3565158}},
        {4, {2206720, 0, 0, 919552, 436224, 984064, 0, 0, 355328, 173056, 501760, 0, 0, 197632, 90112, 3297280}},
        {5, {1538048, 0, 0, 605184, 279552, 857088, 0, 0, 336896, 159744, 427008, 0, 0, 178176, 90112, 2198528}},
        {6, {979968, 0, 0, 460800, 212992, 625664, 0, 0, 301056, 144384, 309248, 0, 0, 158720, 80896, 0}},
        {7, {709632, 0, 0, 460800, 212992, 460800, 0, 0, 301056, 144384, 233472, 0, 0, 158720, 80896, 0}},
        {8, {2050048, 1026048, 583680, 0, 254976, 1142784, 571392, 327680, 0, 153600, 569344, 284672, 174080, 0, 86016,
          2930688}},
        {9, {1640448, 1026048, 583680, 0, 254976, 914432, 571392, 327680, 0, 153600, 455680, 284672, 174080, 0, 86016,
          2528256}},
        {10, {0, 0, 0, 0, 0, 2516582, 0, 0, 0, 1153433, 1363148, 0, 0, 0, 0, 5033164}},
        {11, {0, 0, 0, 0, 0, 2726297, 0, 0, 1363148, 629145, 1468006, 0, 0, 734003, 314572, 8388608}},
        {12, {0, 0, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {13, {194560, 0, 0, 0, 71680, 174080, 0, 0, 0, 61440, 153600, 0, 0, 0, 51200, 0}},
        {14, {0, 0, 0, 0, 0, 204800, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0}},
        {15, {709632, 0, 0, 0, 71680, 460800, 0, 0, 0, 61440, 233472, 0, 0, 0, 51200, 0}},
    };
    return cases;
}

TEST(SizeEstimates, FennicK1DescriptionByOffset) {
    const Answer a = describe("Fennic K1", kEstimatesCode);
    ASSERT_EQ(a.status, StatusOk);
    ASSERT_EQ(a.bytes.size(), 142u);
    EXPECT_EQ(Bytes(a.bytes.begin(), a.bytes.begin() + 5), (Bytes{0x48, 0xD0, 0x06, 0x40, 0x00}));
    // The first count is at 5 with its elements from 9, and the second array starts 68 bytes
    // later, at 73. Element 5 is therefore at 9 + 5 * 4 = 29 and again at 97, element 15 at 69 and
    // 137.
    EXPECT_EQ(u32At(a.bytes, 5), 16u);
    EXPECT_EQ(u32At(a.bytes, 73), 16u);
    EXPECT_EQ(u32At(a.bytes, 29), 1048576u);
    EXPECT_EQ(u32At(a.bytes, 97), 1048576u);
    EXPECT_EQ(u32At(a.bytes, 69), 3145728u);
    EXPECT_EQ(u32At(a.bytes, 137), 3145728u);
    EXPECT_EQ(a.bytes[141], 0x00);
}

// Every row key of the fixture (support/expected_catalogue.h) answers its set.
TEST(SizeEstimates, EveryRowInBothFunctions) {
    for (const expected::RowFacts& facts : expected::kRowFacts) {
        const char* row = facts.key;
        SCOPED_TRACE(std::string("\"") + row + "\", property 0xD048, set " + std::to_string(facts.estimates));
        const EstimateCase* set = nullptr;
        for (const EstimateCase& c : estimateCases())
            if (c.number == facts.estimates) set = &c;
        ASSERT_NE(set, nullptr) << "the fixture names no value set of this test";
        const std::vector<uint32_t> values(set->values.begin(), set->values.end());
        {
            const Answer d = describe(row, kEstimatesCode);
            ASSERT_EQ(d.status, StatusOk);
            EXPECT_EQ(d.bytes, expectedArrayDescription(kEstimatesCode, values));
            EXPECT_EQ(d.bytes.size(), 142u);
            const Answer v = value(row, kEstimatesCode);
            ASSERT_EQ(v.status, StatusOk);
            EXPECT_EQ(v.bytes, expectedArrayValue(values));
            EXPECT_EQ(v.bytes.size(), 68u);
        }
    }
}

}  // namespace
}  // namespace camdb_test
