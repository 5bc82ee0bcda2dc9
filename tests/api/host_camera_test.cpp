// The host camera interface from the host's side: what HostCameraBase gives a host,
// and, with a camera that writes all 48 slots out, that the library never calls a
// Reserved one (the other cameras of the tests take HostCameraBase's bodies, which
// count nothing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/host_camera.h"
#include "support/fake_camera.h"
#include "support/item_reader.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using Slot = int32_t (HostCamera::*)();

// The 44 Reserved slots by position, to be called through HostCamera's table of
// operations.
struct ReservedSlot {
    // Slot number in the table, counted from 0. It appears only in the failure text and does not
    // choose the call.
    int position;
    // Points to a virtual member, so calling it on a HostCamera reference lands in the override of
    // the object behind that reference.
    Slot slot;
};
// Positions run from 1 to 46 without 19 and 23. The 48 slots less 0, 19, 23 and 47, which belong
// to the four operations, leave 44 rows.
const ReservedSlot kReservedSlots[] = {
    {1, &HostCamera::Reserved01}, {2, &HostCamera::Reserved02}, {3, &HostCamera::Reserved03},
    {4, &HostCamera::Reserved04}, {5, &HostCamera::Reserved05}, {6, &HostCamera::Reserved06},
    {7, &HostCamera::Reserved07}, {8, &HostCamera::Reserved08}, {9, &HostCamera::Reserved09},
    {10, &HostCamera::Reserved10}, {11, &HostCamera::Reserved11}, {12, &HostCamera::Reserved12},
    {13, &HostCamera::Reserved13}, {14, &HostCamera::Reserved14}, {15, &HostCamera::Reserved15},
    {16, &HostCamera::Reserved16}, {17, &HostCamera::Reserved17}, {18, &HostCamera::Reserved18},
    {20, &HostCamera::Reserved20}, {21, &HostCamera::Reserved21}, {22, &HostCamera::Reserved22},
    {24, &HostCamera::Reserved24}, {25, &HostCamera::Reserved25}, {26, &HostCamera::Reserved26},
    {27, &HostCamera::Reserved27}, {28, &HostCamera::Reserved28}, {29, &HostCamera::Reserved29},
    {30, &HostCamera::Reserved30}, {31, &HostCamera::Reserved31}, {32, &HostCamera::Reserved32},
    {33, &HostCamera::Reserved33}, {34, &HostCamera::Reserved34}, {35, &HostCamera::Reserved35},
    {36, &HostCamera::Reserved36}, {37, &HostCamera::Reserved37}, {38, &HostCamera::Reserved38},
    {39, &HostCamera::Reserved39}, {40, &HostCamera::Reserved40}, {41, &HostCamera::Reserved41},
    {42, &HostCamera::Reserved42}, {43, &HostCamera::Reserved43}, {44, &HostCamera::Reserved44},
    {45, &HostCamera::Reserved45}, {46, &HostCamera::Reserved46},
};

// A host that writes only the four operations, each answering a status of its own.
class FourSlotCamera final : public HostCameraBase {
public:
    // Each of the four overrides passes on its own slot number and ignores its arguments, so the
    // test can hand over null pointers and any codes.
    int32_t GetCameraDescriptor(uint32_t, void*) override { return reached(0); }
    int32_t QueryCamera(uint32_t, uint32_t, void*) override { return reached(19); }
    int32_t SendRequest(uint32_t, uint32_t, uint32_t, const void*, uint32_t, void*) override { return reached(23); }
    int32_t GetCapabilityCount(uint32_t, uint32_t*) override { return reached(47); }

    // Slots of the operations called, in call order and with repeats.
    std::vector<int32_t> slots;

private:
    // Leaves two marks of a call: the entry in slots and a status that belongs to this slot alone,
    // for example 0x3000 + 19 = 0x3013 for QueryCamera. A call that lands in the wrong slot shows
    // up in both.
    int32_t reached(int32_t slot) {
        slots.push_back(slot);
        return 0x3000 + slot;
    }
};

