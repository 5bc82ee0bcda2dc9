/*
 * Plays a camera from scripted fields: each operation first appends itself to the call record,
 * then writes its answer and returns the scripted status, the two being set separately.
 * Device-information and list blocks are written through Patch, which cuts at the block's end. Two
 * pieces of state outlast a call. A descriptor call clears the reported-count flag and a written
 * capability count sets it, which decides how large a device-information block is written next; a
 * list request restarts the estimate counter that picks the estimate to fail.
 */
#include "fake_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace camdb_test {

namespace {

// Unread parts of the device-information block, filled so that a library reading
// them, or passing a block too small for them, shows.
constexpr uint8_t kUnreadFill = 0xA5;
constexpr uint32_t kUnreadHead = 2;          // bytes 0..1
constexpr uint32_t kUnreadMiddle = 570;      // bytes 570..651
constexpr uint32_t kFormatUnread = 28;       // bytes 28..31 of a format entry
// Bounds the copy kept in each FakeCall, however large a parameter byte count is passed.
constexpr uint32_t kMaxRecordedParam = 1024;

// Writes into a block of `size` bytes, dropping whatever would pass its end.
class Patch {
public:
    Patch(uint8_t* block, uint32_t size) : block_(block), size_(size) {}
    void bytes(uint64_t offset, const void* data, uint64_t n) const {
        // Must precede the subtraction: size_ - offset is unsigned and would wrap for an offset
        // past the end. With size 10, offset 8 and n 4, two bytes are written.
        if (offset >= size_) return;
        const uint64_t fit = std::min<uint64_t>(n, size_ - offset);
        std::memcpy(block_ + offset, data, fit);
    }
    void fill(uint64_t offset, uint8_t value, uint64_t n) const {
        if (offset >= size_) return;
        std::memset(block_ + offset, value, std::min<uint64_t>(n, size_ - offset));
    }
    // Shifts fix the byte order as little-endian on every host, and a value straddling the end
    // keeps its low bytes.
    void u16(uint64_t offset, uint16_t v) const {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(offset, b, 2);
    }
    void u32(uint64_t offset, uint32_t v) const {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(offset, b, 4);
    }
    // The text as it stands, the rest of the field zero.
    void field(uint64_t offset, uint32_t fieldSize, const std::string& text) const {
        fill(offset, 0, fieldSize);
        bytes(offset, text.data(), std::min<uint64_t>(text.size(), fieldSize));
    }

private:
    uint8_t* block_;
    uint32_t size_;
};

const char* opName(FakeOp op) {
    switch (op) {
        case FakeOp::GetCameraDescriptor: return "GetCameraDescriptor";
        case FakeOp::QueryCamera: return "QueryCamera";
        case FakeOp::SendRequest: return "SendRequest";
        case FakeOp::GetCapabilityCount: return "GetCapabilityCount";
    }
    return "?";
}

FakeCall callOf(FakeOp op, uint32_t connection, uint32_t code = 0) {
    FakeCall call;
    call.op = op;
    call.connection = connection;
    call.code = code;
    return call;
}

}  // namespace

FakeCamera::FakeCamera() : descriptor(camdb::descriptor::kSize, 0) {}

void FakeCamera::setDescriptorName(std::string_view name) {
    // Clears the whole block first, so bytes a test changed earlier are lost; make such changes
    // after this call. A name longer than the field is cut.
    descriptor.assign(camdb::descriptor::kSize, 0);
    const std::size_t n = std::min<std::size_t>(name.size(), camdb::descriptor::kModelNameSize);
    std::memcpy(descriptor.data() + camdb::descriptor::kModelName, name.data(), n);
}

std::vector<std::string> FakeCamera::trace() const {
    std::vector<std::string> lines;
    for (const FakeCall& call : calls) {
        std::string line = opName(call.op);
        if (call.op == FakeOp::QueryCamera || call.op == FakeOp::SendRequest) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely on "(" + std::string.
            line.push_back('(');
            line.append(std::to_string(call.code));
            line.push_back(')');
        }
        lines.push_back(line);
    }
    return lines;
}

