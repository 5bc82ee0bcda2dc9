// Memory running out while a record is built from a connection, and while the
// size estimates are asked of the camera: every allocation fails in turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory_testing.h"
#include "camdb/camdb.h"
#include "support/fake_camera.h"
#include "support/item_reader.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAre;
using camdb::testing::allocationFaults;

// Drives a record build and the two estimate queries, items 18 and 19, against a scripted fake
// camera while a chosen allocation fails. A clean build is counted first, then repeated once per
// allocation with that one failing. The checks read three things: the caller's outputs, the shared
// count of live allocations, and the camera's call trace, which shows how far the library got. The
// allocation counters are global, so each baseline is read just before the calls it judges.
constexpr uint32_t kConnection = 7;
// Non-null and never dereferenced: a refused call that stored null or a half-built record would
// show as a changed value.
CamData* const kPrevious = reinterpret_cast<CamData*>(uintptr_t(0x5EC0));

// Makes the n-th allocation from now fail, for one scope.
class FailAllocation {
public:
    // The position is relative to the running counter, which is not reset: with 40 calls made and
    // n = 2, number 41 succeeds and 42 fails.
    explicit FailAllocation(uint64_t n) { allocationFaults.failAt = allocationFaults.calls + n; }
    // Disarms outright instead of restoring an earlier value, so these guards must not be nested.
    ~FailAllocation() { allocationFaults.failAt = 0; }
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
};

// The descriptor name must stay unknown to the catalogue; a known one would be answered by a
// catalogue copy, not a live build.
void scriptUnknownCamera(FakeCamera& camera) {
    camera.setDescriptorName("Zeta Q1");
    camera.deviceInfo.modelId = 0x70339999;
    camera.deviceInfo.modelName = "Zeta Q1 Pro";
    camera.deviceInfo.formats = {{"Large:", 2048, 1536}, {"Middle:", 1024, 768}, {"Large :x", 1, 1}, {"Small:", 640, 480}};
    camera.estimates = {{1, 0, 5, 2000000}, {1, 2, 3, 150000}};
}

uint64_t allocationsOfASuccessfulBuild() {
    FakeCamera camera;
    scriptUnknownCamera(camera);
    CamData* record = nullptr;
    const uint64_t before = allocationFaults.calls;
    EXPECT_EQ(RKCamDataResetByConnection(&camera, kConnection, &record), StatusOk);
    // Read before the release, so the figure covers the build alone. It holds for the sweep
    // because every round scripts an identical camera.
    const uint64_t used = allocationFaults.calls - before;
    RKCamDataRelease(record);
    return used;
}

TEST(LiveBuildAllocation, EachFailureGivesNotAvailableAndLeavesNothingBehind) {
    const uint64_t total = allocationsOfASuccessfulBuild();
    // The record, the block, four texts and three labels at least.
    ASSERT_GE(total, 9u);
    for (uint64_t k = 1; k <= total; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        FakeCamera camera;
        scriptUnknownCamera(camera);
        CamData* record = kPrevious;
        const int64_t live = allocationFaults.live;
        int32_t status;
        {
            // The guard ends right after the call, so the failure cannot strike the checks below.
            FailAllocation fail(k);
            status = RKCamDataResetByConnection(&camera, kConnection, &record);
        }
        EXPECT_EQ(status, StatusNotAvailable);
        EXPECT_EQ(record, kPrevious);
        EXPECT_EQ(allocationFaults.live, live);
        // The record comes first, then the block; the camera is asked only what was
        // due before the failing allocation.
        if (k == 1)
            EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor"));
        else if (k == 2)
            EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)"));
        else
            EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
    }
}

TEST(LiveBuildAllocation, AReleasedLiveRecordLeavesNothingBehind) {
    FakeCamera camera;
    scriptUnknownCamera(camera);
    const int64_t live = allocationFaults.live;
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByConnection(&camera, kConnection, &record), StatusOk);
    // Without this, the equality after the release would also pass if the record's memory were not
    // counted at all.
    EXPECT_GT(allocationFaults.live, live);
    RKCamDataRelease(record);
    EXPECT_EQ(allocationFaults.live, live);
}

TEST(LiveBuildAllocation, CatalogueCopyOutOfMemoryFallsBackToTheCamera) {
    // The name lookup reports a failed copy like an unknown name, so the record is
    // built from the camera instead.
    FakeCamera camera;
    scriptUnknownCamera(camera);
    // Replaces only the descriptor name. The device information keeps model ID 0x70339999, and
    // item 1 returning it proves the record came from the camera.
    camera.setDescriptorName("Fennic H2");
    CamData* record = nullptr;
    int32_t status;
    {
        // Hits the catalogue copy's first allocation; only that one fails, so the live build that
        // follows gets its memory.
        FailAllocation fail(1);
        status = RKCamDataResetByConnection(&camera, kConnection, &record);
    }
    ASSERT_EQ(status, StatusOk);
    EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
    EXPECT_EQ(le32(readItem(record, 1).bytes), 0x70339999u);
    RKCamDataRelease(record);
}

class LiveItemAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        scriptUnknownCamera(camera);
        ASSERT_EQ(RKCamDataResetByConnection(&camera, kConnection, &record), StatusOk);
        camera.calls.clear();
        // The baseline includes the record, which the tests still hold when they compare.
        live = allocationFaults.live;
    }
    void TearDown() override { RKCamDataRelease(record); }

    FakeCamera camera;
    CamData* record = nullptr;
    int64_t live = 0;
};

TEST_F(LiveItemAllocation, CountWithoutMemoryForTheList) {
    Bytes buffer(4 + kBufferSlack, kBufferFill);
    uint32_t count = kCountSentinel;
    {
        FailAllocation fail(1);
        EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), StatusNotAvailable);
    }
    // The size is stored even though the call is refused; only the buffer stays as it was.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(buffer, Bytes(4 + kBufferSlack, kBufferFill));
    EXPECT_EQ(allocationFaults.live, live);
    EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)"));
}

TEST_F(LiveItemAllocation, EstimatesWithoutMemory) {
    struct Case {
        uint64_t failing;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {1, {"SendRequest(27)"}},                     // the list's reply
        {2, {"SendRequest(27)", "SendRequest(28)"}},  // the result area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The camera is shared by both cases, so the trace must start empty each time.
        camera.calls.clear();
        Bytes buffer(14 + kBufferSlack, kBufferFill);
        uint32_t count = kCountSentinel;
        {
            FailAllocation fail(c.failing);
            EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), StatusNotAvailable);
        }
        EXPECT_EQ(count, 14u);
        EXPECT_EQ(buffer, Bytes(14 + kBufferSlack, kBufferFill));
        EXPECT_EQ(allocationFaults.live, live);
        EXPECT_EQ(camera.trace(), c.trace);
    }
}

TEST_F(LiveItemAllocation, EveryPathFreesItsTemporaries) {
    // Success, a failing estimate, a failing list, a short length: nothing stays allocated.
    Bytes buffer(64, kBufferFill);
    uint32_t count = 0;
    EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), StatusOk);
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), StatusOk);
    camera.failEstimateAt = 2;
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), camera.estimateFailStatus);
    camera.listStatus = 0x2028;
    EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), 0x2028);
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), 0x2028);
    // listStatus is still 0x2028 here, yet the short length decides the result.
    camera.listLength = 3;
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), StatusNotAvailable);
    EXPECT_EQ(allocationFaults.live, live);
}

}  // namespace
}  // namespace camdb_test
