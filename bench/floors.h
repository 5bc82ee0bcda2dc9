// The floors: for each exported function, a plain baseline that does the least work
// the same answer needs, where every lookup is a linear scan. For a property or an
// item that is the library's dispatch (a switch on the property code, an index check
// on the item number), the scan of the same rows with the same comparison
// (camdb::sameText per row) and a memcpy of the answer bytes from a buffer prepared
// beforehand; for making a record, the same scan and the same allocations, each
// filled by a memcpy of its size.
//
// Floors are separate non-inlinable functions, so that they, like the library, cost
// one call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "camdb/camdb.h"
#include "camdb/host_camera.h"

namespace bench {

// An answer as the library gave it: status, byte count and bytes.
struct Answer {
    int32_t status = StatusNotAvailable;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
};

inline bool sameAnswer(const Answer& a, const Answer& b) {
    return a.status == b.status && (a.status != StatusOk || (a.size == b.size && a.bytes == b.bytes));
}

// Calls fn(byteCount, buffer) the way a host does: size query, then a buffer of that size.
template <class Fn>
Answer answerOf(Fn fn) {
    Answer answer;
    uint32_t size = 0;
    answer.status = fn(&size, nullptr);
    if (answer.status != StatusOk) return answer;
    std::vector<uint8_t> buffer(size + 1, 0xA5);
    answer.status = fn(&answer.size, buffer.data());
    if (answer.status == StatusOk) answer.bytes.assign(buffer.begin(), buffer.begin() + answer.size);
    return answer;
}

// ---------------------------------------------------------------------------
// Properties.

// A property's floor: its rows, the names and rows of a key mapping where it has
// one, and the prepared answer for the case's input.
struct PropertyFloor {
    uint16_t code = 0;
    std::vector<std::string_view> keys;
    std::vector<std::string_view> names;
    std::vector<std::string_view> rows;
    Answer answer;
};

using PropertyFloorFn = int32_t (*)(const PropertyFloor&, const char*, const int32_t*, uint32_t*, void*) noexcept;

// One floor per way the property tables are looked up.
int32_t floorDirect(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                    void* buffer) noexcept;
int32_t floorImageTypes(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                        void* buffer) noexcept;
int32_t floorModeKey(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                     void* buffer) noexcept;
int32_t floorMappedKey(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                       void* buffer) noexcept;
int32_t floorModeRow(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                     void* buffer) noexcept;
int32_t floorModeChecked(const PropertyFloor& f, const char* model, const int32_t* mode, uint32_t* byteCount,
                         void* buffer) noexcept;

// ---------------------------------------------------------------------------
// Stored items and the enumerations.

int32_t floorItem(const Answer& answer, uint32_t item, uint32_t* byteCount, void* buffer) noexcept;
int32_t floorEnumModelId(std::span<const uint32_t> ids, uint32_t index, uint32_t* modelId) noexcept;

// The model-name list: the count, then each name with its terminator into its slot.
constexpr uint32_t kNameSlotBytes = 260;

int32_t floorEnumModelNames(std::span<const std::string_view> names, uint32_t* count, void* buffer) noexcept;

// ---------------------------------------------------------------------------
// Records.

// The catalogue as the library reports it, for the floors of the record makers.
struct CatalogueRow {
    uint32_t modelId;
    std::string_view modelName;
    std::string_view aliasNames;
};

// The allocations one library call made, by size and in order; a floor makes the
// same ones and fills each with a memcpy.
struct AllocationPlan {
    std::size_t count = 0;
    std::size_t sizes[kMaxLoggedAllocations] = {};
};

struct Blocks {
    std::size_t count = 0;
    void* blocks[kMaxLoggedAllocations];  // the first count are set
};

// The largest allocation a floor can repeat.
constexpr std::size_t kFillBytes = 4096;

int32_t floorRelease(Blocks& blocks) noexcept;
int32_t floorResetById(std::span<const CatalogueRow> rows, uint32_t modelId, const AllocationPlan& plan,
                       Blocks& out) noexcept;
int32_t floorResetByModelName(std::span<const CatalogueRow> rows, const char* model, const AllocationPlan& plan,
                              Blocks& out) noexcept;
int32_t floorResetByConnection(HostCamera* camera, uint32_t connection, std::span<const CatalogueRow> rows,
                               const AllocationPlan& plan, Blocks& out) noexcept;

// Items 18 and 19 of a live record: the item scan, then the camera's requests.
constexpr uint32_t kEstimateCountItem = 18;
constexpr uint32_t kEstimatesItem = 19;

int32_t floorLiveCount(HostCamera* camera, uint32_t connection, uint32_t item, uint32_t* byteCount,
                       void* buffer) noexcept;
int32_t floorLiveEstimates(HostCamera* camera, uint32_t connection, uint32_t item, uint32_t* byteCount,
                           void* buffer) noexcept;

}  // namespace bench
