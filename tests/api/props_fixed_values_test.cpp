// Properties 0x0001, 0x5A01 and 0x5A02: one fixed 32-bit value per model, as a
// read-only UINT32 description and as a bare value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"
#include "support/known_names.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAreArray;

// The value the fixture (support/expected_catalogue.h) gives a name under the code,
// or kNoRow, also for a name that is no row key.
int64_t expectedValue(uint16_t code, const std::string& name) {
    for (const expected::RowFacts& facts : expected::kRowFacts)
        if (name == facts.key) return code == 0x0001 ? facts.p0001 : code == 0x5A01 ? facts.p5A01 : facts.p5A02;
    return expected::kNoRow;
}

// Names other tables key on, which these three do not know.
const std::vector<const char*> kForeignNames = {"ShootingModeM", "Not K7", "Not K7 Exp", "K7 Exp", "Open", "Max",
                                                "Fennic Z9"};

class FixedValueSweep : public ::testing::TestWithParam<uint16_t> {};

TEST_P(FixedValueSweep, EveryNameAnswersItsValueOrIsRefused) {
    const uint16_t code = GetParam();
    const int32_t mode4 = 4;
    std::vector<const char*> all(std::begin(kRowKeys), std::end(kRowKeys));
    all.insert(all.end(), kForeignNames.begin(), kForeignNames.end());
    for (const char* name : all) {
        SCOPED_TRACE(std::string("\"") + name + "\", property " + hex4(code));
        const Answer desc = describe(name, code);
        const Answer val = value(name, code);
        const int64_t expectedOrNoRow = expectedValue(code, name);
        if (expectedOrNoRow == expected::kNoRow) {
            EXPECT_EQ(desc.status, StatusNotAvailable);
            EXPECT_EQ(val.status, StatusNotAvailable);
            continue;
        }
        const auto v = uint32_t(expectedOrNoRow);
        ASSERT_EQ(desc.status, StatusOk);
        EXPECT_THAT(desc.bytes, ElementsAreArray(expect::fixed32(code, v)));
        ASSERT_EQ(val.status, StatusOk);
        EXPECT_THAT(val.bytes, ElementsAreArray(expect::le32(v)));
        // The mode value plays no part.
        EXPECT_EQ(describe(name, code, &mode4).bytes, desc.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, FixedValueSweep, ::testing::Values(0x0001, 0x5A01, 0x5A02),
                         [](const auto& info) {
                             // The suffix becomes part of the test name, for example "Code5A01".
                             // It needs 9 characters including the terminator, so 16 is enough.
                             char label[16];
                             std::snprintf(label, sizeof label, "Code%04X", unsigned(info.param));
                             return std::string(label);
                         });

// The bytes are written out by hand here, so a mistake in the expect helpers cannot hide one in
// the answer. The 14 bytes are the code, the type, one zero byte, the value twice and a closing
// zero.
TEST(FixedValues, Astra9XCarriesOneIn5A02) {
    const Answer desc = describe("Astra-9X", 0x5A02);
    ASSERT_EQ(desc.status, StatusOk);
    EXPECT_THAT(desc.bytes, ElementsAreArray<uint8_t>(
                                {0x02, 0x5A, 0x06, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
    const Answer val = value("Astra-9X", 0x5A02);
    ASSERT_EQ(val.status, StatusOk);
    EXPECT_THAT(val.bytes, ElementsAreArray<uint8_t>({0x01, 0x00, 0x00, 0x00}));
}

// 0x80000000 has only its top bit set, so 0x80 must be the last of each group of four bytes. A
// wrong byte order would move it to the front.
TEST(FixedValues, HighBitValueIsWrittenLittleEndian) {
    const Answer desc = describe("Vela Nuvo", 0x5A01);
    ASSERT_EQ(desc.status, StatusOk);
    EXPECT_THAT(desc.bytes, ElementsAreArray<uint8_t>(
                                {0x01, 0x5A, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00}));
    EXPECT_THAT(value("Vela Nuvo", 0x5A01).bytes, ElementsAreArray<uint8_t>({0x00, 0x00, 0x00, 0x80}));
}

// 0x11011 is written as 11 10 01 00 under 0x0001, while the same model has no 0x5A01 group and
// answers 0 there.
TEST(FixedValues, OneModelDiffersBetweenProperties) {
    EXPECT_THAT(describe("Astra Y3", 0x0001).bytes,
                ElementsAreArray<uint8_t>({0x01, 0x00, 0x06, 0x00, 0x00, 0x11, 0x10, 0x01, 0x00, 0x11, 0x10, 0x01,
                                           0x00, 0x00}));
    EXPECT_THAT(value("Astra Y3", 0x5A01).bytes, ElementsAreArray<uint8_t>({0, 0, 0, 0}));
}

// Checks the exception built into hasRow with explicit calls, including that the other two codes
// answer 0 and do not refuse.
TEST(FixedValues, Kiva73iIsMissingOnlyFrom0001) {
    EXPECT_EQ(describe("Kiva73i", 0x0001).status, StatusNotAvailable);
    EXPECT_EQ(value("Kiva73i", 0x0001).status, StatusNotAvailable);
    for (uint16_t code : {0x5A01, 0x5A02}) {
        EXPECT_THAT(describe("Kiva73i", code).bytes, ElementsAreArray(expect::fixed32(code, 0)));
        EXPECT_THAT(value("Kiva73i", code).bytes, ElementsAreArray<uint8_t>({0, 0, 0, 0}));
    }
}

// A key that lists several names is one text: only the whole of it matches.
TEST(FixedValues, CommaKeysMatchOnlyAsWholeTexts) {
    EXPECT_THAT(value("Vela 80, RK W8, Orla 80", 0x5A01).bytes, ElementsAreArray<uint8_t>({0x0F, 0, 0, 0}));
    EXPECT_THAT(value("Vela 80", 0x5A01).bytes, ElementsAreArray<uint8_t>({0x0F, 0, 0, 0}));
    EXPECT_EQ(value("Tarn40, Wexa60", 0x0001).status, StatusOk);
    // The near texts drop the space, swap the order, stop after the comma, or keep two names out
    // of three. Each would pass if the lookup split keys at commas or matched only a part.
    for (const char* near : {"Tarn40,Wexa60", "Wexa60, Tarn40", "Tarn40, ", "Vela 80, RK W8", "RK W8, Orla 80"}) {
        SCOPED_TRACE(near);
        EXPECT_EQ(value(near, 0x0001).status, StatusNotAvailable);
        EXPECT_EQ(describe(near, 0x5A01).status, StatusNotAvailable);
    }
}

}  // namespace
}  // namespace camdb_test
