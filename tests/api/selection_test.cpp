// Listing model IDs and names, making records by model ID and by model name, and
// releasing them, through the exported functions only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "camdb/camdb.h"
#include "support/expected_catalogue.h"
#include "support/known_names.h"
#include "support/name_rule_cases.h"

namespace {

// The counts of the fixture (support/expected_catalogue.h).
constexpr auto kModelCount = uint32_t(std::size(expected::kCatalogue));
constexpr auto kNameCount = uint32_t(std::size(expected::kModelNames));
constexpr uint32_t kSlotBytes = 260;
constexpr uint32_t kNameBufferBytes = 4 + kSlotBytes * kNameCount;
constexpr uint32_t kSentinelId = 0xA5A5A5A5;

// A record pointer that the library never hands out, to see whether a call wrote the variable.
CamData* const kUntouched = reinterpret_cast<CamData*>(uintptr_t{0x5A5A5A50});

// Item 1 of a record: its model ID, 4 bytes little-endian.
uint32_t modelIdOf(CamData* record) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The bytes are put together by shifts, so the result does not depend on the byte
    // order of the machine running the test.
    uint32_t size = 0;
    uint8_t bytes[4] = {};
    EXPECT_EQ(RKGetCamData(record, 1, &size, bytes), StatusOk);
    EXPECT_EQ(size, 4u);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

TEST(EnumCamModelId, ReportsEveryPositionInCatalogueOrder) {
    for (uint32_t pos = 0; pos < kModelCount; ++pos) {
        SCOPED_TRACE(pos);
        uint32_t id = kSentinelId;
        ASSERT_EQ(RKEnumCamModelID(pos, &id), StatusOk);
        EXPECT_EQ(id, expected::kCatalogue[pos].modelId);
    }
    // The one model ID of a different form sits at position 38.
    uint32_t id = 0;
    // Written out as a number rather than read from expected::kCatalogue, so this check holds even
    // if that table is wrong.
    ASSERT_EQ(RKEnumCamModelID(38, &id), StatusOk);
    EXPECT_EQ(id, 0x01170000u);
}

TEST(EnumCamModelId, PastTheLastPositionReportsNoMoreItemsAndWritesNothing) {
    for (uint32_t index : {kModelCount, kModelCount + 1, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        uint32_t id = kSentinelId;
        EXPECT_EQ(RKEnumCamModelID(index, &id), StatusNoMoreItems) << camdb_test::fixtureDifference();
        EXPECT_EQ(id, kSentinelId);
    }
}

TEST(ResetById, EveryCatalogueIdGivesARecordOfThatId) {
    for (uint32_t pos = 0; pos < kModelCount; ++pos) {
        SCOPED_TRACE(pos);
        const uint32_t id = expected::kCatalogue[pos].modelId;
        // Starting from kUntouched rather than null lets the two checks below tell "never written"
        // from "written as null".
        CamData* record = kUntouched;
        ASSERT_EQ(RKCamDataResetByID(id, &record), StatusOk);
        ASSERT_NE(record, kUntouched);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(modelIdOf(record), id);
        EXPECT_EQ(RKCamDataRelease(record), StatusOk);
    }
}

TEST(ResetById, UnknownIdIsNotAvailableAndLeavesTheVariable) {
    // Neighbours of real IDs (gaps in the 0x703330NN range, the ends of it, the odd one out).
    const uint32_t unknown[] = {0, 0x70333030, 0x70333034, 0x70333039, 0x7033304E, 0x7033305C,
                                0x01170001, 0x00007033, 0xFFFFFFFF};
    // Each unknown ID is tried twice: on a variable holding kUntouched, and on one holding this
    // real record.
    CamData* held = nullptr;
    ASSERT_EQ(RKCamDataResetByID(0x70333031, &held), StatusOk);
    for (uint32_t id : unknown) {
        SCOPED_TRACE(id);
        CamData* record = kUntouched;
        EXPECT_EQ(RKCamDataResetByID(id, &record), StatusNotAvailable);
        EXPECT_EQ(record, kUntouched);
        // The call gets a copy of the pointer, so that held stays as the value to compare with and
        // can still be released at the end.
        CamData* holding = held;
        EXPECT_EQ(RKCamDataResetByID(id, &holding), StatusNotAvailable);
        EXPECT_EQ(holding, held);
    }
    // Reading the model ID after all the failed calls shows that none of them released the record,
    // which the pointer comparison alone could not tell.
    EXPECT_EQ(modelIdOf(held), 0x70333031u);
    EXPECT_EQ(RKCamDataRelease(held), StatusOk);
}

TEST(ResetById, OverwritingAHeldRecordKeepsBothValid) {
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByID(0x70333053, &record), StatusOk);
    // The second call replaces the pointer in the variable without releasing the record it named.
    // This copy is then the only way to reach the first record, and each of the two needs its own
    // release.
    CamData* first = record;
    ASSERT_EQ(RKCamDataResetByID(0x01170000, &record), StatusOk);
    ASSERT_NE(record, first);
    EXPECT_EQ(modelIdOf(first), 0x70333053u);
    EXPECT_EQ(modelIdOf(record), 0x01170000u);
    EXPECT_EQ(RKCamDataRelease(first), StatusOk);
    // Read again after first is released, to show that the release did not disturb the other
    // record.
    EXPECT_EQ(modelIdOf(record), 0x01170000u);
    EXPECT_EQ(RKCamDataRelease(record), StatusOk);
}

TEST(ResetById, TwoCallsForOneModelGiveTwoRecords) {
    CamData* a = nullptr;
    CamData* b = nullptr;
    ASSERT_EQ(RKCamDataResetByID(0x7033303F, &a), StatusOk);
    ASSERT_EQ(RKCamDataResetByID(0x7033303F, &b), StatusOk);
    // Records of one model are not shared: releasing a leaves b readable, so each call must be
    // matched by one release.
    EXPECT_NE(a, b);
    EXPECT_EQ(RKCamDataRelease(a), StatusOk);
    EXPECT_EQ(modelIdOf(b), 0x7033303Fu);
    EXPECT_EQ(RKCamDataRelease(b), StatusOk);
}

TEST(ResetByModelName, NameRuleSelectsTheExpectedPosition) {
    for (const expected::NameCase& c : expected::kNameCases) {
        // The quotes mark where the input begins and ends, so blanks at either end can be seen in
        // a failure message.
        SCOPED_TRACE(testing::Message() << '"' << c.input << '"');
        CamData* record = kUntouched;
        const int32_t status = RKCamDataResetByModelName(c.input, &record);
        // kNotFound has to be sorted out before c.position is used as an index into the catalogue
        // below.
        if (c.position == expected::kNotFound) {
            EXPECT_EQ(status, StatusNotAvailable);
            EXPECT_EQ(record, kUntouched);
            continue;
        }
        ASSERT_EQ(status, StatusOk);
        ASSERT_NE(record, kUntouched);
        EXPECT_EQ(modelIdOf(record), expected::kCatalogue[c.position].modelId);
        EXPECT_EQ(RKCamDataRelease(record), StatusOk);
    }
}

TEST(ResetByModelName, FailureLeavesAHeldRecordInPlace) {
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByModelName("Fennic W8", &record), StatusOk);
    // Kept because the next call is given record itself, and the check after it needs the earlier
    // value.
    CamData* held = record;
    EXPECT_EQ(RKCamDataResetByModelName("Vela 80", &record), StatusNotAvailable);
    EXPECT_EQ(record, held);
    EXPECT_EQ(modelIdOf(record), 0x70333053u);
    EXPECT_EQ(RKCamDataRelease(record), StatusOk);
}