std::size_t FakeCamera::callsNotOn(uint32_t connection) const {
    return std::count_if(calls.begin(), calls.end(), [&](const FakeCall& c) { return c.connection != connection; });
}

uint32_t FakeCamera::deviceInfoSize() const {
    // 64-bit arithmetic keeps 4 * n from wrapping. A count of 44 gives 656 + 176 = 832, while
    // 0x40000000 passes 32 bits and is held at UINT32_MAX.
    const uint64_t n = reportedCapabilityCount_ ? capabilityCount : camdb::kDefaultCapabilityCount;
    return uint32_t(std::min<uint64_t>(camdb::device_info::kFixedSize + 4 * n, UINT32_MAX));
}

int32_t FakeCamera::GetCameraDescriptor(uint32_t connection, void* descriptorBlock) {
    calls.push_back(callOf(FakeOp::GetCameraDescriptor, connection));
    // A count reported before this call no longer applies; the size falls back to the default
    // count until GetCapabilityCount writes one again.
    reportedCapabilityCount_ = false;
    // The smaller size bounds the copy both ways: a shortened descriptor leaves the block's tail
    // untouched, a lengthened one is cut.
    if (writeDescriptor)
        std::memcpy(descriptorBlock, descriptor.data(), std::min<std::size_t>(descriptor.size(), camdb::descriptor::kSize));
    return descriptorStatus;
}

int32_t FakeCamera::QueryCamera(uint32_t connection, uint32_t request, void* answer) {
    calls.push_back(callOf(FakeOp::QueryCamera, connection, request));
    if (request == camdb::kRequestVersion) {
        if (writeVersion) Patch(static_cast<uint8_t*>(answer), 4).u32(0, version);
        return versionStatus;
    }
    if (request == camdb::kRequestDeviceInfo) {
        // The request carries no block size, so the caller's block must hold deviceInfoSize()
        // bytes, worked out from the count last reported.
        if (deviceInfo.write) writeDeviceInfo(static_cast<uint8_t*>(answer), deviceInfoSize());
        return deviceInfoStatus;
    }
    ADD_FAILURE() << "QueryCamera with request " << request;
    return 0x2001;
}

int32_t FakeCamera::GetCapabilityCount(uint32_t connection, uint32_t* count) {
    calls.push_back(callOf(FakeOp::GetCapabilityCount, connection));
    if (writeCapabilityCount) {
        *count = capabilityCount;
        // Follows the write and not the status: a count written along with a failing status still
        // sets the expected block size.
        reportedCapabilityCount_ = true;
    }
    return capabilityCountStatus;
}

int32_t FakeCamera::SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                                uint32_t replyBytes, void* reply) {
    FakeCall call = callOf(FakeOp::SendRequest, connection, code);
    if (param != nullptr) {
        const auto* p = static_cast<const uint8_t*>(param);
        // Copied, since the caller's buffer need not outlive the call. A null parameter leaves the
        // vector empty.
        call.param.assign(p, p + std::min(paramBytes, kMaxRecordedParam));
    }
    call.replyBytes = replyBytes;
    // Recorded before the code is looked at, so refused and unknown requests appear in the trace
    // too.
    calls.push_back(call);

    const Patch out(static_cast<uint8_t*>(reply), replyBytes);
    switch (code) {
        case camdb::kRequestEstimateListLength: {
            const uint32_t length = listLength.value_or(camdb::estimate_list::kHeaderSize +
                                                        camdb::estimate_list::kEntrySize * uint32_t(estimates.size()));
            // Three estimates give 8 + 6 * 3 = 26. The reply has 16 bits, so a scripted 0x10008
            // goes out as 8.
            out.u16(0, uint16_t(length));
            return listLengthStatus;
        }
        case camdb::kRequestEstimateList:
            estimatesAsked_ = 0;
            writeList(static_cast<uint8_t*>(reply), replyBytes);
            return listStatus;
        case camdb::kRequestEstimate: {
            // Counted before the checks below, so malformed and unknown settings use up a number
            // too. With failEstimateAt 2, the first request after a list is answered normally, the
            // second fails and the third is normal again.
            ++estimatesAsked_;
            if (failEstimateAt != 0 && estimatesAsked_ == failEstimateAt) return estimateFailStatus;
            // Keeps the indexing below inside the recorded parameter.
            if (call.param.size() < camdb::estimate_request::kBytes) return unknownSettingStatus;
            // The first match wins, so a later duplicate setting is never answered. Without a
            // match the reply stays unwritten.
            for (const FakeEstimate& e : estimates) {
                if (e.size == call.param[camdb::estimate_request::kSize] &&
                    e.format == call.param[camdb::estimate_request::kFormat] &&
                    e.quality == call.param[camdb::estimate_request::kQuality]) {
                    out.u32(0, e.bytes);
                    return 0;
                }
            }
            return unknownSettingStatus;
        }
        default:
            ADD_FAILURE() << "SendRequest with code " << code;
            return 0x2001;
    }
}

