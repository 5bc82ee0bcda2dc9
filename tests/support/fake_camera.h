// A scripted host camera for tests, fuzzing and benchmarks.
//
// The script (public members) says what each operation answers; every call the
// library makes is recorded in `calls`, in order. The device-information block is
// built from fields, with raw byte patches on top for malformed cases. The fake
// lives in the test program, not in the library, so on Windows every call crosses
// the module boundary through the interface's table of operations. Its Reserved
// slots are HostCameraBase's; tests/api/host_camera_test.cpp shows, with a camera
// that writes all 48 slots out, that the library calls none of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/host_camera.h"

namespace camdb_test {

// One image-format entry of the device-information block.
struct FakeFormat {
    std::string text;  // written as it stands; 20 bytes or more fill the field with no terminator
    uint32_t width = 0;
    uint32_t height = 0;
};

// Bytes laid over the built block at an offset, cut at the block's end.
struct RawBytes {
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct FakeDeviceInfo {
    uint32_t modelId = 0;
    std::string modelName;  // as FakeFormat::text, into the 32-byte field
    std::vector<FakeFormat> formats;         // only the first 16 fit the block
    std::optional<uint32_t> formatCount;     // the count written; default formats.size()
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    std::map<uint32_t, uint32_t> capabilities;  // index -> entry word, written where the block holds it
    std::optional<uint16_t> capabilityEntries;  // the count written; default all the block holds
    std::vector<RawBytes> patches;              // applied last
    bool write = true;  // false: the block is left exactly as the library passed it
};

// One setting of the size-estimate list and the estimate the camera gives for it.
struct FakeEstimate {
    uint8_t format = 0;
    uint8_t size = 0;
    uint8_t quality = 0;
    uint32_t bytes = 0;
};

enum class FakeOp { GetCameraDescriptor, QueryCamera, SendRequest, GetCapabilityCount };

struct FakeCall {
    FakeOp op = FakeOp::GetCameraDescriptor;
    uint32_t connection = 0;
    uint32_t code = 0;           // QueryCamera request or SendRequest code
    std::vector<uint8_t> param;  // SendRequest parameter bytes
    uint32_t replyBytes = 0;     // SendRequest reply byte count
};

// Capability entry words.
constexpr uint32_t kPresent = 0x80000000u;
constexpr uint32_t bit(unsigned n) { return 1u << n; }

class FakeCamera final : public HostCameraBase {
public:
    FakeCamera();
    ~FakeCamera() = default;
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    // GetCameraDescriptor: `descriptor` is copied into the 68-byte block.
    std::vector<uint8_t> descriptor;
    bool writeDescriptor = true;
    int32_t descriptorStatus = 0;
    void setDescriptorName(std::string_view name);  // the name and a zero at offset 4, every other byte 0

    // QueryCamera request 7 and GetCapabilityCount.
    uint32_t version = 0;
    bool writeVersion = true;
    int32_t versionStatus = 0;
    uint32_t capabilityCount = 44;
    bool writeCapabilityCount = true;
    int32_t capabilityCountStatus = 0;

    // QueryCamera request 9. A failing status still writes the block when `write` is set.
    FakeDeviceInfo deviceInfo;
    int32_t deviceInfoStatus = 0;

    // SendRequest 27, 28 and 29.
    std::vector<FakeEstimate> estimates;
    std::optional<uint32_t> listLength;  // reply of 27; default 8 + 6 * estimates.size(), cut to 16 bits
    int32_t listLengthStatus = 0;
    int32_t listStatus = 0;
    uint32_t failEstimateAt = 0;     // the 1-based request 29 after each request 28 that fails; 0 = none
    int32_t estimateFailStatus = 0x2019;
    int32_t unknownSettingStatus = 0x201D;  // request 29 for a setting not in `estimates`
    uint8_t listHeaderFill = 0xEE;   // the list's header and unread entry bytes, which the library ignores
    uint8_t listPadFill = 0xA5;

    // What the library did.
    std::vector<FakeCall> calls;
    // One line per call: "GetCameraDescriptor", "QueryCamera(7)", "GetCapabilityCount",
    // "SendRequest(27)", ...
    std::vector<std::string> trace() const;
    // Calls made with any connection value other than `connection`.
    std::size_t callsNotOn(uint32_t connection) const;
    // The device-information block size the fake expects: 656 + 4 * N, N the count
    // it reported (44 when it was not asked or did not answer).
    uint32_t deviceInfoSize() const;

    int32_t GetCameraDescriptor(uint32_t connection, void* descriptorBlock) override;
    int32_t QueryCamera(uint32_t connection, uint32_t request, void* answer) override;
    int32_t SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param, uint32_t replyBytes,
                        void* reply) override;
    int32_t GetCapabilityCount(uint32_t connection, uint32_t* count) override;

private:
    void writeDeviceInfo(uint8_t* block, uint32_t size) const;
    void writeList(uint8_t* reply, uint32_t size) const;

    bool reportedCapabilityCount_ = false;
    uint32_t estimatesAsked_ = 0;
};

}  // namespace camdb_test
