// Running out of memory anywhere: for every exported call that a host can make,
// each allocation the call makes fails in turn. (The catalogue copies are swept
// model by model in record_alloc_test, the live build and items 18 and 19 of a
// live record in live_alloc_test; this covers every other path.) Every failure must give the status
// the library reports for it, leave every output as it was and leak nothing; a
// call that allocates nothing is checked to hold no memory after it returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/memory_testing.h"
#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "support/fake_camera.h"
#include "support/expected_catalogue.h"
#include "tests/support/known_names.h"

namespace {

using camdb::testing::allocationFaults;
using camdb_test::FakeCamera;
using camdb_test::kPresent;

constexpr uint32_t kCountSentinel = 0x5A5A5A5Au;
constexpr uint8_t kFill = 0xCD;
CamData* const kHeld = reinterpret_cast<CamData*>(uintptr_t{0x5EC0});

// The output arguments of one call, prefilled so that any write shows.
struct Outputs {
    explicit Outputs(std::size_t bufferBytes) : buffer(bufferBytes, kFill) {}
    uint32_t count = kCountSentinel;
    CamData* record = kHeld;
    std::vector<uint8_t> buffer;
    // The buffer and the record variable as they were; the byte count as it was,
    // or already holding the answer's size (items 18 and 19 store it before they
    // ask the camera).
    bool untouched(uint32_t answerSize) const {
        for (const uint8_t byte : buffer)
            if (byte != kFill) return false;
        return (count == kCountSentinel || count == answerSize) && record == kHeld;
    }
};

struct SweptCall {
    std::string label;
    std::size_t bufferBytes;                 // the caller's buffer; a size query passes none
    std::function<int32_t(Outputs&)> run;
    bool mayFallBackToLiveRecord = false;    // a catalogue camera whose copy fails is built live
    int32_t cleanStatus = StatusOk;          // what the call gives when memory does not run out
};

// Runs the call once to count its allocations, then once per allocation with
// that one failing.
void sweep(const SweptCall& call) {
    SCOPED_TRACE(call.label);
    const int64_t liveBefore = allocationFaults.live;
    allocationFaults.calls = 0;
    allocationFaults.failAt = 0;
    Outputs clean(call.bufferBytes);
    const int32_t cleanStatus = call.run(clean);
    const uint64_t allocations = allocationFaults.calls;
    if (clean.record != kHeld) RKCamDataRelease(clean.record);
    EXPECT_EQ(allocationFaults.live, liveBefore) << "memory held after the call";
    ASSERT_EQ(cleanStatus, call.cleanStatus);

    for (uint64_t k = 1; k <= allocations; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << allocations << " fails");
        Outputs out(call.bufferBytes);
        allocationFaults.calls = 0;
        allocationFaults.failAt = k;
        const int32_t status = call.run(out);
        allocationFaults.failAt = 0;
        if (status == StatusOk && call.mayFallBackToLiveRecord && out.record != kHeld) {
            RKCamDataRelease(out.record);
        } else {
            EXPECT_EQ(status, StatusNotAvailable);
            EXPECT_TRUE(out.untouched(clean.count)) << "a refused call wrote an output";
        }
        EXPECT_EQ(allocationFaults.live, liveBefore) << "leaked";
    }
}

// A camera the catalogue does not know, with sizes, capabilities and estimates.
void scriptLiveCamera(FakeCamera& camera, uint32_t version) {
    camera.setDescriptorName("Sweep Cam");
    camera.version = version;
    camera.capabilityCount = 60;
    camera.deviceInfo.modelId = 0x70335555;
    camera.deviceInfo.modelName = "Sweep Cam Live";
    camera.deviceInfo.formats = {{"Large:1", 2048, 1536}, {"Middle:1", 1600, 1200}, {"Small:2", 640, 480},
                                 {"Medium 1:x", 1280, 960}, {"Medium2:x", 1024, 768}};
    camera.deviceInfo.capabilities = {{1, kPresent | camdb_test::bit(30)}, {41, kPresent | camdb_test::bit(29)}};
    camera.estimates = {{1, 0, 5, 1500000}, {1, 1, 3, 700000}, {2, 0, 0, 6000000}};
}

uint32_t itemSize(CamData* record, uint32_t item) {
    uint32_t size = 0;
    EXPECT_EQ(RKGetCamData(record, item, &size, nullptr), StatusOk) << "item " << item;
    return size;
}