TEST(HostCameraBase, FourOperationsAreTheHostsReservedSlotsNotAvailable) {
    FourSlotCamera camera;
    // The calls go through the interface type, so they test the virtual table and not the members
    // of FourSlotCamera.
    HostCamera& host = camera;
    for (const ReservedSlot& r : kReservedSlots)
        EXPECT_EQ((host.*r.slot)(), StatusNotAvailable) << "slot " << r.position;
    // Ties the named constant to the status the inherited bodies have just returned.
    EXPECT_EQ(camdb::kReservedSlotStatus, StatusNotAvailable);
    // Must come before the four operations below: an entry here would mean that a Reserved pointer
    // reached one of them.
    EXPECT_TRUE(camera.slots.empty());

    uint32_t count = 0;
    EXPECT_EQ(host.GetCameraDescriptor(1, nullptr), 0x3000);
    EXPECT_EQ(host.QueryCamera(1, camdb::kRequestVersion, nullptr), 0x3000 + 19);
    EXPECT_EQ(host.SendRequest(1, camdb::kRequestEstimate, 0, nullptr, 0, nullptr), 0x3000 + 23);
    EXPECT_EQ(host.GetCapabilityCount(1, &count), 0x3000 + 47);
    // The exact list shows that each operation was reached once, in the order called.
    EXPECT_THAT(camera.slots, ElementsAre(0, 19, 23, 47));
}

// All 48 slots written out: the four forward to a scripted camera, the Reserved
// ones note their number.
class AllSlotsCamera final : public HostCamera {
public:
    // Public, so that the test can set the answers and read the trace of the four operations.
    FakeCamera script;
    // Slot numbers as two-digit text, for example "07". It stays empty as long as no Reserved slot
    // is called.
    std::vector<std::string> reservedCalls;

    // The four operations return the script's status unchanged and hand it the caller's own
    // pointers, so the library sees the same answers as from a plain FakeCamera.
    int32_t GetCameraDescriptor(uint32_t c, void* d) override { return script.GetCameraDescriptor(c, d); }
    int32_t QueryCamera(uint32_t c, uint32_t r, void* a) override { return script.QueryCamera(c, r, a); }
    int32_t SendRequest(uint32_t c, uint32_t code, uint32_t pb, const void* p, uint32_t rb, void* r) override {
        return script.SendRequest(c, code, pb, p, rb, r);
    }
    int32_t GetCapabilityCount(uint32_t c, uint32_t* n) override { return script.GetCapabilityCount(c, n); }

// Pastes the number into the method name and also turns it into text. The argument is never
// evaluated as a number, so 08 and 09 are allowed although they are not valid octal literals.
#define CAMDB_TEST_RESERVED(n) \
    int32_t Reserved##n() override { return reserved(#n); }
    CAMDB_TEST_RESERVED(01) CAMDB_TEST_RESERVED(02) CAMDB_TEST_RESERVED(03) CAMDB_TEST_RESERVED(04)
    CAMDB_TEST_RESERVED(05) CAMDB_TEST_RESERVED(06) CAMDB_TEST_RESERVED(07) CAMDB_TEST_RESERVED(08)
    CAMDB_TEST_RESERVED(09) CAMDB_TEST_RESERVED(10) CAMDB_TEST_RESERVED(11) CAMDB_TEST_RESERVED(12)
    CAMDB_TEST_RESERVED(13) CAMDB_TEST_RESERVED(14) CAMDB_TEST_RESERVED(15) CAMDB_TEST_RESERVED(16)
    CAMDB_TEST_RESERVED(17) CAMDB_TEST_RESERVED(18) CAMDB_TEST_RESERVED(20) CAMDB_TEST_RESERVED(21)
    CAMDB_TEST_RESERVED(22) CAMDB_TEST_RESERVED(24) CAMDB_TEST_RESERVED(25) CAMDB_TEST_RESERVED(26)
    CAMDB_TEST_RESERVED(27) CAMDB_TEST_RESERVED(28) CAMDB_TEST_RESERVED(29) CAMDB_TEST_RESERVED(30)
    CAMDB_TEST_RESERVED(31) CAMDB_TEST_RESERVED(32) CAMDB_TEST_RESERVED(33) CAMDB_TEST_RESERVED(34)
    CAMDB_TEST_RESERVED(35) CAMDB_TEST_RESERVED(36) CAMDB_TEST_RESERVED(37) CAMDB_TEST_RESERVED(38)
    CAMDB_TEST_RESERVED(39) CAMDB_TEST_RESERVED(40) CAMDB_TEST_RESERVED(41) CAMDB_TEST_RESERVED(42)
    CAMDB_TEST_RESERVED(43) CAMDB_TEST_RESERVED(44) CAMDB_TEST_RESERVED(45) CAMDB_TEST_RESERVED(46)
#undef CAMDB_TEST_RESERVED

private:
    // Recording the call matters more than the status: a caller that ignored 0x2001 would still be
    // found out through reservedCalls.
    int32_t reserved(const char* slot) {
        reservedCalls.push_back(slot);
        return 0x2001;
    }
};

