// Every exported function on representative inputs, each beside its floor: a
// plain baseline that does the least work the same answer needs, where every
// lookup is a linear scan. For a property or an item that is the scan of the code
// or item list, the scan of the same rows with the same comparison (a string_view
// compare per row) and a memcpy of the answer bytes from a buffer prepared
// beforehand; for making a record, the same scan and the same allocations, each
// filled by a memcpy of its size. The heap allocations of each call are counted
// as it runs.
//
// Floors are separate non-inlinable functions, so that they, like the library,
// cost one call each. Before anything is timed, every floor is checked to give
// the same status and bytes as the library for its input, and every floor's row
// list to hold exactly the rows the library answers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_camera.h"
#include "bench/markdown_reporter.h"
#include "bench/property_keys.h"
#include "camdb/camdb.h"

namespace bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "camdb_bench: %s\n", what.c_str());
    std::exit(2);
}

// ---------------------------------------------------------------------------
// Timing with allocation counting.

template <class Call>
void measure(benchmark::State& state, Call& call) {
    startCounting();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    const AllocationTally tally = stopCounting();
    state.counters["allocs"] =
        state.iterations() > 0 ? static_cast<double>(tally.allocations) / static_cast<double>(state.iterations()) : 0;
}

// An answer as the library gave it: status, byte count and bytes.
struct Answer {
    int32_t status = StatusNotAvailable;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
};