TEST(Release, NullIsAccepted) { EXPECT_EQ(RKCamDataRelease(nullptr), StatusOk); }

// A name buffer with room for one more slot than needed, every byte pre-filled, so
// that untouched slot tails and writes past the block both show.
class EnumModelNames : public testing::Test {
protected:
    static constexpr uint8_t kFill = 0xCD;
    // One slot long, so that a 49th name written by mistake lands inside the vector, where the
    // fill bytes show it.
    static constexpr uint32_t kGuardBytes = kSlotBytes;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kNameBufferBytes + kGuardBytes, kFill);

    // Looks at the whole vector, the count field and the guard included.
    bool untouched() const {
        for (uint8_t b : buffer)
            if (b != kFill) return false;
        return true;
    }
    uint32_t countField() const {
        return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
    }
    const uint8_t* slot(uint32_t i) const { return buffer.data() + 4 + kSlotBytes * i; }

    void expectFullList() const {
        EXPECT_EQ(countField(), kNameCount) << camdb_test::fixtureDifference();
        for (uint32_t i = 0; i < kNameCount; ++i) {
            SCOPED_TRACE(i);
            const char* name = expected::kModelNames[i];
            const std::size_t length = std::strlen(name);
            ASSERT_LT(length, kSlotBytes);
            EXPECT_EQ(std::memcmp(slot(i), name, length), 0) << "slot holds " << reinterpret_cast<const char*>(slot(i));
            EXPECT_EQ(slot(i)[length], 0);
            for (std::size_t k = length + 1; k < kSlotBytes; ++k)
                ASSERT_EQ(slot(i)[k], kFill) << "slot byte " << k << " after the terminator was written";
        }
        for (uint32_t k = kNameBufferBytes; k < buffer.size(); ++k)
            ASSERT_EQ(buffer[k], kFill) << "byte " << k << " past the name buffer was written";
    }
};

