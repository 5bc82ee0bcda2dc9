// Running out of memory while a catalogue entry is copied: every allocation of the
// copy is made to fail in turn; the call must refuse, leak nothing and leave the
// caller's variable alone, and the first attempt past the last allocation succeeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/memory_testing.h"
#include "camdata/record.h"
#include "camdata/selection.h"
#include "support/expected_catalogue.h"

namespace {

using camdb::testing::allocationFaults;

CamData* const kHeld = reinterpret_cast<CamData*>(uintptr_t{0x5A5A5A50});

// The record, ProductCode, ModelName, the two reserved texts, the estimate array,
// one label per image size, AliasNames.
uint64_t copyAllocations(const expected::Model& m) { return 1 + 4 + 1 + expected::kSizeLists[m.sizeList].count + 1; }

using Make = std::function<int32_t(CamData**)>;

void failEachAllocationInTurn(const Make& make, uint64_t allocations) {
    for (uint64_t k = 1; k <= allocations + 1; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
        const int64_t liveBefore = allocationFaults.live;
        CamData* record = kHeld;
        allocationFaults.calls = 0;
        allocationFaults.failAt = k;
        const int32_t status = make(&record);
        allocationFaults.failAt = 0;
        const uint64_t calls = allocationFaults.calls;

        if (k <= allocations) {
            EXPECT_EQ(status, StatusNotAvailable);
            EXPECT_EQ(record, kHeld);
            EXPECT_EQ(allocationFaults.live, liveBefore) << "leaked";
            // The copy stops at the failed allocation.
            EXPECT_EQ(calls, k);
            continue;
        }
        ASSERT_EQ(status, StatusOk);
        ASSERT_NE(record, kHeld);
        EXPECT_EQ(calls, allocations);
        EXPECT_EQ(allocationFaults.live, liveBefore + int64_t(allocations));
        EXPECT_EQ(camdb::release(record), StatusOk);
        EXPECT_EQ(allocationFaults.live, liveBefore);
    }
}

TEST(RecordAllocation, ResetByIdSurvivesEveryFailedAllocation) {
    for (std::size_t pos = 0; pos < std::size(expected::kCatalogue); ++pos) {
        const expected::Model& m = expected::kCatalogue[pos];
        SCOPED_TRACE(testing::Message() << "position " << pos);
        failEachAllocationInTurn([&](CamData** out) { return camdb::resetById(m.modelId, out); },
                                 copyAllocations(m));
    }
}

TEST(RecordAllocation, ResetByModelNameSurvivesEveryFailedAllocation) {
    // Aliases (34, 39), four image sizes (20), one size (30).
    const struct {
        const char* name;
        int position;
    } cases[] = {{"Fennic W8", 34}, {"Pavo300 MC", 39}, {"Fennic H2", 20}, {"Kiva73i", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failEachAllocationInTurn([&](CamData** out) { return camdb::resetByModelName(c.name, out); },
                                 copyAllocations(expected::kCatalogue[c.position]));
    }
}

}  // namespace
