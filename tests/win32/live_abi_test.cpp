// A live record across the module boundary: the scripted camera lives in this
// executable, camdb.dll calls its virtual members (thiscall) from its own module,
// and every export is reached through a raw address with the stack measured.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "support/fake_camera.h"
#include "support/stdcall_probe.h"
#include "win32/loaded_dll.h"

namespace {

using camdb::testing::callProbed;
using camdb::testing::LoadedDll;
using camdb::testing::ProbeResult;
using camdb::testing::word;
using camdb_test::FakeCamera;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Passed to the DLL as an opaque word. The tests then use callsNotOn to check that no camera call
// arrived with a different connection.
constexpr uint32_t kConnection = 0x00C0FFEE;
constexpr uint32_t kModelId = 0x7A7A0001;  // no catalogue model has it

class LiveRecordAcrossModules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dll.loaded());
        // A model the catalogue does not know: the record is built from the
        // device-information block.
        camera.setDescriptorName("Probe Cam 1");
        camera.version = 0x0600;
        camera.capabilityCount = 48;
        camera.deviceInfo.modelId = kModelId;
        camera.deviceInfo.modelName = "Probe Cam 1";
        camera.deviceInfo.formats = {{"Large:4000x3000", 4000, 3000}};
        // format, size, quality, bytes
        camera.estimates = {{1, 0, 5, 2500000}, {1, 2, 3, 700000}};

        ProbeResult made = call("RKCamDataResetByConnection",
                                {word(static_cast<HostCamera*>(&camera)), kConnection, word(&record)});
        CAMDB_ASSERT_FRAME_KEPT(made);
        ASSERT_EQ(made.status, StatusOk);
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override {
        if (record == nullptr) return;
        const std::size_t before = camera.calls.size();
        ProbeResult released = call("RKCamDataRelease", {word(record)});
        CAMDB_EXPECT_FRAME_KEPT(released);
        EXPECT_EQ(released.status, StatusOk);
        EXPECT_EQ(camera.calls.size(), before);  // releasing never touches the camera
    }

    ProbeResult call(const char* name, const std::vector<uintptr_t>& args) {
        const void* target = dll.byName(name);
        EXPECT_NE(target, nullptr) << name;
        if (target == nullptr) return {-1, -1};
        return callProbed(target, args);
    }
    ProbeResult getCamData(uint32_t item, uint32_t* bytes, void* buffer) {
        return call("RKGetCamData", {word(record), item, word(bytes), word(buffer)});
    }

    // Declared first and so destroyed last: the DLL stays loaded until the camera is gone.
    LoadedDll dll;
    FakeCamera camera;
    CamData* record = nullptr;
};

TEST_F(LiveRecordAcrossModules, BuildingTheRecordCallsTheHostObjectWithItsConnection) {
    EXPECT_THAT(camera.trace(),
                ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "GetCapabilityCount", "QueryCamera(9)"));
    EXPECT_EQ(camera.callsNotOn(kConnection), 0u);

    uint32_t bytes = 0;
    uint32_t modelId = 0;
    ProbeResult read = getCamData(1, &bytes, &modelId);
    CAMDB_EXPECT_FRAME_KEPT(read);
    EXPECT_EQ(read.status, StatusOk);
    EXPECT_EQ(modelId, kModelId);
}

TEST_F(LiveRecordAcrossModules, Item18AsksTheCameraAndKeepsTheStackBalanced) {
    camera.calls.clear();
    uint32_t bytes = 0;
    uint32_t entries = 0xFFFFFFFF;
    ProbeResult result = getCamData(18, &bytes, &entries);
    CAMDB_EXPECT_FRAME_KEPT(result);
    EXPECT_EQ(result.status, StatusOk);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(entries, 2u);
    EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(28)"));
    EXPECT_EQ(camera.callsNotOn(kConnection), 0u);
}

TEST_F(LiveRecordAcrossModules, Item19AsksTheCameraAndKeepsTheStackBalanced) {
    uint32_t bytes = 0;
    ProbeResult query = getCamData(19, &bytes, nullptr);
    CAMDB_EXPECT_FRAME_KEPT(query);
    EXPECT_EQ(query.status, StatusOk);
    ASSERT_EQ(bytes, 14u);

    camera.calls.clear();
    std::vector<uint8_t> buffer(bytes, 0xCC);
    ProbeResult read = getCamData(19, &bytes, buffer.data());
    CAMDB_EXPECT_FRAME_KEPT(read);
    EXPECT_EQ(read.status, StatusOk);
    // quality, format, size, then the estimate as little-endian u32
    const uint8_t expected[] = {5, 1, 0, 0xA0, 0x25, 0x26, 0x00,   // 2500000
                                3, 1, 2, 0x60, 0xAE, 0x0A, 0x00};  // 700000
    EXPECT_THAT(buffer, ElementsAreArray(expected));
    EXPECT_THAT(camera.trace(),
                ElementsAre("SendRequest(27)", "SendRequest(28)", "SendRequest(29)", "SendRequest(29)"));
    EXPECT_EQ(camera.callsNotOn(kConnection), 0u);
}

TEST_F(LiveRecordAcrossModules, AFailingHostStatusComesBackThroughTheExport) {
    camera.listLengthStatus = 0x2001;
    uint32_t bytes = 0;
    uint32_t entries = 0;
    ProbeResult result = getCamData(18, &bytes, &entries);
    CAMDB_EXPECT_FRAME_KEPT(result);
    EXPECT_EQ(result.status, 0x2001);
}

}  // namespace
