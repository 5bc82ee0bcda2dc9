// Properties 0xD040 and 0xD041: UINT16 enumerations, description only; 0xD040
// checks the mode value before anything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

constexpr uint32_t kD040 = 0xD040;
constexpr uint32_t kD041 = 0xD041;

// Code, type UINT16, access byte 0x01, default 0xFFFF, current 0, form 0x02 for an enumeration,
// count 6, then the values 0 to 5: 12 bytes of head and 12 of values, 24 in all. The default is
// not among the listed values.
const Bytes kD040Bytes = {0x40, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x06, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00};
// The same layout with two values, 0 and 1, so 16 bytes.
const Bytes kD041Bytes = {0x41, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00,
                          0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00};

// The rows of both tables (the same names, in different orders).
std::vector<const char*> settingRows() {
    return names({{"Fennic K6", "Fennic K5", "Fennic K7", "Fennic K8"},
                  {std::begin(kW8Names), std::end(kW8Names)},
                  {std::begin(kW9Names), std::end(kW9Names)}});
}

TEST(SettingEnums, FennicK6UnderModesOneAndFour) {
    for (int32_t mode : {1, 4}) {
        SCOPED_TRACE(mode);
        const Answer a = describe("Fennic K6", kD040, &mode);
        ASSERT_EQ(a.status, StatusOk);
        EXPECT_EQ(a.bytes, kD040Bytes);
    }
}

TEST(SettingEnums, NoModeAnswersTheSizeQueryOnly) {
    // A null pointer and a pointer to 0 must behave alike: the size query succeeds with 24 bytes,
    // yet the fill is refused.
    for (const bool nullMode : {true, false}) {
        SCOPED_TRACE(nullMode ? "null mode pointer" : "mode 0");
        const int32_t zero = 0;
        const int32_t* mode = nullMode ? nullptr : &zero;
        const SizeAnswer size = sizeQuery(PropFn::Desc, "Fennic K6", kD040, mode);
        EXPECT_EQ(size.status, StatusOk);
        EXPECT_EQ(size.size, 24u);
        // fetch checks that the refusal leaves byte count and buffer alone.
        EXPECT_EQ(fetch(PropFn::Desc, "Fennic K6", kD040, mode, 64).status, StatusNotAvailable);
    }
}

TEST(SettingEnums, OtherModesAreRefusedEvenForASizeQuery) {
    // 0x10004 and 0x10001 carry the accepted modes 4 and 1 in their low 16 bits, so a comparison
    // cut to 16 bits would wrongly let them through.
    for (int32_t mode : {2, 3, 5, -1, 0x10004, 0x10001, 0x7FFF, 0x7FFE, INT32_MIN}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(sizeQuery(PropFn::Desc, "Fennic K6", kD040, &mode).status, StatusNotAvailable);
        EXPECT_EQ(fetch(PropFn::Desc, "Fennic K6", kD040, &mode, 64).status, StatusNotAvailable);
    }
}

// An accepted mode never makes a model without a row answer.
TEST(SettingEnums, ModelWithoutRowIsRefusedUnderAcceptedModes) {
    // Size queries only, because under mode 0 a fill is refused even for a model that has a row
    // and would prove nothing here.
    for (int32_t mode : {0, 1, 4}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(sizeQuery(PropFn::Desc, "Fennic H1", kD040, &mode).status, StatusNotAvailable);
    }
}

TEST(SettingEnums, D041IgnoresTheMode) {
    const Answer none = describe("Fennic K8", kD041);
    ASSERT_EQ(none.status, StatusOk);
    EXPECT_EQ(none.bytes, kD041Bytes);
    // The list mixes modes that 0xD040 accepts with modes it refuses; the bytes must match the
    // answer given without a mode.
    for (int32_t mode : {0, 1, 2, 4, -1, 0x10004}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(describe("Fennic K8", kD041, &mode).bytes, kD041Bytes);
    }
}

TEST(SettingEnums, EveryRowAnswersBothCodes) {
    const int32_t mode = 4;
    for (const char* row : settingRows()) {
        SCOPED_TRACE(row);
        const Answer d040 = describe(row, kD040, &mode);
        ASSERT_EQ(d040.status, StatusOk);
        EXPECT_EQ(d040.bytes, (expect::enum16(0xD040, 0x01, {0, 1, 2, 3, 4, 5})));
        const Answer d041 = describe(row, kD041);
        ASSERT_EQ(d041.status, StatusOk);
        EXPECT_EQ(d041.bytes, (expect::enum16(0xD041, 0x01, {0, 1})));
    }
}

TEST(SettingEnums, OtherRowKeysAreRefused) {
    const std::vector<const char*> rows = settingRows();
    // Holds std::string rather than const char*, so the lookup compares the text and not the
    // addresses.
    const std::set<std::string> answered(rows.begin(), rows.end());
    // With a mode that 0xD040 accepts, the refusal can only come from the missing row.
    const int32_t mode = 1;
    for (const char* key : kRowKeys) {
        if (answered.count(key)) continue;
        SCOPED_TRACE(key);
        EXPECT_EQ(describe(key, kD040, &mode).status, StatusNotAvailable);
        EXPECT_EQ(describe(key, kD041, &mode).status, StatusNotAvailable);
    }
}

TEST(SettingEnums, ValueFunctionRefusesBoth) {
    // An accepted mode again, so that the mode cannot be the cause of the refusal. The loop covers
    // all row keys, including those whose descriptions are answered.
    const int32_t mode = 4;
    for (const char* key : kRowKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(value(key, kD040, &mode).status, StatusNotAvailable);
        EXPECT_EQ(value(key, kD041, &mode).status, StatusNotAvailable);
    }
}

}  // namespace
}  // namespace camdb_test
