// Items 18 and 19 of a record built from a connection: the size estimates are
// asked of the camera on every call, nothing is kept in the record.
#include "items/live_estimates.h"

#include <cstring>

#include "base/block_reader.h"
#include "base/dataset_writer.h"
#include "base/memory.h"
#include "camdata/record.h"
#include "camdb/host_camera.h"

namespace camdb {

namespace {

// Entries in the camera's size-estimate list, from the list's byte length. A
// length shorter than the list header is a malformed reply. Inline: it is most of
// what a size query of item 19 does.
inline int32_t askEntryCount(const CamData& record, uint32_t& entries) noexcept {
    uint8_t param[4];
    DatasetWriter(param, sizeof param).u32(kEstimateListParam);
    uint8_t reply[kEstimateListLengthBytes] = {};
    const int32_t status = record.HostInterface->SendRequest(record.ConnectionHandle, kRequestEstimateListLength,
                                                             sizeof param, param, sizeof reply, reply);
    if (status != StatusOk) return status;
    const uint32_t length = BlockReader(reply, sizeof reply).u16(0);
    if (length < estimate_list::kHeaderSize) return StatusNotAvailable;
    entries = (length - estimate_list::kHeaderSize) / estimate_list::kEntrySize;
    return StatusOk;
}

uint32_t listBytes(uint32_t entries) noexcept { return estimate_list::kHeaderSize + entries * estimate_list::kEntrySize; }

// Asks for the list itself into `list` of listBytes(entries) bytes.
int32_t askList(const CamData& record, uint32_t entries, uint8_t* list) noexcept {
    uint8_t param[4];
    DatasetWriter(param, sizeof param).u32(kEstimateListParam);
    std::memset(list, 0, listBytes(entries));
    return record.HostInterface->SendRequest(record.ConnectionHandle, kRequestEstimateList, sizeof param, param,
                                             listBytes(entries), list);
}

// Asks the estimate of every listed setting and packs them into `result`; stops
// at the first request that fails and returns its status.
int32_t askEstimates(const CamData& record, const BlockReader& list, uint32_t entries, uint8_t* result) noexcept {
    DatasetWriter out(result, entries * kSizeEstimateBytes);
    for (uint32_t k = 0; k < entries; ++k) {
        const uint32_t entry = estimate_list::kHeaderSize + k * estimate_list::kEntrySize;
        const uint8_t format = list.u8(entry + estimate_list::kFormat);
        const uint8_t size = list.u8(entry + estimate_list::kSize);
        const uint8_t quality = list.u8(entry + estimate_list::kQuality);

        uint8_t param[estimate_request::kBytes];
        param[estimate_request::kSize] = size;
        param[estimate_request::kFormat] = format;
        param[estimate_request::kQuality] = quality;
        uint8_t reply[kEstimateBytes] = {};
        const int32_t status = record.HostInterface->SendRequest(record.ConnectionHandle, kRequestEstimate,
                                                                 sizeof param, param, sizeof reply, reply);
        if (status != StatusOk) return status;

        out.u8(quality);
        out.u8(format);
        out.u8(size);
        out.u32(BlockReader(reply, sizeof reply).u32(0));
    }
    return StatusOk;
}

// The fill of item 19 once the entry count is known: the list, then every
// estimate. Kept out of line, so that a size query does not pay for its frame.
[[gnu::noinline]] int32_t fillSizeEstimates(const CamData& record, uint32_t entries, void* buffer) noexcept {
    auto* list = static_cast<uint8_t*>(allocate(listBytes(entries)));
    if (list == nullptr) return StatusNotAvailable;
    int32_t status = askList(record, entries, list);
    if (status != StatusOk) {
        deallocate(list);
        return status;
    }

    auto* result = static_cast<uint8_t*>(allocate(entries * kSizeEstimateBytes));
    if (result == nullptr) {
        deallocate(list);
        return StatusNotAvailable;
    }
    status = askEstimates(record, BlockReader(list, listBytes(entries)), entries, result);
    deallocate(list);
    // All or nothing: a walk that stopped leaves the caller's buffer as it was.
    if (status == StatusOk) std::memcpy(buffer, result, entries * kSizeEstimateBytes);
    deallocate(result);
    return status;
}

}  // namespace

int32_t liveSizeEstimateCount(const CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    *byteCount = CAMDB_ITEM_U32_BYTES;
    if (buffer == nullptr) return StatusOk;

    uint32_t entries = 0;
    const int32_t status = askEntryCount(record, entries);
    if (status != StatusOk) return status;

    auto* list = static_cast<uint8_t*>(allocate(listBytes(entries)));
    if (list == nullptr) return StatusNotAvailable;
    DatasetWriter(buffer, CAMDB_ITEM_U32_BYTES).u32(entries);
    // The list is only asked for, as the camera expects; the count is already known.
    const int32_t listStatus = askList(record, entries, list);
    deallocate(list);
    return listStatus;
}

int32_t liveSizeEstimates(const CamData& record, uint32_t* byteCount, void* buffer) noexcept {
    uint32_t entries = 0;
    const int32_t status = askEntryCount(record, entries);
    if (status != StatusOk) return status;
    *byteCount = entries * kSizeEstimateBytes;
    if (buffer == nullptr) return StatusOk;
    return fillSizeEstimates(record, entries, buffer);
}

}  // namespace camdb
