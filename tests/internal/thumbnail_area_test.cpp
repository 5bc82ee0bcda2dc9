// Item 11 rewrites the record's thumbnail area when it is read, and only then.
#include <gtest/gtest.h>

#include <array>

#include "camdata/record.h"
#include "items/queries.h"

namespace {

using Area = std::array<uint32_t, 4>;  // left, right, top, bottom

// Copies the C array into a std::array, which can be compared as a whole with ==.
Area areaOf(const CamData& record) {
    return {record.ThumbnailArea[0], record.ThumbnailArea[1], record.ThumbnailArea[2], record.ThumbnailArea[3]};
}

struct Case {
    Area stored;
    Area normalised;
};

TEST(ThumbnailAreaInRecord, ASizeQueryLeavesTheRecordAloneAndAReadNormalisesIt) {
    // A right edge of 160 or 170 clears the whole area to zeros, while 159 stands. A top of 50
    // above a bottom of 10 is put in order as 10, 50.
    const Case cases[] = {
        {{0, 160, 120, 0}, {0, 0, 0, 0}},
        {{10, 170, 20, 140}, {0, 0, 0, 0}},
        {{0, 100, 50, 10}, {0, 100, 10, 50}},
        {{0, 159, 7, 112}, {0, 159, 7, 112}},
    };
    for (const Case& c : cases) {
        CamData* record = camdb::makeEmptyRecord();
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < 4; ++i) record->ThumbnailArea[i] = c.stored[i];

        uint32_t count = 0;
        // The null buffer makes this a size query: it must answer 16, four 4-byte numbers, before
        // the second call is allowed to change the stored area.
        EXPECT_EQ(camdb::getCamData(record, 11, &count, nullptr), StatusOk);
        EXPECT_EQ(count, 16u);
        EXPECT_EQ(areaOf(*record), c.stored) << "a size query changed the record";

        uint8_t buffer[16];
        EXPECT_EQ(camdb::getCamData(record, 11, &count, buffer), StatusOk);
        EXPECT_EQ(areaOf(*record), c.normalised) << "the normalised area was not kept";
        camdb::destroyRecord(record);
    }
}

}  // namespace
