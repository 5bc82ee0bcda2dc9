// The floors' definitions, and the scans and copies they share.
#include "bench/floors.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/bench_camera.h"
#include "bench/property_keys.h"
#include "base/text_compare.h"
#include "camdb/properties.h"

namespace bench {
namespace {

// The row scan, with the library's text equality (inline, no call per row).
inline const std::string_view* scan(std::span<const std::string_view> keys, std::string_view key) noexcept {
    // An empty key matches nothing, even an empty row. The result is the address of the matching
    // row, not a flag, because floorMappedKey compares it with the first element.
    if (key.empty()) return nullptr;
    for (const std::string_view& row : keys)
        if (camdb::sameText(row, key)) return &row;
    return nullptr;
}

// The dispatch on the property code: a switch with a case per registry row, as the
// library's.
inline bool knownCode(uint16_t code) noexcept {
// Of the four registry arguments only the code is used. Each registry row becomes one case label,
// and the labels share a single return true.
#define BENCH_CODE_CASE(code, label, answers, modes) case code:
    switch (code) {
        CAMDB_PROPERTIES(BENCH_CODE_CASE)
        return true;
    default:
        return false;
    }
#undef BENCH_CODE_CASE
}

// Writes the size before looking at the buffer, so a size query (null buffer) gets the count and
// no copy. The incoming *byteCount is not read as a capacity: the buffer must already hold
// answer.size bytes, which answerOf arranges by asking for the size first.
inline int32_t copyAnswer(const Answer& answer, uint32_t* byteCount, void* buffer) noexcept {
    *byteCount = answer.size;
    if (buffer != nullptr) std::memcpy(buffer, answer.bytes.data(), answer.size);
    return StatusOk;
}

// The dispatch on the item number: items 1 to 19 are an index, as in the library.
constexpr uint32_t kItemCount = 19;

// One unsigned comparison covers both ends of the range: item 19 gives 18 and passes, 20 gives 19
// and fails, and 0 wraps to 0xFFFFFFFF and fails.
inline bool knownItem(uint32_t item) noexcept { return item - 1 < kItemCount; }

// The name rule: the whole ModelName, or the first occurrence of the input in the
// alias list running exactly to a comma or the end.
inline bool nameRuleMatches(const CatalogueRow& row, std::string_view input) noexcept {
    // The model name counts only for a row without aliases; once a row has an alias list, only
    // that list is searched.
    if (row.aliasNames.empty()) return camdb::sameText(input, row.modelName);
    const std::size_t start = row.aliasNames.find(input);
    if (start == std::string_view::npos) return false;
    // Only the end of the match is checked, and only at the first occurrence. In "AB,ABC" the
    // input "ABC" is found at 3 and runs to the end, so it matches. In "ABC,AB" the input "AB" is
    // found at 0, the text up to the comma is "ABC", and the row is rejected although "AB" follows
    // later.
    const std::size_t comma = row.aliasNames.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? row.aliasNames.size() : comma;
    return camdb::sameText(row.aliasNames.substr(start, end - start), input);
}

inline const CatalogueRow* findByName(std::span<const CatalogueRow> rows, std::string_view input) noexcept {
    // find would place an empty input at position 0 of an alias list, so it is turned away before
    // the rows are tried.
    if (input.empty()) return nullptr;
    for (const CatalogueRow& row : rows)
        if (nameRuleMatches(row, input)) return &row;
    return nullptr;
}

// Source for the fill in allocateLike, which reads as many bytes from here as the block is long; a
// planned size must therefore not exceed kFillBytes.
alignas(64) const uint8_t kFill[kFillBytes] = {};

// Repeats the planned allocations in order. The count grows only once a block is filled, so after
// a failed malloc out lists exactly the blocks obtained and floorRelease can free them. Blocks
// still held in out on entry are forgotten, not freed, so release them first.
inline bool allocateLike(const AllocationPlan& plan, Blocks& out) noexcept {
    out.count = 0;
    for (std::size_t i = 0; i < plan.count; ++i) {
        void* block = std::malloc(plan.sizes[i]);
        if (block == nullptr) return false;
        std::memcpy(block, kFill, plan.sizes[i]);
        out.blocks[out.count++] = block;
    }
    return true;
}

// The device-information block of a camera reporting kDefaultCapabilityCount entries.
constexpr std::size_t kDeviceInfoBytes = camdb::device_info::blockSize(camdb::kDefaultCapabilityCount);

// The size-estimate list's length, as entries, from request 27.
inline int32_t estimateEntries(HostCamera* camera, uint32_t connection, uint32_t& n) noexcept {
    const uint32_t param = camdb::kEstimateListParam;
    uint8_t reply[2] = {};
    const int32_t status =
        camera->SendRequest(connection, camdb::kRequestEstimateListLength, sizeof param, &param, sizeof reply, reply);
    if (status != StatusOk) return status;
    // The reply is a little-endian 16-bit byte length: 0x10, 0x02 gives 0x0210, or 528.
    const uint32_t length = reply[0] | (reply[1] << 8);
    // A length shorter than the header counts as no entries, since the unsigned subtraction would
    // otherwise wrap to a huge number. The division drops an incomplete last entry.
    n = length < BenchCamera::kListHeader ? 0 : (length - BenchCamera::kListHeader) / BenchCamera::kListEntryBytes;
    return StatusOk;
}

}  // namespace

// The model name is the row key.
[[gnu::noipa]] int32_t floorDirect(const PropertyFloor& f, const char* model, const int32_t*, uint32_t* byteCount,
                                   void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    if (scan(f.keys, model) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD02C: the answer also depends on whether the name is the one with paired types.
[[gnu::noipa]] int32_t floorImageTypes(const PropertyFloor& f, const char* model, const int32_t*,
                                       uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    const std::string_view name = model;
    if (scan(f.keys, name) == nullptr) return StatusNotAvailable;
    // The answer is already prepared, so nothing uses this comparison's result; DoNotOptimize
    // keeps the compiler from removing it and its cost.
    benchmark::DoNotOptimize(camdb::sameText(name, "Astra-9X"));
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD00A: in mode 4 some names are looked up under one shared key.
[[gnu::noipa]] int32_t floorModeKey(const PropertyFloor& f, const char* model, const int32_t* mode,
                                    uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    std::string_view key = model;
    // A null mode counts as 0. The extra scan of names runs only in mode 4; in other modes, or for
    // a name not listed, the model name stays the key.
    if ((mode != nullptr ? *mode : 0) == 4 && scan(f.names, key) != nullptr) key = kD00aModeMKey;
    if (scan(f.keys, key) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD01C: the name picks one of four rows, with the mode value; the first name has rows of its own.
[[gnu::noipa]] int32_t floorMappedKey(const PropertyFloor& f, const char* model, const int32_t* mode,
                                      uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    const std::string_view* name = scan(f.names, model);
    if (name == nullptr) return StatusNotAvailable;
    const bool modeM = (mode != nullptr ? *mode : 0) == 4;
    // Comparing addresses works because scan returns a pointer into f.names. The first name uses
    // rows[3] in mode 4 and rows[2] otherwise; the other names use rows[1] and rows[0], so f.rows
    // needs four entries.
    const std::string_view key = name == &f.names[0] ? f.rows[modeM ? 3 : 2] : f.rows[modeM ? 1 : 0];
    if (scan(f.rows, key) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD01E: the names of the two groups; the mode value picks the row.
[[gnu::noipa]] int32_t floorModeRow(const PropertyFloor& f, const char* model, const int32_t* mode,
                                    uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    if (scan(f.names, model) == nullptr) return StatusNotAvailable;
    // Without a mode value only the size is reported, whether or not a buffer was passed, and the
    // rows are not scanned.
    if (mode == nullptr) {
        *byteCount = f.answer.size;
        return StatusOk;
    }
    std::string_view key = *mode == 0x7FFF ? f.rows[0] : *mode == 0x7FFE ? f.rows[1] : std::string_view();
    // Any other mode value is refused when data is wanted, but a size query is still answered by
    // way of the first row.
    if (key.empty()) {
        if (buffer != nullptr) return StatusNotAvailable;
        key = f.rows[0];
    }
    if (scan(f.rows, key) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD040: the mode value is checked before the lookup.
[[gnu::noipa]] int32_t floorModeChecked(const PropertyFloor& f, const char* model, const int32_t* mode,
                                        uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    const int32_t m = mode != nullptr ? *mode : 0;
    // Mode 0, which a null mode also becomes, is good only for a size query: the same call with a
    // buffer is refused. Modes 1 and 4 pass either way.
    if (!(m == 1 || m == 4 || (m == 0 && buffer == nullptr))) return StatusNotAvailable;
    if (scan(f.keys, model) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// The item number is only range-checked; it does not select the answer, so the caller must pass
// the answer prepared for that item.
[[gnu::noipa]] int32_t floorItem(const Answer& answer, uint32_t item, uint32_t* byteCount, void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    return copyAnswer(answer, byteCount, buffer);
}

// An index at or past the end returns StatusNoMoreItems and leaves *modelId alone, so a caller can
// count up from 0 until it sees that status.
[[gnu::noipa]] int32_t floorEnumModelId(std::span<const uint32_t> ids, uint32_t index, uint32_t* modelId) noexcept {
    if (index >= ids.size()) return StatusNoMoreItems;
    std::memcpy(modelId, &ids[index], sizeof *modelId);
    return StatusOk;
}

[[gnu::noipa]] int32_t floorEnumModelNames(std::span<const std::string_view> names, uint32_t* count,
                                           void* buffer) noexcept {
    const auto n = static_cast<uint32_t>(names.size());
    if (buffer == nullptr) {
        *count = n;
        return StatusOk;
    }
    // With a buffer, *count comes in as its capacity in names. If that is too small, neither the
    // buffer nor *count is changed.
    if (*count < n) return StatusNotAvailable;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, &n, sizeof n);
    // Name i starts at 4 + 260 * i, so the third is at 524. The extra byte copied is the
    // terminator, so each view must be followed by one in its storage. The rest of a slot is left
    // as it was.
    for (uint32_t i = 0; i < n; ++i) std::memcpy(out + 4 + kNameSlotBytes * i, names[i].data(), names[i].size() + 1);
    *count = n;
    return StatusOk;
}

// Resetting the count makes a second release do nothing and leaves the struct ready for another
// allocateLike.
[[gnu::noipa]] int32_t floorRelease(Blocks& blocks) noexcept {
    for (std::size_t i = 0; i < blocks.count; ++i) std::free(blocks.blocks[i]);
    blocks.count = 0;
    return StatusOk;
}

// The first row with the id decides. An unknown id allocates nothing and leaves out untouched,
// while a failed allocation can leave blocks in out that still need floorRelease.
[[gnu::noipa]] int32_t floorResetById(std::span<const CatalogueRow> rows, uint32_t modelId,
                                      const AllocationPlan& plan, Blocks& out) noexcept {
    for (const CatalogueRow& row : rows)
        if (row.modelId == modelId) return allocateLike(plan, out) ? StatusOk : StatusNotAvailable;
    return StatusNotAvailable;
}

[[gnu::noipa]] int32_t floorResetByModelName(std::span<const CatalogueRow> rows, const char* model,
                                             const AllocationPlan& plan, Blocks& out) noexcept {
    if (findByName(rows, model) == nullptr) return StatusNotAvailable;
    return allocateLike(plan, out) ? StatusOk : StatusNotAvailable;
}

[[gnu::noipa]] int32_t floorResetByConnection(HostCamera* camera, uint32_t connection,
                                              std::span<const CatalogueRow> rows, const AllocationPlan& plan,
                                              Blocks& out) noexcept {
    uint8_t descriptor[camdb::descriptor::kSize];
    const int32_t status = camera->GetCameraDescriptor(connection, descriptor);
    if (status != StatusOk) return status;
    const char* name = reinterpret_cast<const char*>(descriptor + camdb::descriptor::kModelName);
    // A camera whose name is in the catalogue is done after the descriptor call; only an unknown
    // one costs the two queries below.
    if (findByName(rows, name) != nullptr) return allocateLike(plan, out) ? StatusOk : StatusNotAvailable;

    uint32_t version = 0;
    camera->QueryCamera(connection, camdb::kRequestVersion, &version);
    if (!allocateLike(plan, out)) return StatusNotAvailable;
    // The block for the device information is recognised by its size alone, and the camera writes
    // straight into it. The break keeps the query to one even if another block has the same size.
    for (std::size_t i = 0; i < out.count; ++i)
        if (plan.sizes[i] == kDeviceInfoBytes) {
            camera->QueryCamera(connection, camdb::kRequestDeviceInfo, out.blocks[i]);
            break;
        }
    return StatusOk;
}

[[gnu::noipa]] int32_t floorLiveCount(HostCamera* camera, uint32_t connection, uint32_t item, uint32_t* byteCount,
                                      void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    *byteCount = 4;
    // The size is fixed, so a size query is answered without contacting the camera.
    if (buffer == nullptr) return StatusOk;
    uint32_t n = 0;
    int32_t status = estimateEntries(camera, connection, n);
    if (status != StatusOk) return status;
    std::memcpy(buffer, &n, sizeof n);
    const uint32_t listBytes = BenchCamera::kListHeader + BenchCamera::kListEntryBytes * n;
    void* list = std::malloc(listBytes);
    if (list == nullptr) return StatusNotAvailable;
    const uint32_t param = camdb::kEstimateListParam;
    // The count is already in the buffer; the list is fetched for the request's cost and freed
    // unread, but its status becomes the result.
    status = camera->SendRequest(connection, camdb::kRequestEstimateList, sizeof param, &param, listBytes, list);
    std::free(list);
    return status;
}

[[gnu::noipa]] int32_t floorLiveEstimates(HostCamera* camera, uint32_t connection, uint32_t item,
                                          uint32_t* byteCount, void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    uint32_t n = 0;
    // Unlike the count item, the size here depends on the camera: each entry yields 7 bytes, so 3
    // entries give 21. Even a size query therefore makes the length request.
    int32_t status = estimateEntries(camera, connection, n);
    if (status != StatusOk) return status;
    *byteCount = 7 * n;
    if (buffer == nullptr) return StatusOk;
    const uint32_t listBytes = BenchCamera::kListHeader + BenchCamera::kListEntryBytes * n;
    auto* list = static_cast<uint8_t*>(std::malloc(listBytes));
    if (list == nullptr) return StatusNotAvailable;
    const uint32_t param = camdb::kEstimateListParam;
    status = camera->SendRequest(connection, camdb::kRequestEstimateList, sizeof param, &param, listBytes, list);
    // Results are gathered here and copied out only once every request has succeeded, so a failed
    // request leaves the caller's buffer untouched. An empty list still asks for one element,
    // because calloc may return null for a zero count.
    auto* result = status == StatusOk ? static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 7)) : nullptr;
    for (uint32_t k = 0; result != nullptr && k < n && status == StatusOk; ++k) {
        const uint8_t* entry = list + BenchCamera::kListHeader + BenchCamera::kListEntryBytes * k;
        // The three settings are ordered differently in each place. A list entry 1, 2, 3 is sent
        // as 2, 1, 3 and stored in the result as 3, 1, 2, followed by the four estimate bytes.
        const uint8_t setting[3] = {entry[1], entry[0], entry[2]};  // size, format, quality
        uint8_t bytes[4];
        status = camera->SendRequest(connection, camdb::kRequestEstimate, sizeof setting, setting, sizeof bytes, bytes);
        uint8_t* out = result + 7 * k;
        out[0] = entry[2];
        out[1] = entry[0];
        out[2] = entry[1];
        std::memcpy(out + 3, bytes, sizeof bytes);
    }
    if (result != nullptr && status == StatusOk) std::memcpy(buffer, result, 7 * n);
    std::free(result);
    std::free(list);
    return status;
}

}  // namespace bench