// Every path that asks the camera: an unknown model new enough to be asked its
// capability count, every item read, the estimates asked until one fails.
TEST(HostCamera, AWholeSessionCallsOnlyTheFourOperations) {
    // A distinctive value, so that callsNotOn can tell calls that carry it from calls that do not.
    constexpr uint32_t kConnection = 0x0BADCAFE;
    AllSlotsCamera camera;
    FakeCamera& script = camera.script;
    script.setDescriptorName("Zeta Q7");
    // At this version the library calls GetCapabilityCount, which brings the fourth operation into
    // the session.
    script.version = camdb::kVersionWithCapabilityCount;
    script.capabilityCount = 46;
    script.deviceInfo.modelId = 0x70339997;
    script.deviceInfo.modelName = "Zeta Q7";
    script.deviceInfo.formats = {{"Large:Fine", 3000, 2000}, {"Small:Fine", 640, 480}};
    // Each estimate is format code, size code, quality code and byte count.
    script.estimates = {{1, 0, 5, 2000000}, {1, 2, 3, 90000}};

    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByConnection(&camera, kConnection, &record), StatusOk);
    // Items 18 and 19 send requests to the camera; the others are answered from the record.
    for (uint32_t item = 1; item <= 19; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(readItem(record, item).status, StatusOk);
    }
    // The second estimate fails: the fill passes the camera's status on.
    script.failEstimateAt = 2;
    uint32_t size = 0;
    // With a null buffer only the size is asked, so no estimate is requested and the coming
    // failure does not show yet.
    ASSERT_EQ(RKGetCamData(record, 19, &size, nullptr), StatusOk);
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(RKGetCamData(record, 19, &size, buffer.data()), script.estimateFailStatus);
    // Released before the checks below, so that a Reserved call made during the release would be
    // caught too.
    EXPECT_EQ(RKCamDataRelease(record), StatusOk);

    EXPECT_THAT(camera.reservedCalls, IsEmpty());
    const std::vector<std::string> reached = script.trace();
    // The range of four taken below would run past the end of a shorter trace, hence the fatal
    // check.
    ASSERT_GE(reached.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(reached.begin(), reached.begin() + 4),
                ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "GetCapabilityCount", "QueryCamera(9)"));
    // A superset is enough here, because the reads of items 18 and 19 repeat these requests.
    EXPECT_THAT(reached, IsSupersetOf({"SendRequest(27)", "SendRequest(28)", "SendRequest(29)"}));
    EXPECT_EQ(script.callsNotOn(kConnection), 0u);
}

}  // namespace
}  // namespace camdb_test
