// Fuzz target: a record from a scripted camera, every item of it, its release.
//
// The input scripts the camera and, optionally, one failing allocation. It is read
// in the order in which the library asks:
//   u32 connection handle; u8 options (bit 0: unaligned buffers); u8 allocation to
//     fail (0 = none, else the 1-based attempt);
//   GetCameraDescriptor: u8 status, 68 descriptor bytes;
//   QueryCamera request 7: u8 status, u32 answer (low 16 bits the version);
//   GetCapabilityCount: u8 status, u32 N;
//   QueryCamera request 9: u8 status, u16 length L, L bytes written at the start of the
//     device-information block (at most the block's size);
//   SendRequest 27: u8 status, then (first time only) u16 list length;
//   SendRequest 28: u8 status, then (first time only) the list bytes;
//   SendRequest 29: u8 status, u32 estimate.
// A status byte selects one of kStatuses by its low three bits.
//
// The camera behaves as a real one within the interface's contract: it fills
// exactly the blocks it is given, answers the size-estimate list with the same
// length and entries every time, and checks the library's side of each call
// (connection handle, request codes, parameters, block sizes, call order).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory_testing.h"
#include "camdb/camdb.h"
#include "camdb/host_camera.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::ExactBuffer;
using fuzz::kUntouched;
using fuzz::le16;
using fuzz::le32;
using fuzz::Script;

constexpr int32_t kStatuses[8] = {0, 0, 0, 0, 96, 99, 0x2019, -1};

constexpr uint32_t kDescriptorBytes = 68;
constexpr uint32_t kDescriptorName = 4;
constexpr uint32_t kEstimateListHeader = 8;
constexpr uint32_t kEstimateListEntry = 6;

struct Call {
    uint32_t operation;  // 0, 19, 23 or 47: the position in the interface
    uint32_t request;    // QueryCamera request or SendRequest code
    int32_t status;
};

class ScriptedCamera final : public HostCameraBase {
public:
    ScriptedCamera(Script& script, uint32_t connection) : script_(script), connection_(connection) {}

    int32_t GetCameraDescriptor(uint32_t connection, void* descriptor) override {
        FUZZ_CHECK(connection == connection_);
        FUZZ_CHECK(descriptor != nullptr);
        FUZZ_CHECK(calls.empty());
        const int32_t status = nextStatus();
        script_.bytes(descriptor, kDescriptorBytes);
        std::memcpy(descriptor_, descriptor, kDescriptorBytes);
        calls.push_back({0, 0, status});
        return status;
    }

    int32_t QueryCamera(uint32_t connection, uint32_t request, void* answer) override {
        FUZZ_CHECK(connection == connection_);
        FUZZ_CHECK(answer != nullptr);
        FUZZ_CHECK(!reading);
        const int32_t status = nextStatus();
        auto* out = static_cast<uint8_t*>(answer);
        if (request == camdb::kRequestVersion) {
            FUZZ_CHECK(calls.size() == 1);
            FUZZ_CHECK(le32(out) == 0);  // preset to 0 by the library
            version_ = script_.u32();
            std::memcpy(out, &version_, 4);
            askedVersion = true;
        } else {
            FUZZ_CHECK(request == camdb::kRequestDeviceInfo);
            FUZZ_CHECK(askedVersion && !askedDeviceInfo);
            const bool countDue = uint16_t(version_) >= camdb::kVersionWithCapabilityCount;
            FUZZ_CHECK(askedCapabilityCount == countDue);
            const std::size_t size = camdb::device_info::kFixedSize + 4 * std::size_t(capabilityCount_);
            for (std::size_t i = 0; i < size; ++i) FUZZ_CHECK(out[i] == 0);  // zeroed, and all of it there
            const std::size_t length = script_.u16();
            script_.bytes(out, length < size ? length : size);
            askedDeviceInfo = true;
        }
        calls.push_back({19, request, status});
        return status;
    }

    int32_t GetCapabilityCount(uint32_t connection, uint32_t* count) override {
        FUZZ_CHECK(connection == connection_);
        FUZZ_CHECK(count != nullptr);
        FUZZ_CHECK(askedVersion && !askedCapabilityCount && !askedDeviceInfo);
        FUZZ_CHECK(uint16_t(version_) >= camdb::kVersionWithCapabilityCount);
        const int32_t status = nextStatus();
        capabilityCount_ = script_.u32();
        std::memcpy(count, &capabilityCount_, 4);
        askedCapabilityCount = true;
        calls.push_back({47, 0, status});
        return status;
    }