bool sameAnswer(const Answer& a, const Answer& b) {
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

// The answer buffer every call writes into: larger than any answer.
constexpr std::size_t kOutputBytes = 16384;

// ---------------------------------------------------------------------------
// Floors.

inline const std::string_view* scan(std::span<const std::string_view> keys, std::string_view key) noexcept {
    if (key.empty()) return nullptr;
    for (const std::string_view& row : keys)
        if (row == key) return &row;
    return nullptr;
}

// The dispatch on the property code: a scan of the code list.
inline bool knownCode(uint16_t code) noexcept {
    for (uint16_t known : kPropertyCodes)
        if (known == code) return true;
    return false;
}

inline int32_t copyAnswer(const Answer& answer, uint32_t* byteCount, void* buffer) noexcept {
    *byteCount = answer.size;
    if (buffer != nullptr) std::memcpy(buffer, answer.bytes.data(), answer.size);
    return StatusOk;
}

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
    benchmark::DoNotOptimize(name == "Astra-9X");
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD00A: in mode 4 some names are looked up under one shared key.
[[gnu::noipa]] int32_t floorModeKey(const PropertyFloor& f, const char* model, const int32_t* mode,
                                    uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    std::string_view key = model;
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
    const std::string_view key = name == &f.names[0] ? f.rows[modeM ? 3 : 2] : f.rows[modeM ? 1 : 0];
    if (scan(f.rows, key) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// 0xD01E: the names of the two groups; the mode value picks the row.
[[gnu::noipa]] int32_t floorModeRow(const PropertyFloor& f, const char* model, const int32_t* mode,
                                    uint32_t* byteCount, void* buffer) noexcept {
    if (!knownCode(f.code)) return StatusNotAvailable;
    if (scan(f.names, model) == nullptr) return StatusNotAvailable;
    if (mode == nullptr) {
        *byteCount = f.answer.size;
        return StatusOk;
    }
    std::string_view key = *mode == 0x7FFF ? f.rows[0] : *mode == 0x7FFE ? f.rows[1] : std::string_view();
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
    if (!(m == 1 || m == 4 || (m == 0 && buffer == nullptr))) return StatusNotAvailable;
    if (scan(f.keys, model) == nullptr) return StatusNotAvailable;
    return copyAnswer(f.answer, byteCount, buffer);
}

// The dispatch on the item number: a scan of the item numbers.
constexpr uint32_t kItemNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

inline bool knownItem(uint32_t item) noexcept {
    for (uint32_t number : kItemNumbers)
        if (number == item) return true;
    return false;
}

[[gnu::noipa]] int32_t floorItem(const Answer& answer, uint32_t item, uint32_t* byteCount, void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    return copyAnswer(answer, byteCount, buffer);
}

[[gnu::noipa]] int32_t floorEnumModelId(std::span<const uint32_t> ids, uint32_t index, uint32_t* modelId) noexcept {
    if (index >= ids.size()) return StatusNoMoreItems;
    std::memcpy(modelId, &ids[index], sizeof *modelId);
    return StatusOk;
}

// The model-name list: the count, then each name with its terminator into its slot.
constexpr uint32_t kNameSlotBytes = 260;

[[gnu::noipa]] int32_t floorEnumModelNames(std::span<const std::string_view> names, uint32_t* count,
                                           void* buffer) noexcept {
    const auto n = static_cast<uint32_t>(names.size());
    if (buffer == nullptr) {
        *count = n;
        return StatusOk;
    }
    if (*count < n) return StatusNotAvailable;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, &n, sizeof n);
    for (uint32_t i = 0; i < n; ++i) std::memcpy(out + 4 + kNameSlotBytes * i, names[i].data(), names[i].size() + 1);
    *count = n;
    return StatusOk;
}

// The catalogue as the library reports it, for the floors of the record makers.
struct CatalogueRow {
    uint32_t modelId;
    std::string_view modelName;
    std::string_view aliasNames;
};

// The name rule: the whole ModelName, or the first occurrence of the input in the
// alias list running exactly to a comma or the end.
inline bool nameRuleMatches(const CatalogueRow& row, std::string_view input) noexcept {
    if (row.aliasNames.empty()) return input == row.modelName;
    const std::size_t start = row.aliasNames.find(input);
    if (start == std::string_view::npos) return false;
    const std::size_t comma = row.aliasNames.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? row.aliasNames.size() : comma;
    return row.aliasNames.substr(start, end - start) == input;
}

inline const CatalogueRow* findByName(std::span<const CatalogueRow> rows, std::string_view input) noexcept {
    if (input.empty()) return nullptr;
    for (const CatalogueRow& row : rows)
        if (nameRuleMatches(row, input)) return &row;
    return nullptr;
}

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

constexpr std::size_t kFillBytes = 4096;
alignas(64) const uint8_t kFill[kFillBytes] = {};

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

[[gnu::noipa]] int32_t floorRelease(Blocks& blocks) noexcept {
    for (std::size_t i = 0; i < blocks.count; ++i) std::free(blocks.blocks[i]);
    blocks.count = 0;
    return StatusOk;
}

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

// The device-information block of a camera reporting kDefaultCapabilityCount entries.
constexpr std::size_t kDeviceInfoBytes = camdb::device_info::blockSize(camdb::kDefaultCapabilityCount);

[[gnu::noipa]] int32_t floorResetByConnection(HostCamera* camera, uint32_t connection,
                                              std::span<const CatalogueRow> rows, const AllocationPlan& plan,
                                              Blocks& out) noexcept {
    uint8_t descriptor[camdb::descriptor::kSize];
    const int32_t status = camera->GetCameraDescriptor(connection, descriptor);
    if (status != StatusOk) return status;
    const char* name = reinterpret_cast<const char*>(descriptor + camdb::descriptor::kModelName);
    if (findByName(rows, name) != nullptr) return allocateLike(plan, out) ? StatusOk : StatusNotAvailable;

    uint32_t version = 0;
    camera->QueryCamera(connection, camdb::kRequestVersion, &version);
    if (!allocateLike(plan, out)) return StatusNotAvailable;
    for (std::size_t i = 0; i < out.count; ++i)
        if (plan.sizes[i] == kDeviceInfoBytes) {
            camera->QueryCamera(connection, camdb::kRequestDeviceInfo, out.blocks[i]);
            break;
        }
    return StatusOk;
}

// The size-estimate list's length, as entries, from request 27.
inline int32_t estimateEntries(HostCamera* camera, uint32_t connection, uint32_t& n) noexcept {
    const uint32_t param = camdb::kEstimateListParam;
    uint8_t reply[2] = {};
    const int32_t status =
        camera->SendRequest(connection, camdb::kRequestEstimateListLength, sizeof param, &param, sizeof reply, reply);
    if (status != StatusOk) return status;
    const uint32_t length = reply[0] | (reply[1] << 8);
    n = length < BenchCamera::kListHeader ? 0 : (length - BenchCamera::kListHeader) / BenchCamera::kListEntryBytes;
    return StatusOk;
}

// Items 18 and 19 of a live record: the item scan, then the camera's requests.
constexpr uint32_t kEstimateCountItem = 18;
constexpr uint32_t kEstimatesItem = 19;

[[gnu::noipa]] int32_t floorLiveCount(HostCamera* camera, uint32_t connection, uint32_t item, uint32_t* byteCount,
                                      void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    *byteCount = 4;
    if (buffer == nullptr) return StatusOk;
    uint32_t n = 0;
    int32_t status = estimateEntries(camera, connection, n);
    if (status != StatusOk) return status;
    std::memcpy(buffer, &n, sizeof n);
    const uint32_t listBytes = BenchCamera::kListHeader + BenchCamera::kListEntryBytes * n;
    void* list = std::malloc(listBytes);
    if (list == nullptr) return StatusNotAvailable;
    const uint32_t param = camdb::kEstimateListParam;
    status = camera->SendRequest(connection, camdb::kRequestEstimateList, sizeof param, &param, listBytes, list);
    std::free(list);
    return status;
}

[[gnu::noipa]] int32_t floorLiveEstimates(HostCamera* camera, uint32_t connection, uint32_t item,
                                          uint32_t* byteCount, void* buffer) noexcept {
    if (!knownItem(item)) return StatusNotAvailable;
    uint32_t n = 0;
    int32_t status = estimateEntries(camera, connection, n);
    if (status != StatusOk) return status;
    *byteCount = 7 * n;
    if (buffer == nullptr) return StatusOk;
    const uint32_t listBytes = BenchCamera::kListHeader + BenchCamera::kListEntryBytes * n;
    auto* list = static_cast<uint8_t*>(std::malloc(listBytes));
    if (list == nullptr) return StatusNotAvailable;
    const uint32_t param = camdb::kEstimateListParam;
    status = camera->SendRequest(connection, camdb::kRequestEstimateList, sizeof param, &param, listBytes, list);
    auto* result = status == StatusOk ? static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 7)) : nullptr;
    for (uint32_t k = 0; result != nullptr && k < n && status == StatusOk; ++k) {
        const uint8_t* entry = list + BenchCamera::kListHeader + BenchCamera::kListEntryBytes * k;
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

// ---------------------------------------------------------------------------
// The suite.

class Suite {
public:
    Suite() : output_(new uint8_t[kOutputBytes]) { loadCatalogue(); }
    ~Suite() {
        for (CamData* record : records_) RKCamDataRelease(record);
    }
    Suite(const Suite&) = delete;
    Suite& operator=(const Suite&) = delete;

    const std::vector<CaseRow>& rows() const { return rows_; }

    void addRecordCases();
    void addItemCases();
    void addLiveCases();
    void addModelNameListCases();
    void addPropertyCases();

private:
    template <class Library, class Floor>
    void add(const std::string& function, const std::string& input, Budget budget, Library library, Floor floor);

    void loadCatalogue();
    CamData* keepRecord(CamData* record) {
        records_.push_back(record);
        return record;
    }

    void addProperty(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                     const char* model, const int32_t* mode, const std::string& input);
    void checkRows(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                   const int32_t* mode);

    std::unique_ptr<uint8_t[]> output_;
    std::vector<CaseRow> rows_;
    std::vector<uint32_t> ids_;
    std::deque<std::string> texts_;  // stable storage for names and aliases
    std::vector<CatalogueRow> catalogue_;
    std::vector<std::string_view> modelNames_;
    std::vector<CamData*> records_;
    std::deque<BenchCamera> cameras_;
    std::deque<PropertyFloor> propertyFloors_;
    std::deque<Answer> answers_;
    std::deque<int32_t> modes_;
};

template <class Library, class Floor>
void Suite::add(const std::string& function, const std::string& input, Budget budget, Library library, Floor floor) {
    const std::string name = function + " | " + input;
    CaseRow row{function, input, budget, name, name + " | floor"};
    benchmark::RegisterBenchmark(row.libraryName.c_str(), [library](benchmark::State& state) mutable {
        measure(state, library);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(row.floorName.c_str(), [floor](benchmark::State& state) mutable {
        measure(state, floor);
    })->Unit(benchmark::kNanosecond);
    rows_.push_back(std::move(row));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

void Suite::loadCatalogue() {
    for (uint32_t index = 0;; ++index) {
        uint32_t modelId = 0;
        const int32_t status = RKEnumCamModelID(index, &modelId);
        if (status == StatusNoMoreItems) break;
        if (status != StatusOk) fail("RKEnumCamModelID failed at " + std::to_string(index));
        ids_.push_back(modelId);
    }
    if (ids_.empty()) fail("the catalogue is empty");
    for (uint32_t modelId : ids_) {
        CamData* record = nullptr;
        if (RKCamDataResetByID(modelId, &record) != StatusOk) fail("RKCamDataResetByID refused a listed model ID");
        auto text = [&](uint32_t item) {
            const Answer a = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
            if (a.status != StatusOk || a.bytes.empty()) fail("RKGetCamData refused a text item");
            texts_.emplace_back(reinterpret_cast<const char*>(a.bytes.data()));
            return std::string_view(texts_.back());
        };
        const std::string_view name = text(2);
        const std::string_view aliases = text(3);
        catalogue_.push_back({modelId, name, aliases});
        RKCamDataRelease(record);
    }

    uint32_t count = 0;
    if (CDEnumCamModelName(&count, nullptr) != StatusOk) fail("CDEnumCamModelName size query failed");
    std::vector<uint8_t> buffer(4 + kNameSlotBytes * count);
    if (CDEnumCamModelName(&count, buffer.data()) != StatusOk) fail("CDEnumCamModelName failed");
    for (uint32_t i = 0; i < count; ++i) {
        texts_.emplace_back(reinterpret_cast<const char*>(buffer.data() + 4 + kNameSlotBytes * i));
        modelNames_.push_back(texts_.back());
    }
}

// The allocations of one call, as a plan for a floor to repeat; `undo` frees what it made.
template <class Make, class Undo>
AllocationPlan planOf(Make make, Undo undo) {
    startCounting();
    make();
    const AllocationTally tally = stopCounting();
    undo();
    if (tally.allocations > kMaxLoggedAllocations) fail("a call made more allocations than a plan holds");
    AllocationPlan plan;
    plan.count = tally.logged;
    for (std::size_t i = 0; i < plan.count; ++i) {
        if (tally.sizes[i] > kFillBytes) fail("an allocation is larger than the floor's fill");
        plan.sizes[i] = tally.sizes[i];
    }
    return plan;
}

void Suite::addRecordCases() {
    uint32_t* idOut = reinterpret_cast<uint32_t*>(output_.get());
    const uint32_t last = static_cast<uint32_t>(ids_.size() - 1);
    const std::span<const uint32_t> ids = ids_;
    for (auto [index, label] : {std::pair<uint32_t, std::string>{0, "first position 0"},
                                {last, "last position " + std::to_string(last)},
                                {last + 1, "miss, position " + std::to_string(last + 1)}}) {
        add("RKEnumCamModelID", label, Budget::NoAllocation,
            [index, idOut] { return RKEnumCamModelID(index, idOut); },
            [ids, index, idOut] { return floorEnumModelId(ids, index, idOut); });
    }

    const std::span<const CatalogueRow> rows = catalogue_;
    const char* pairName = "RKCamDataResetByID + RKCamDataRelease";
    const uint32_t missingId = 0x70333000;
    for (auto [modelId, label] : {std::pair<uint32_t, std::string>{ids_.front(), "first position, " + hex(ids_.front(), 8)},
                                  {ids_.back(), "last position, " + hex(ids_.back(), 8)},
                                  {missingId, "miss, " + hex(missingId, 8)}}) {
        CamData* made = nullptr;
        const AllocationPlan plan =
            planOf([&] { RKCamDataResetByID(modelId, &made); }, [&] { RKCamDataRelease(made); });
        Blocks check;
        const int32_t floorStatus = floorResetById(rows, modelId, plan, check);
        floorRelease(check);
        CamData* probe = nullptr;
        const int32_t status = RKCamDataResetByID(modelId, &probe);
        RKCamDataRelease(probe);
        if (status != floorStatus) fail(std::string(pairName) + " " + label + ": the floor disagrees");
        add(pairName, label, Budget::Record,
            [modelId] {
                CamData* record = nullptr;
                const int32_t s = RKCamDataResetByID(modelId, &record);
                RKCamDataRelease(record);
                return s;
            },
            [rows, modelId, plan] {
                Blocks blocks;
                const int32_t s = floorResetById(rows, modelId, plan, blocks);
                floorRelease(blocks);
                return s;
            });
    }

    const char* namePair = "RKCamDataResetByModelName + RKCamDataRelease";
    const std::string firstName(catalogue_.front().modelName);
    const std::string lastName(catalogue_.back().modelName);
    for (auto [model, label] : {std::pair<std::string, std::string>{firstName, "first position, " + quoted(firstName)},
                                {lastName, "last position, " + quoted(lastName)},
                                {"Nuvo Orla 90", "alias at position 35, \"Nuvo Orla 90\""},
                                {"Pavo300 MC", "alias at position 39, \"Pavo300 MC\""},
                                {"Fennic Z9", "miss, \"Fennic Z9\""}}) {
        texts_.push_back(model);
        const char* name = texts_.back().c_str();
        CamData* made = nullptr;
        const AllocationPlan plan =
            planOf([&] { RKCamDataResetByModelName(name, &made); }, [&] { RKCamDataRelease(made); });
        Blocks check;
        const int32_t floorStatus = floorResetByModelName(rows, name, plan, check);
        floorRelease(check);
        CamData* probe = nullptr;
        const int32_t status = RKCamDataResetByModelName(name, &probe);
        RKCamDataRelease(probe);
        if (status != floorStatus) fail(std::string(namePair) + " " + label + ": the floor disagrees");
        add(namePair, label, Budget::Record,
            [name] {
                CamData* record = nullptr;
                const int32_t s = RKCamDataResetByModelName(name, &record);
                RKCamDataRelease(record);
                return s;
            },
            [rows, name, plan] {
                Blocks blocks;
                const int32_t s = floorResetByModelName(rows, name, plan, blocks);
                floorRelease(blocks);
                return s;
            });
    }

    const char* connectionPair = "RKCamDataResetByConnection + RKCamDataRelease";
    for (auto [descriptorName, label] :
         {std::pair<std::string, std::string>{firstName, "catalogue model " + quoted(firstName)},
          {"Bench Live X1", "unknown model, record built from the camera"}}) {
        texts_.push_back(descriptorName);
        BenchCamera* camera = &cameras_.emplace_back(texts_.back().c_str());
        const uint32_t connection = 7;
        CamData* made = nullptr;
        const AllocationPlan plan = planOf([&] { RKCamDataResetByConnection(camera, connection, &made); },
                                           [&] { RKCamDataRelease(made); });
        add(connectionPair, label, Budget::Record,
            [camera] {
                CamData* record = nullptr;
                const int32_t s = RKCamDataResetByConnection(camera, connection, &record);
                RKCamDataRelease(record);
                return s;
            },
            [camera, rows, plan] {
                Blocks blocks;
                const int32_t s = floorResetByConnection(camera, connection, rows, plan, blocks);
                floorRelease(blocks);
                return s;
            });
    }

    add("RKCamDataRelease", "null record", Budget::NoAllocation, [] { return RKCamDataRelease(nullptr); },
        [] {
            Blocks none;
            return floorRelease(none);
        });
}

void Suite::addItemCases() {
    uint8_t* out = output_.get();
    // The catalogue entry with the longest lists (four image sizes, 13 estimates),
    // and one with an alias list for the text items.
    const std::pair<std::size_t, std::vector<uint32_t>> subjects[] = {
        {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {35, {2, 3}},
    };
    for (const auto& [position, items] : subjects) {
        if (position >= catalogue_.size()) fail("the catalogue is shorter than expected");
        CamData* record = nullptr;
        if (RKCamDataResetByID(catalogue_[position].modelId, &record) != StatusOk) fail("no record for an item case");
        keepRecord(record);
        for (uint32_t item : items) {
            const Answer answer = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
            if (answer.status != StatusOk) fail("RKGetCamData refused item " + std::to_string(item));
            const std::string label = "item " + std::to_string(item) + " of " + quoted(catalogue_[position].modelName) +
                                      " (" + std::to_string(answer.size) + " bytes)";
            const Answer* prepared = &answers_.emplace_back(answer);
            uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
            add("RKGetCamData", label, Budget::Floor2x,
                [record, item, count, out] { return RKGetCamData(record, item, count, out); },
                [prepared, item, count, out] { return floorItem(*prepared, item, count, out); });
        }
    }
}

void Suite::addLiveCases() {
    BenchCamera* camera = &cameras_.emplace_back("Bench Live X1");
    const uint32_t connection = 7;
    CamData* record = nullptr;
    if (RKCamDataResetByConnection(camera, connection, &record) != StatusOk) fail("no live record");
    keepRecord(record);
    uint8_t* out = output_.get();
    uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
    for (uint32_t item : {kEstimateCountItem, kEstimatesItem}) {
        const auto floorFn = item == kEstimateCountItem ? floorLiveCount : floorLiveEstimates;
        const Answer library = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
        const Answer floor = answerOf([&](uint32_t* n, void* b) { return floorFn(camera, connection, item, n, b); });
        if (!sameAnswer(library, floor)) fail("live item " + std::to_string(item) + ": the floor disagrees");
        for (bool sizeQuery : {true, false}) {
            void* buffer = sizeQuery ? nullptr : out;
            const std::string label = "item " + std::to_string(item) + " of a live record, " +
                                      std::to_string(BenchCamera::kEstimateEntries) + " estimates, " +
                                      (sizeQuery ? "size query" : "full call");
            add("RKGetCamData", label, Budget::Live,
                [record, item, count, buffer] { return RKGetCamData(record, item, count, buffer); },
                [camera, floorFn, item, count, buffer] { return floorFn(camera, connection, item, count, buffer); });
        }
    }
}

void Suite::addModelNameListCases() {
    const std::span<const std::string_view> names = modelNames_;
    uint8_t* out = output_.get();
    uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
    const uint32_t n = static_cast<uint32_t>(names.size());
    if (4 + kNameSlotBytes * n > kOutputBytes - 4) fail("the model-name list outgrew the output buffer");
    add("CDEnumCamModelName", "size query", Budget::NoAllocation, [count] { return CDEnumCamModelName(count, nullptr); },
        [names, count] { return floorEnumModelNames(names, count, nullptr); });
    add("CDEnumCamModelName", "full call, " + std::to_string(n) + " names", Budget::NoAllocation,
        [count, out, n] {
            *count = n;
            return CDEnumCamModelName(count, out);
        },
        [names, count, out, n] {
            *count = n;
            return floorEnumModelNames(names, count, out);
        });
}

// ---------------------------------------------------------------------------
// Properties.

using PropertyFn = int32_t (*)(const char*, uint32_t, uint32_t*, void*, const int32_t*);

PropertyFn propertyFunction(bool value) { return value ? CDGetDevicePropValue : CDGetDevicePropDesc; }

std::string propertyFunctionName(uint16_t code, bool value) {
    return std::string(value ? "CDGetDevicePropValue " : "CDGetDevicePropDesc ") + hex(code, 4);
}

// Every row of the floor's list must be answered by the library, and no other
// known name: so the floor scans the rows the library scans.
void Suite::checkRows(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                      const int32_t* mode) {
    const PropertyFn fn = propertyFunction(value);
    const std::vector<std::string_view>& answered = table.names.empty() ? table.keys : table.names;
    std::vector<std::string_view> candidates = flatten(kRowKeys);
    for (std::string_view name : modelNames_) candidates.push_back(name);
    for (std::string_view extra : {"ShootingModeM", "Not K7", "Not K7 Exp", "K7 Exp", "Open", "Max"})
        candidates.push_back(extra);
    for (std::string_view key : answered) candidates.push_back(key);
    for (std::string_view candidate : candidates) {
        const std::string name(candidate);
        uint32_t size = 0;
        const int32_t library = fn(name.c_str(), code, &size, nullptr, mode);
        const int32_t floor = floorFn(table, name.c_str(), mode, &size, nullptr);
        if (library != floor)
            fail(propertyFunctionName(code, value) + ": the floor's rows and the library's differ at " + quoted(name));
    }
}

void Suite::addProperty(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                        const char* model, const int32_t* mode, const std::string& input) {
    const PropertyFn fn = propertyFunction(value);
    PropertyFloor* floor = &propertyFloors_.emplace_back(table);
    floor->answer = answerOf([&](uint32_t* n, void* b) { return fn(model, code, n, b, mode); });
    const Answer check = answerOf([&](uint32_t* n, void* b) { return floorFn(*floor, model, mode, n, b); });
    const std::string function = propertyFunctionName(code, value);
    if (!sameAnswer(floor->answer, check)) fail(function + " " + input + ": the floor disagrees");

    uint8_t* out = output_.get();
    uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
    for (bool sizeQuery : {true, false}) {
        void* buffer = sizeQuery ? nullptr : out;
        const std::string label = input + ", " + (sizeQuery ? "size query" : "full call");
        add(function, label, Budget::Floor2x,
            [fn, model, code, count, buffer, mode] { return fn(model, code, count, buffer, mode); },
            [floorFn, floor, model, mode, count, buffer] { return floorFn(*floor, model, mode, count, buffer); });
    }
}

void Suite::addPropertyCases() {
    // A name no table holds.
    static const char kMiss[] = "Fennic Z9";

    // One line per property code: its table, the floor that scans it, whether the
    // value function answers it, and the mode values of the first-row, last-row and
    // miss cases (-1: a null mode pointer).
    struct Property {
        uint16_t code;
        bool value;
        PropertyFloorFn floor;
        std::vector<std::string_view> keys;   // rows, or the names the key mapping takes
        std::vector<std::string_view> names;  // the mapping's names, where it has one
        std::vector<std::string_view> rows;   // the mapped rows
        int32_t firstMode, lastMode;
    };
    const std::vector<std::string_view> none;
    const Property properties[] = {
        {0x0001, true,  floorDirect,      flatten(kRowKeys, k0001Omits), none, none, -1, -1},
        {0x5A01, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0x5A02, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0xD00A, false, floorModeKey,     flatten(kD00aKeys),            flatten(kD00aModeMNames), none, -1, -1},
        {0xD00C, false, floorDirect,      flatten(kD00cKeys),            none, none, -1, -1},
        {0xD00D, false, floorDirect,      flatten(kK6K5K7K8Groups),      none, none, -1, -1},
        {0xD010, false, floorDirect,      flatten(kD010Keys),            none, none, -1, -1},
        {0xD011, false, floorDirect,      flatten(kD011Keys),            none, none, -1, -1},
        {0xD012, false, floorDirect,      flatten(kK6K5K7K8Groups),      none, none, -1, -1},
        {0xD013, false, floorDirect,      flatten(kD013Keys),            none, none, -1, -1},
        {0xD01C, false, floorMappedKey,   flatten(kD01cNames),           flatten(kD01cNames), flatten(kD01cRows), -1, 4},
        {0xD01D, false, floorDirect,      flatten(kGroupKeys),           none, none, -1, -1},
        {0xD01E, false, floorModeRow,     flatten(kGroupKeys),           flatten(kGroupKeys), flatten(kD01eRows), 0x7FFF, 0x7FFE},
        {0xD01F, false, floorDirect,      flatten(kD01fKeys),            none, none, -1, -1},
        {0xD02C, false, floorImageTypes,  flatten(kRowKeys),             none, none, -1, -1},
        {0xD02C, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0xD02D, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0xD032, true,  floorDirect,      modelNames_,                   none, none, -1, -1},
        {0xD040, false, floorModeChecked, flatten(kD040Keys),            none, none, 1, 1},
        {0xD041, false, floorDirect,      flatten(kD041Keys),            none, none, -1, -1},
        {0xD046, true,  floorDirect,      flatten(kRowKeys, kD046Omits), none, none, -1, -1},
        {0xD047, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0xD048, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
        {0xD049, true,  floorDirect,      flatten(kRowKeys),             none, none, -1, -1},
    };

    auto modePointer = [&](int32_t mode) -> const int32_t* {
        if (mode < 0) return nullptr;
        return &modes_.emplace_back(mode);
    };
    auto modeText = [](int32_t mode) { return mode < 0 ? std::string() : ", mode " + hex(uint32_t(mode), 1); };

    for (const Property& p : properties) {
        PropertyFloor table;
        table.code = p.code;
        table.keys = p.keys;
        table.names = p.names;
        table.rows = p.rows;
        // Codes that both functions answer are listed once, for the description;
        // 0xD02C's two functions scan differently and are listed apart.
        const bool both = p.value && p.code != 0xD02C;
        for (bool value : {false, true}) {
            if (value ? !p.value : (p.value && !both)) continue;
            const std::string_view first = p.keys.front();
            const std::string_view last = p.keys.back();
            texts_.emplace_back(first);
            const char* firstName = texts_.back().c_str();
            texts_.emplace_back(last);
            const char* lastName = texts_.back().c_str();
            const int32_t* firstMode = modePointer(p.firstMode);
            const int32_t* lastMode = modePointer(p.lastMode);
            checkRows(p.code, value, p.floor, table, firstMode);
            addProperty(p.code, value, p.floor, table, firstName, firstMode,
                        "first row " + quoted(first) + modeText(p.firstMode));
            addProperty(p.code, value, p.floor, table, lastName, lastMode,
                        "last row " + quoted(last) + modeText(p.lastMode));
            addProperty(p.code, value, p.floor, table, kMiss, firstMode, "miss " + quoted(kMiss) + modeText(p.firstMode));
            if (p.code == 0xD00A) {
                // The longest path: the last mode-4 name, mapped, then the last row.
                const int32_t* mode4 = modePointer(4);
                texts_.emplace_back(p.names.back());
                addProperty(p.code, value, p.floor, table, texts_.back().c_str(), mode4,
                            "mapped " + quoted(p.names.back()) + ", mode 4");
            }
        }
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // Our own option, taken out before the library sees the rest.
    std::string markdownPath;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.rfind("--markdown=", 0) == 0)
            markdownPath = std::string(arg.substr(std::strlen("--markdown=")));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::countingReachesLibrary()) bench::fail("allocation counting does not see the library's allocations");

    bench::Suite suite;
    suite.addRecordCases();
    suite.addItemCases();
    suite.addLiveCases();
    suite.addModelNameListCases();
    suite.addPropertyCases();

    bench::MarkdownReporter reporter(suite.rows(), markdownPath);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