// Items first to last, as a size query and with a buffer of exactly the reported size.
std::vector<SweptCall> items(const std::string& label, CamData* record, uint32_t last) {
    std::vector<SweptCall> calls;
    for (uint32_t item = 1; item <= last; ++item) {
        const std::string name = label + " item " + std::to_string(item);
        calls.push_back({name + " size query", 0,
                         [=](Outputs& o) { return RKGetCamData(record, item, &o.count, nullptr); }});
        calls.push_back({name, itemSize(record, item),
                         [=](Outputs& o) { return RKGetCamData(record, item, &o.count, o.buffer.data()); }});
    }
    return calls;
}

TEST(FaultSweep, ResetByConnection) {
    struct Case {
        const char* label;
        const char* descriptorName;  // null: the unknown live camera
        uint32_t version;
        int32_t deviceInfoStatus;
    };
    const Case cases[] = {
        {"live camera whose device information fails", nullptr, 0x0600, 0x2019},
        {"catalogue camera", "Fennic H2", 0, 0},
        {"catalogue camera by alias", "W8", 0, 0},
    };
    for (const Case& c : cases) {
        FakeCamera camera;
        scriptLiveCamera(camera, c.version);
        camera.deviceInfoStatus = c.deviceInfoStatus;
        if (c.descriptorName != nullptr) camera.setDescriptorName(c.descriptorName);
        // The camera's own failure is passed on; running out of memory before it is 96.
        sweep({c.label, 0, [&](Outputs& o) { return RKCamDataResetByConnection(&camera, 0x77, &o.record); },
               c.descriptorName != nullptr, c.deviceInfoStatus});
    }
}

TEST(FaultSweep, ItemsOfALiveRecord) {
    FakeCamera camera;
    scriptLiveCamera(camera, 0x0600);
    CamData* record = nullptr;
    ASSERT_EQ(RKCamDataResetByConnection(&camera, 0x77, &record), StatusOk);
    for (const SweptCall& call : items("live", record, 17)) sweep(call);
    EXPECT_EQ(RKCamDataRelease(record), StatusOk);
}

TEST(FaultSweep, ItemsOfACatalogueRecord) {
    for (const char* name : {"Fennic H2", "W8"}) {
        CamData* record = nullptr;
        ASSERT_EQ(RKCamDataResetByModelName(name, &record), StatusOk);
        for (const SweptCall& call : items(name, record, 19)) sweep(call);
        EXPECT_EQ(RKCamDataRelease(record), StatusOk);
    }
}

TEST(FaultSweep, ListsAndProperties) {
    std::vector<SweptCall> calls;
    calls.push_back({"RKEnumCamModelID", 4, [](Outputs& o) {
                         return RKEnumCamModelID(0, reinterpret_cast<uint32_t*>(o.buffer.data()));
                     }});
    calls.push_back({"CDEnumCamModelName size query", 0, [](Outputs& o) { return CDEnumCamModelName(&o.count, nullptr); }});
    constexpr auto kNames = uint32_t(std::size(expected::kModelNames));
    // Room for the fixture's names: where the library holds others, the label says which.
    calls.push_back({"CDEnumCamModelName" + camdb_test::fixtureDifference(), 4 + 260 * kNames, [](Outputs& o) {
                         uint32_t capacity = kNames;
                         const int32_t status = CDEnumCamModelName(&capacity, o.buffer.data());
                         if (capacity != kNames) o.count = capacity;
                         return status;
                     }});
    static const int32_t kModes[] = {4, 0x7FFF};
    for (const char* name : {"Fennic K1", "Fennic W8", "Astra-9X", "Fennic K7"})
        for (const uint32_t code : camdb::propertyCodes)
            for (const int32_t* mode : {static_cast<const int32_t*>(nullptr), &kModes[0], &kModes[1]})
                for (const bool describe : {true, false}) {
                    auto call = [=](uint32_t* count, void* buffer) {
                        return describe ? CDGetDevicePropDesc(name, code, count, buffer, mode)
                                        : CDGetDevicePropValue(name, code, count, buffer, mode);
                    };
                    uint32_t size = 0;
                    if (call(&size, nullptr) != StatusOk) continue;
                    const std::string label = std::string(describe ? "desc " : "value ") + name + " " +
                                              std::to_string(code) + (mode ? " mode " + std::to_string(*mode) : "");
                    calls.push_back({label + " size query", 0, [=](Outputs& o) { return call(&o.count, nullptr); }});
                    std::vector<uint8_t> probe(size);
                    uint32_t count = 0;
                    if (call(&count, probe.data()) != StatusOk) continue;
                    calls.push_back({label, size, [=](Outputs& o) { return call(&o.count, o.buffer.data()); }});
                }
    for (const SweptCall& call : calls) sweep(call);
}

}  // namespace