    int32_t SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                        uint32_t replyBytes, void* reply) override {
        FUZZ_CHECK(connection == connection_);
        FUZZ_CHECK(reading);
        FUZZ_CHECK(param != nullptr && reply != nullptr);
        const auto* in = static_cast<const uint8_t*>(param);
        auto* out = static_cast<uint8_t*>(reply);
        const int32_t status = nextStatus();
        if (code == camdb::kRequestEstimateListLength || code == camdb::kRequestEstimateList) {
            FUZZ_CHECK(paramBytes == 4 && le32(in) == camdb::kEstimateListParam);
        }
        if (code == camdb::kRequestEstimateListLength) {
            FUZZ_CHECK(replyBytes == 2);
            if (!haveListLength_) {
                listLength = script_.u16();
                haveListLength_ = true;
            }
            std::memcpy(out, &listLength, 2);
            walked = 0;
        } else if (code == camdb::kRequestEstimateList) {
            FUZZ_CHECK(haveListLength_);
            FUZZ_CHECK(replyBytes == kEstimateListHeader + kEstimateListEntry * entries());
            if (list.empty()) {
                list.resize(replyBytes);
                script_.bytes(list.data(), replyBytes);
            }
            FUZZ_CHECK(list.size() == replyBytes);
            std::memcpy(out, list.data(), replyBytes);
            walked = 0;
        } else {
            FUZZ_CHECK(code == camdb::kRequestEstimate);
            FUZZ_CHECK(paramBytes == 3 && replyBytes == 4);
            FUZZ_CHECK(walked < entries());
            const uint8_t* entry = list.data() + kEstimateListHeader + kEstimateListEntry * walked;
            FUZZ_CHECK(in[0] == entry[1] && in[1] == entry[0] && in[2] == entry[2]);  // size, format, quality
            const uint32_t estimate = script_.u32();
            std::memcpy(out, &estimate, 4);
            if (estimates.size() <= walked) estimates.resize(walked + 1);
            estimates[walked] = estimate;
            ++walked;
        }
        calls.push_back({23, code, status});
        return status;
    }

    // Entries in the camera's size-estimate list, as its length reply gives them.
    uint32_t capabilityCount() const { return capabilityCount_; }
    uint32_t entries() const {
        return listLength < kEstimateListHeader ? 0 : (listLength - kEstimateListHeader) / kEstimateListEntry;
    }
    // The model name of the descriptor, when it is terminated inside the block.
    bool descriptorName(std::string& name) const {
        const char* text = reinterpret_cast<const char*>(descriptor_ + kDescriptorName);
        const void* end = std::memchr(text, 0, kDescriptorBytes - kDescriptorName);
        if (end == nullptr) return false;
        name.assign(text);
        return true;
    }

    std::vector<Call> calls;
    bool reading = false;  // the record exists: only the size-estimate requests may come
    bool askedVersion = false, askedCapabilityCount = false, askedDeviceInfo = false;
    uint16_t listLength = 0;
    std::vector<uint8_t> list;
    std::vector<uint32_t> estimates;
    uint32_t walked = 0;

private:
    int32_t nextStatus() { return kStatuses[script_.u8() & 7]; }

    Script& script_;
    uint32_t connection_;
    uint8_t descriptor_[kDescriptorBytes] = {};
    uint32_t version_ = 0;
    uint32_t capabilityCount_ = camdb::kDefaultCapabilityCount;
    bool haveListLength_ = false;
};

// Whether the armed allocation failure happened between two readings of the counter.
struct FaultWatch {
    uint64_t before = camdb::testing::allocationFaults.calls;
    bool hit() const {
        const auto& faults = camdb::testing::allocationFaults;
        return faults.failAt != 0 && before < faults.failAt && faults.calls >= faults.failAt;
    }
};

const Call* findCall(const std::vector<Call>& calls, uint32_t code) {
    for (const Call& call : calls)
        if (call.request == code) return &call;
    return nullptr;
}

// An item of fixed content: the size query, then two calls with a buffer of
// exactly that size, which must fill every byte the same way.
void checkStoredItem(CamData* record, uint32_t item, bool unaligned, std::vector<uint8_t>& answer) {
    uint32_t size = kUntouched;
    FUZZ_CHECK(RKGetCamData(record, item, &size, nullptr) == StatusOk);
    FUZZ_CHECK(size != kUntouched && size < 0x100000);
    answer = fuzz::fillsExactly(size, unaligned, [&](uint8_t* buffer) {
        uint32_t count = kUntouched;
        const int32_t status = RKGetCamData(record, item, &count, buffer);
        FUZZ_CHECK(count == size);
        return status;
    });
}