void FakeCamera::writeDeviceInfo(uint8_t* block, uint32_t size) const {
    namespace di = camdb::device_info;
    namespace fmt = camdb::image_format;
    const Patch out(block, size);
    const FakeDeviceInfo& info = deviceInfo;

    out.fill(0, kUnreadFill, kUnreadHead);
    out.u32(di::kModelId, info.modelId);
    out.field(di::kModelName, di::kModelNameSize, info.modelName);
    // May contradict the entries on purpose: a scripted count of 40 with two formats writes 40 but
    // fills two entries.
    out.u32(di::kFormatCount, info.formatCount.value_or(uint32_t(info.formats.size())));
    for (std::size_t k = 0; k < info.formats.size() && k < di::kMaxFormats; ++k) {
        const uint64_t entry = di::kFormats + k * fmt::kFormatSize;
        out.field(entry + fmt::kText, fmt::kTextSize, info.formats[k].text);
        out.u32(entry + fmt::kHeight, info.formats[k].height);
        out.u32(entry + fmt::kWidth, info.formats[k].width);
        out.fill(entry + kFormatUnread, kUnreadFill, fmt::kFormatSize - kFormatUnread);
    }
    out.u32(di::kThumbnailBottom, info.bottom);
    out.u32(di::kThumbnailLeft, info.left);
    out.u32(di::kThumbnailRight, info.right);
    out.u32(di::kThumbnailTop, info.top);
    out.fill(kUnreadMiddle, kUnreadFill, di::kCapabilityCount - kUnreadMiddle);

    // The test keeps the unsigned subtraction from wrapping. A block of 832 bytes holds (832 -
    // 656) / 4 = 44 entries.
    const uint32_t held = size < di::kFixedSize ? 0 : (size - di::kFixedSize) / 4;
    // The count field has 16 bits, so the default stops at 0xFFFF even when the block holds more
    // entries.
    out.u16(di::kCapabilityCount, info.capabilityEntries.value_or(uint16_t(std::min<uint32_t>(held, 0xFFFF))));
    for (const auto& [index, word] : info.capabilities)
        if (index < held) out.u32(di::kCapabilities + 4ull * index, word);
    // The two bytes after the last entry the block holds.
    if (size >= 2) out.fill(size - 2, kUnreadFill, 2);

    // Runs after the fields and fills so that it can overwrite them; where patches overlap, the
    // later one stands.
    for (const RawBytes& patch : info.patches) out.bytes(patch.offset, patch.bytes.data(), patch.bytes.size());
}

void FakeCamera::writeList(uint8_t* reply, uint32_t size) const {
    namespace el = camdb::estimate_list;
    const Patch out(reply, size);
    out.fill(0, listHeaderFill, el::kHeaderSize);
    // A reply shorter than the list keeps what fits: 20 bytes hold the 8-byte header and two
    // 6-byte entries.
    for (std::size_t k = 0; k < estimates.size(); ++k) {
        const uint64_t entry = el::kHeaderSize + k * el::kEntrySize;
        const FakeEstimate& e = estimates[k];
        out.bytes(entry + el::kFormat, &e.format, 1);
        out.bytes(entry + el::kSize, &e.size, 1);
        out.bytes(entry + el::kQuality, &e.quality, 1);
        out.fill(entry + 3, listPadFill, el::kEntrySize - 3);
    }
}

}  // namespace camdb_test