TEST_F(EnumModelNames, SizeQueryReportsTheNameCountWhateverCountHeld) {
    for (uint32_t held : {0u, 1u, kNameCount - 1, kNameCount, kNameCount + 1, kNameBufferBytes, 0xFFFFFFFFu}) {
        SCOPED_TRACE(held);
        uint32_t count = held;
        EXPECT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
        EXPECT_EQ(count, kNameCount) << camdb_test::fixtureDifference();
    }
}

TEST_F(EnumModelNames, CapacityBelowTheNameCountIsRefusedAndNothingWritten) {
    for (uint32_t held : {0u, 1u, kNameCount - 1}) {
        SCOPED_TRACE(held);
        uint32_t count = held;
        EXPECT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusNotAvailable) << camdb_test::fixtureDifference();
        EXPECT_EQ(count, held);
        EXPECT_TRUE(untouched()) << camdb_test::fixtureDifference();
    }
}

TEST_F(EnumModelNames, WritesTheListWhenCapacityIsEnough) {
    for (uint32_t held : {kNameCount, kNameCount + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(held);
        std::fill(buffer.begin(), buffer.end(), kFill);
        uint32_t count = held;
        ASSERT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk) << camdb_test::fixtureDifference();
        EXPECT_EQ(count, kNameCount) << camdb_test::fixtureDifference();
        expectFullList();
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(slot(0)), "Fennic K1");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot(kNameCount - 1)), expected::kModelNames[kNameCount - 1])
        << camdb_test::fixtureDifference();
}

TEST_F(EnumModelNames, SizeQueryThenListIsTheHostsCallingOrder) {
    uint32_t count = 0;
    ASSERT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
    ASSERT_EQ(count, kNameCount) << camdb_test::fixtureDifference();
    ASSERT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk);
    EXPECT_EQ(count, kNameCount) << camdb_test::fixtureDifference();
    expectFullList();
}

TEST(ModelNameList, NamesTheCatalogueAndTheListKeepApart) {
    // The list is separate data: "Kiva73i" has a record but no list place, and six list
    // names are not found by name.
    std::vector<uint8_t> buffer(kNameBufferBytes, 0);
    uint32_t count = kNameCount;
    ASSERT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk) << camdb_test::fixtureDifference();
    auto listed = [&](const char* name) {
        for (uint32_t i = 0; i < kNameCount; ++i)
            if (std::strcmp(reinterpret_cast<const char*>(buffer.data() + 4 + kSlotBytes * i), name) == 0) return true;
        return false;
    };
    EXPECT_FALSE(listed("Kiva73i"));
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByModelName("Kiva73i", &record), StatusOk);
    EXPECT_EQ(RKCamDataRelease(record), StatusOk);
    for (const char* name : {"Tarn40", "Wexa60", "Vela Kor5", "Selen60", "Juno4", "Dace4"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(listed(name));
        CamData* none = kUntouched;
        EXPECT_EQ(RKCamDataResetByModelName(name, &none), StatusNotAvailable);
        EXPECT_EQ(none, kUntouched);
    }
}

}  // namespace
