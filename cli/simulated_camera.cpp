#include "simulated_camera.h"

#include <cstring>
#include <span>
#include <string_view>

#include <fmt/format.h>

namespace inspector {

namespace {

// The camera's model, unknown to the catalogue.
constexpr std::string_view kModelName = SimulatedCamera::kModelName;
constexpr uint32_t kModelId = 0x7033306A;
constexpr uint16_t kVersion = 0x0600;  // new enough to be asked for its capability count
constexpr uint32_t kCapabilityCount = 48;

// An image format as the camera lists it.
struct FormatDef {
    std::string_view text;
    uint32_t width;
    uint32_t height;
};

// Image formats, in the camera's order: the library names each size by the text
// before the colon, without blanks, and skips raw files and repeated names.
constexpr FormatDef kFormats[] = {
    {"Large:Fine", 2592, 1944},
    {"Medium 1:Fine", 2048, 1536},
    {"Small:Fine", 640, 480},
    {"CRW:Raw", 2592, 1944},
    {"Large:Normal", 2592, 1944},
};

// Thumbnail area in the block's order.
constexpr uint32_t kThumbnailBottom = 112, kThumbnailLeft = 0, kThumbnailRight = 159, kThumbnailTop = 7;

// A capability entry: index in the block and its word.
struct CapabilityDef {
    uint32_t index;
    uint32_t word;
};

constexpr uint32_t kPresent = camdb::kCapabilityPresent;
constexpr uint32_t kBit30 = 1u << 30, kBit29 = 1u << 29, kBit28 = 1u << 28;

// Capabilities the camera reports; every other entry up to the count is absent.
constexpr CapabilityDef kCapabilities[] = {
    {1, kPresent | kBit30},
    {26, kPresent | kBit30 | kBit29},
    {33, kPresent | kBit30 | kBit28},
    {40, kPresent | kBit29},
    {41, kPresent | kBit29},
};
constexpr uint16_t kCapabilityEntries = 42;

// A size-estimate setting and the file size the camera estimates for it.
struct EstimateDef {
    uint8_t format;
    uint8_t size;
    uint8_t quality;
    uint32_t bytes;
};

// Size estimates, in the camera's list order.
constexpr EstimateDef kEstimates[] = {
    {1, 0, 5, 2400000},
    {1, 0, 3, 1200000},
    {1, 1, 3, 760000},
    {1, 2, 3, 150000},
    {2, 0, 0, 9000000},
};

// The size-estimate list the camera sends: a header, then entries of format, size,
// quality and three bytes the library does not read.
constexpr uint32_t kListHeader = 8;
constexpr uint32_t kListEntry = 6;
constexpr uint32_t kListBytes = kListHeader + kListEntry * (sizeof kEstimates / sizeof kEstimates[0]);

void putU16(std::span<uint8_t> block, uint32_t at, uint16_t v) {
    if (at > block.size() || 2 > block.size() - at) return;
    block[at] = static_cast<uint8_t>(v);
    block[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putU32(std::span<uint8_t> block, uint32_t at, uint32_t v) {
    if (at > block.size() || 4 > block.size() - at) return;
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void putText(std::span<uint8_t> block, uint32_t at, uint32_t field, std::string_view text) {
    if (at > block.size() || field > block.size() - at || text.size() >= field) return;
    std::memcpy(block.data() + at, text.data(), text.size());
    block[at + text.size()] = 0;
}

}  // namespace

std::vector<std::string> SimulatedCamera::takeCalls() {
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
}

void SimulatedCamera::log(std::string call) { calls_.push_back(std::move(call)); }

namespace {

// The requests by the names camdb/host_camera.h gives them, so that the log reads
// as a host's code does.
struct RequestName {
    uint32_t code;
    std::string_view name;
};
constexpr RequestName kQueryNames[] = {
    {camdb::kRequestVersion, "kRequestVersion"},
    {camdb::kRequestDeviceInfo, "kRequestDeviceInfo"},
};
constexpr RequestName kSendNames[] = {
    {camdb::kRequestEstimateListLength, "kRequestEstimateListLength"},
    {camdb::kRequestEstimateList, "kRequestEstimateList"},
    {camdb::kRequestEstimate, "kRequestEstimate"},
};

// "kRequestEstimateList (28)"; a request the header does not name, by number.
template <std::size_t N>
std::string requestText(const RequestName (&names)[N], uint32_t code) {
    for (const RequestName& r : names)
        if (r.code == code) return fmt::format("{} ({})", r.name, code);
    return fmt::format("{}", code);
}

}  // namespace

int32_t SimulatedCamera::GetCameraDescriptor(uint32_t connection, void* descriptor) {
    log("GetCameraDescriptor");
    if (connection != kConnection || descriptor == nullptr) return kRefused;
    const std::span<uint8_t> block(static_cast<uint8_t*>(descriptor), camdb::descriptor::kSize);
    putText(block, camdb::descriptor::kModelName, camdb::descriptor::kSize - camdb::descriptor::kModelName, kModelName);
    return 0;
}

int32_t SimulatedCamera::QueryCamera(uint32_t connection, uint32_t request, void* answer) {
    if (connection != kConnection || answer == nullptr) return kRefused;
    if (request == camdb::kRequestVersion) {
        log(fmt::format("QueryCamera {}: 0x{:04X}", requestText(kQueryNames, request), kVersion));
        putU32(std::span<uint8_t>(static_cast<uint8_t*>(answer), 4), 0, kVersion);
        return 0;
    }
    if (request != camdb::kRequestDeviceInfo) {
        log(fmt::format("QueryCamera {}: refused", requestText(kQueryNames, request)));
        return kRefused;
    }
    log(fmt::format("QueryCamera {}", requestText(kQueryNames, request)));
    namespace info = camdb::device_info;
    namespace format = camdb::image_format;
    const std::span<uint8_t> block(static_cast<uint8_t*>(answer), info::blockSize(kCapabilityCount));
    putU32(block, info::kModelId, kModelId);
    putText(block, info::kModelName, info::kModelNameSize, kModelName);
    uint32_t count = 0;
    for (const FormatDef& f : kFormats) {
        const uint32_t at = info::kFormats + format::kFormatSize * count++;
        putText(block, at + format::kText, format::kTextSize, f.text);
        putU32(block, at + format::kHeight, f.height);
        putU32(block, at + format::kWidth, f.width);
    }
    putU32(block, info::kFormatCount, count);
    putU32(block, info::kThumbnailBottom, kThumbnailBottom);
    putU32(block, info::kThumbnailLeft, kThumbnailLeft);
    putU32(block, info::kThumbnailRight, kThumbnailRight);
    putU32(block, info::kThumbnailTop, kThumbnailTop);
    putU16(block, info::kCapabilityCount, kCapabilityEntries);
    for (const CapabilityDef& c : kCapabilities) putU32(block, info::kCapabilities + 4 * c.index, c.word);
    return 0;
}

int32_t SimulatedCamera::SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                                     uint32_t replyBytes, void* reply) {
    if (connection != kConnection || reply == nullptr) return kRefused;
    const std::span<uint8_t> out(static_cast<uint8_t*>(reply), replyBytes);
    const auto* in = static_cast<const uint8_t*>(param);
    if (code == camdb::kRequestEstimateListLength && replyBytes >= 2) {
        log(fmt::format("SendRequest {}: {} bytes", requestText(kSendNames, code), kListBytes));
        putU16(out, 0, static_cast<uint16_t>(kListBytes));
        return 0;
    }
    if (code == camdb::kRequestEstimateList) {
        uint32_t at = kListHeader, written = 0;
        for (const EstimateDef& e : kEstimates) {
            if (at > replyBytes || kListEntry > replyBytes - at) break;
            out[at] = e.format;
            out[at + 1] = e.size;
            out[at + 2] = e.quality;
            at += kListEntry;
            ++written;
        }
        log(fmt::format("SendRequest {}: {} entries", requestText(kSendNames, code), written));
        return 0;
    }
    if (code == camdb::kRequestEstimate && paramBytes >= 3 && in != nullptr && replyBytes >= 4) {
        // The parameter is size code, format code, quality code.
        for (const EstimateDef& e : kEstimates) {
            if (e.size == in[0] && e.format == in[1] && e.quality == in[2]) {
                log(fmt::format("SendRequest {} for size {}, format {}, quality {}: {} bytes",
                                requestText(kSendNames, code), in[0], in[1], in[2], e.bytes));
                putU32(out, 0, e.bytes);
                return 0;
            }
        }
    }
    log(fmt::format("SendRequest {}: refused", requestText(kSendNames, code)));
    return kRefused;
}

int32_t SimulatedCamera::GetCapabilityCount(uint32_t connection, uint32_t* count) {
    log(fmt::format("GetCapabilityCount: {}", kCapabilityCount));
    if (connection != kConnection || count == nullptr) return kRefused;
    *count = kCapabilityCount;
    return 0;
}

}  // namespace inspector
