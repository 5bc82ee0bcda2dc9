// A camera for the benchmarks: answers every request at once from fixed data, so
// that what is timed is the library's side of the conversation.
#pragma once

#include <cstdint>
#include <cstring>

#include "camdb/host_camera.h"

namespace bench {

class BenchCamera final : public HostCameraBase {
public:
    // descriptorName: the name GetCameraDescriptor reports (a catalogue name makes
    // the library copy the catalogue entry; any other builds a live record).
    explicit BenchCamera(const char* descriptorName) noexcept : descriptorName_(descriptorName) {}

    // Size-estimate entries the camera lists for requests 28 and 29.
    static constexpr uint32_t kEstimateEntries = 9;

    int32_t GetCameraDescriptor(uint32_t, void* descriptor) override {
        std::memcpy(static_cast<uint8_t*>(descriptor) + camdb::descriptor::kModelName, descriptorName_,
                    std::strlen(descriptorName_) + 1);
        return 0;
    }

    int32_t QueryCamera(uint32_t, uint32_t request, void* answer) override {
        auto* out = static_cast<uint8_t*>(answer);
        if (request == camdb::kRequestVersion) {
            putU32(out, 0, kVersion);
        } else if (request == camdb::kRequestDeviceInfo) {
            namespace info = camdb::device_info;
            namespace format = camdb::image_format;
            putU32(out, info::kModelId, kLiveModelId);
            std::memcpy(out + info::kModelName, kLiveModelName, sizeof kLiveModelName);
            putU32(out, info::kFormatCount, kFormatCount);
            for (uint32_t k = 0; k < kFormatCount; ++k) {
                uint8_t* entry = out + info::kFormats + k * format::kFormatSize;
                std::memcpy(entry + format::kText, kFormats[k].text, std::strlen(kFormats[k].text) + 1);
                putU32(entry, format::kHeight, kFormats[k].height);
                putU32(entry, format::kWidth, kFormats[k].width);
            }
            putU32(out, info::kThumbnailBottom, 112);
            putU32(out, info::kThumbnailLeft, 0);
            putU32(out, info::kThumbnailRight, 159);
            putU32(out, info::kThumbnailTop, 7);
        }
        return 0;
    }

    int32_t SendRequest(uint32_t, uint32_t code, uint32_t, const void* param, uint32_t replyBytes,
                        void* reply) override {
        auto* out = static_cast<uint8_t*>(reply);
        if (code == camdb::kRequestEstimateListLength) {
            const uint16_t length = kListHeader + kListEntryBytes * kEstimateEntries;
            out[0] = uint8_t(length);
            out[1] = uint8_t(length >> 8);
        } else if (code == camdb::kRequestEstimateList) {
            std::memset(out, 0, replyBytes);
            for (uint32_t k = 0; k < kEstimateEntries; ++k) {
                const uint32_t at = kListHeader + kListEntryBytes * k;
                if (at + kListEntryBytes > replyBytes) break;
                out[at + 0] = kEntries[k].format;
                out[at + 1] = kEntries[k].size;
                out[at + 2] = kEntries[k].quality;
            }
        } else if (code == camdb::kRequestEstimate) {
            const auto* setting = static_cast<const uint8_t*>(param);  // size, format, quality
            putU32(out, 0, 100'000u * setting[2] + 10'000u * setting[1] + 1'000u * setting[0]);
        }
        return 0;
    }

    int32_t GetCapabilityCount(uint32_t, uint32_t* count) override {
        *count = camdb::kDefaultCapabilityCount;
        return 0;
    }

    // The size-estimate list's layout: a header, then one entry per setting.
    static constexpr uint32_t kListHeader = 8;
    static constexpr uint32_t kListEntryBytes = 6;

private:
    static void putU32(uint8_t* block, uint32_t offset, uint32_t value) noexcept {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        std::memcpy(block + offset, bytes, sizeof bytes);
    }

    // Below the version from which the library asks for the capability count.
    static constexpr uint32_t kVersion = 0x0500;
    static constexpr uint32_t kLiveModelId = 0x7033305F;
    static constexpr char kLiveModelName[] = "Bench Live X1";

    struct Format {
        const char* text;
        uint32_t width;
        uint32_t height;
    };
    // Image-format entries of the device-information block.
    static constexpr uint32_t kFormatCount = 4;
    static constexpr Format kFormats[kFormatCount] = {
        {"Large:JPEG",      2048, 1536},
        {"Middle:JPEG",     1600, 1200},
        {"Small:JPEG",      640,  480},
        {"CRW:RAW",         2048, 1536},
    };

    struct Entry {
        uint8_t format;
        uint8_t size;
        uint8_t quality;
    };
    // The camera's size-estimate list: format, size code, quality code.
    static constexpr Entry kEntries[kEstimateEntries] = {
        {1, 0, 5},
        {1, 0, 3},
        {1, 0, 2},
        {1, 1, 5},
        {1, 1, 3},
        {1, 1, 2},
        {1, 2, 5},
        {1, 2, 3},
        {1, 2, 2},
    };

    const char* descriptorName_;
};

}  // namespace bench