void checkLiveCount(CamData* record, ScriptedCamera& camera, bool unaligned) {
    uint32_t size = kUntouched;
    camera.calls.clear();
    FUZZ_CHECK(RKGetCamData(record, 18, &size, nullptr) == StatusOk);
    FUZZ_CHECK(size == 4);
    FUZZ_CHECK(camera.calls.empty());

    ExactBuffer buffer(4, unaligned);
    buffer.fill(0xAA);
    uint32_t count = kUntouched;
    const FaultWatch watch;
    const int32_t status = RKGetCamData(record, 18, &count, buffer.data());
    if (watch.hit()) {
        FUZZ_CHECK(count == 4 || count == kUntouched);
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    FUZZ_CHECK(count == 4);
    const Call* length = findCall(camera.calls, camdb::kRequestEstimateListLength);
    FUZZ_CHECK(length != nullptr);
    FUZZ_CHECK(findCall(camera.calls, camdb::kRequestEstimate) == nullptr);
    if (length->status != 0) {
        FUZZ_CHECK(status == length->status);
        FUZZ_CHECK(camera.calls.size() == 1);
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    const Call* list = findCall(camera.calls, camdb::kRequestEstimateList);
    if (camera.listLength >= kEstimateListHeader) {
        FUZZ_CHECK(list != nullptr);
        FUZZ_CHECK(status == list->status);
        FUZZ_CHECK(le32(buffer.data()) == camera.entries());
    } else if (status == StatusOk) {
        FUZZ_CHECK(le32(buffer.data()) == 0);  // a list shorter than its header holds nothing
    }
}

void checkLiveEstimates(CamData* record, ScriptedCamera& camera, bool unaligned) {
    uint32_t size = kUntouched;
    camera.calls.clear();
    FaultWatch watch;
    int32_t status = RKGetCamData(record, 19, &size, nullptr);
    const Call* length = findCall(camera.calls, camdb::kRequestEstimateListLength);
    if (!watch.hit()) FUZZ_CHECK(length != nullptr && camera.calls.size() == 1);
    if (watch.hit()) {
        FUZZ_CHECK(size == kUntouched);
    } else if (length->status != 0) {
        FUZZ_CHECK(status == length->status);
        FUZZ_CHECK(size == kUntouched);
    } else if (status == StatusOk) {
        FUZZ_CHECK(size == 7 * camera.entries());
    } else {
        FUZZ_CHECK(camera.listLength < kEstimateListHeader);  // refused as too short for its header
        FUZZ_CHECK(size == kUntouched);
    }

    const std::size_t expectedSize = 7 * std::size_t(camera.entries());
    ExactBuffer buffer(expectedSize, unaligned);
    buffer.fill(0xAA);
    uint32_t count = kUntouched;
    camera.calls.clear();
    watch = FaultWatch{};
    status = RKGetCamData(record, 19, &count, buffer.data());
    if (watch.hit()) {
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    length = findCall(camera.calls, camdb::kRequestEstimateListLength);
    FUZZ_CHECK(length != nullptr);
    if (length->status != 0) {
        FUZZ_CHECK(status == length->status && camera.calls.size() == 1);
        FUZZ_CHECK(count == kUntouched && buffer.all(0xAA));
        return;
    }
    if (status != StatusOk && camera.calls.size() == 1) {
        FUZZ_CHECK(camera.listLength < kEstimateListHeader);
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    FUZZ_CHECK(count == expectedSize);
    const Call* list = findCall(camera.calls, camdb::kRequestEstimateList);
    if (camera.entries() == 0 && list == nullptr) {
        FUZZ_CHECK(status == StatusOk);
        return;
    }
    FUZZ_CHECK(list != nullptr);
    if (list->status != 0) {
        FUZZ_CHECK(status == list->status && camera.calls.size() == 2);
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    // The walk: one request 29 per entry until the first that fails.
    uint32_t asked = 0;
    int32_t failed = 0;
    for (std::size_t i = 2; i < camera.calls.size(); ++i) {
        FUZZ_CHECK(camera.calls[i].request == camdb::kRequestEstimate);
        FUZZ_CHECK(failed == 0);
        failed = camera.calls[i].status;
        ++asked;
    }
    FUZZ_CHECK(status == failed);
    if (failed != 0) {
        FUZZ_CHECK(buffer.all(0xAA));
        return;
    }
    FUZZ_CHECK(asked == camera.entries());
    for (uint32_t k = 0; k < asked; ++k) {
        const uint8_t* entry = camera.list.data() + kEstimateListHeader + kEstimateListEntry * k;
        const uint8_t* out = buffer.data() + 7 * k;
        FUZZ_CHECK(out[0] == entry[2] && out[1] == entry[0] && out[2] == entry[1]);  // quality, format, size
        FUZZ_CHECK(le32(out + 3) == camera.estimates[k]);
    }
}

// What a record built from the camera's device information must show whatever
// the block held.
void checkLiveFields(CamData* record, bool unaligned) {
    std::vector<uint8_t> answer;
    checkStoredItem(record, 4, unaligned, answer);
    FUZZ_CHECK(answer.size() == 2 && le16(answer.data()) == 2);
    checkStoredItem(record, 9, unaligned, answer);
    FUZZ_CHECK(answer.size() == 2 && le16(answer.data()) == 1);
    checkStoredItem(record, 13, unaligned, answer);
    FUZZ_CHECK(answer.size() == 4 && le32(answer.data()) == 0x11111);
    checkStoredItem(record, 3, unaligned, answer);
    FUZZ_CHECK(answer.size() == 1 && answer[0] == 0);

    checkStoredItem(record, 7, unaligned, answer);
    const uint32_t sizes = le32(answer.data());
    FUZZ_CHECK(sizes <= 4);
    checkStoredItem(record, 8, unaligned, answer);
    FUZZ_CHECK(answer.size() == 72 * std::size_t(sizes));
    for (uint32_t i = 0; i < sizes; ++i) {
        const char* label = reinterpret_cast<const char*>(answer.data() + 72 * i);
        const void* end = std::memchr(label, 0, 64);
        FUZZ_CHECK(end != nullptr);
        const std::string text(label);
        FUZZ_CHECK(!text.empty() && text.find(' ') == std::string::npos);
        for (std::size_t rest = text.size(); rest < 64; ++rest) FUZZ_CHECK(label[rest] == 0);
        for (uint32_t j = 0; j < i; ++j) FUZZ_CHECK(text != reinterpret_cast<const char*>(answer.data() + 72 * j));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Script script(data, size);
    const uint32_t connection = script.u32();
    const bool unaligned = (script.u8() & 1) != 0;
    const uint8_t failAt = script.u8();

    auto& faults = camdb::testing::allocationFaults;
    faults = {};
    faults.failAt = failAt;

    ScriptedCamera camera(script, connection);
    auto* const untouched = reinterpret_cast<CamData*>(uintptr_t(0x5EED));
    CamData* record = untouched;
    const FaultWatch connecting;
    const int32_t status = RKCamDataResetByConnection(&camera, connection, &record);
    camera.reading = true;

    FUZZ_CHECK(!camera.calls.empty() && camera.calls[0].operation == 0);
    const int32_t descriptorStatus = camera.calls[0].status;
    if (descriptorStatus != 0) {
        FUZZ_CHECK(status == descriptorStatus);
        FUZZ_CHECK(camera.calls.size() == 1);
    } else if (status != StatusOk) {
        // Only running out of memory, or a failing device-information request
        // passed on, may refuse a camera that answered its descriptor.
        // A count beyond what the block's 16-bit entry count can use may be
        // refused without asking for the block.
        const Call* deviceInfo = findCall(camera.calls, camdb::kRequestDeviceInfo);
        FUZZ_CHECK(connecting.hit() || (deviceInfo != nullptr && deviceInfo->status == status) ||
                   (deviceInfo == nullptr && camera.capabilityCount() > 0xFFFF));
    }
    if (status != StatusOk) {
        FUZZ_CHECK(record == untouched);
        FUZZ_CHECK(faults.live == 0);
        return 0;
    }
    FUZZ_CHECK(record != untouched && record != nullptr);
    const bool live = camera.askedVersion;
    if (live) FUZZ_CHECK(camera.askedDeviceInfo);

    // A camera whose name the catalogue knows gets the catalogue copy and is asked
    // nothing more (unless the copy ran out of memory).
    std::string name;
    if (failAt == 0 && camera.descriptorName(name)) {
        CamData* copy = nullptr;
        const bool known = RKCamDataResetByModelName(name.c_str(), &copy) == StatusOk;
        if (known) RKCamDataRelease(copy);
        FUZZ_CHECK(known == !live);
    }

    std::vector<uint8_t> answer;
    for (uint32_t item = 1; item <= 19; ++item) {
        if (live && (item == 18 || item == 19)) continue;
        camera.calls.clear();
        checkStoredItem(record, item, unaligned, answer);
        FUZZ_CHECK(camera.calls.empty());
    }
    if (live) {
        checkLiveFields(record, unaligned);
        checkLiveCount(record, camera, unaligned);
        checkLiveEstimates(record, camera, unaligned);
    }
    for (const uint32_t item : {0u, 20u, 0xFFFFFFFFu}) {
        uint32_t count = kUntouched;
        uint8_t probe[8] = {};
        FUZZ_CHECK(RKGetCamData(record, item, &count, probe) == StatusNotAvailable);
        FUZZ_CHECK(count == kUntouched);
        for (const uint8_t byte : probe) FUZZ_CHECK(byte == 0);
    }

    FUZZ_CHECK(RKCamDataRelease(record) == StatusOk);
    FUZZ_CHECK(faults.live == 0);
    faults = {};
    return 0;
}
