// The cases: every exported function on representative inputs, each registered
// beside its floor, with the heap allocations of each call counted as it runs.
// Before anything is timed, every floor is checked to give the same status and
// bytes as the library for its input, and every floor's row list to hold exactly
// the rows the library answers.
#include "bench/cases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bench/property_keys.h"
#include "camdb/camdb.h"
#include "camdb/properties.hpp"

namespace bench {

// Exits with status 2 through std::exit, which does not unwind the stack: local objects in the
// callers are not destroyed, so nothing they hold is released on this path. Callers rely on it not
// returning and go on to use the value they have just checked.
void fail(const std::string& what) {
    std::fprintf(stderr, "camdb_bench: %s\n", what.c_str());
    std::exit(2);
}

namespace {

// The answer buffer every call writes into: larger than any answer.
constexpr std::size_t kOutputBytes = 16384;

// Times a call, with its allocations counted.
template <class Call>
void measure(benchmark::State& state, Call& call) {
    // Counting brackets the whole loop instead of each call, so starting and stopping the counter
    // adds nothing to an iteration's time. The tally is therefore a total, turned into a per-call
    // figure below.
    startCounting();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    const AllocationTally tally = stopCounting();
    // Dividing as doubles keeps a fractional average: 3000 allocations over 1000 iterations report
    // 3, and 1500 report 1.5. A run with no iterations reports 0 instead of dividing by zero.
    state.counters["allocs"] =
        state.iterations() > 0 ? static_cast<double>(tally.allocations) / static_cast<double>(state.iterations()) : 0;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// `digits` is a minimum width, padded with zeros, not a limit: hex(1, 4) gives 0x0001 and
// hex(0x7FFF, 1) gives 0x7FFF. A 32-bit value needs at most 8 digits, which with the prefix and
// terminator makes 11 of the 16 bytes.
std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The allocations of one call, as a plan for a floor to repeat; `undo` frees what it made.
template <class Make, class Undo>
AllocationPlan planOf(Make make, Undo undo) {
    // Only make() runs while counting is on. undo() has to wait until the tally is taken, so that
    // nothing the release does can enter the plan.
    startCounting();
    make();
    const AllocationTally tally = stopCounting();
    undo();
    // The total is compared, not `logged`, which only says how many sizes were kept. A call that
    // went past the log would otherwise yield a shortened plan, and its floor would repeat too
    // little work.
    if (tally.allocations > kMaxLoggedAllocations) fail("a call made more allocations than a plan holds");
    AllocationPlan plan;
    plan.count = tally.logged;
    for (std::size_t i = 0; i < plan.count; ++i) {
        // A floor fills each block by copying that many bytes from a source of kFillBytes, so a
        // larger size has to be refused here, before any floor runs with the plan.
        if (tally.sizes[i] > kFillBytes) fail("an allocation is larger than the floor's fill");
        plan.sizes[i] = tally.sizes[i];
    }
    return plan;
}

using PropertyFn = int32_t(CAMDB_CALL*)(const char*, uint32_t, uint32_t*, void*, const int32_t*);

// Both exported functions share one signature, so the property cases can treat the value and the
// description lookup as the same kind of call and choose between them with a flag.
PropertyFn propertyFunction(bool value) { return value ? CDGetDevicePropValue : CDGetDevicePropDesc; }

std::string propertyFunctionName(uint16_t code, bool value) {
    return std::string(value ? "CDGetDevicePropValue " : "CDGetDevicePropDesc ") + hex(code, 4);
}

}  // namespace

// The catalogue is read during construction because the add methods take their inputs from it:
// first and last IDs, model names and positions. They can then be called in any order.
Suite::Suite() : output_(new uint8_t[kOutputBytes]) { loadCatalogue(); }

// Frees only the records handed to keepRecord, whose raw pointers the registered closures hold.
// The record-making cases release their own on each call and never put them in this list.
Suite::~Suite() {
    for (CamData* record : records_) RKCamDataRelease(record);
}

template <class Library, class Floor>
void Suite::add(const std::string& function, const std::string& input, Budget budget, Library library, Floor floor) {
    // The two benchmark names differ only in the " | floor" ending. They are stored in the row
    // together with the function, input and budget, so a timing can be matched to its row by name.
    const std::string name = function + " | " + input;
    CaseRow row{function, input, budget, name, name + " | floor", library, floor};
    // The callable is captured by value because the parameter is gone by the time the benchmark
    // runs. The closure is mutable since measure() takes the call by non-const reference.
    benchmark::RegisterBenchmark(row.libraryName.c_str(), [library](benchmark::State& state) mutable {
        measure(state, library);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(row.floorName.c_str(), [floor](benchmark::State& state) mutable {
        measure(state, floor);
    })->Unit(benchmark::kNanosecond);
    // The row is moved only now because both registrations above read their names from it.
    rows_.push_back(std::move(row));
}

// A record maker beside its floor, each making a record and releasing it. The floor
// repeats the allocations the library made for the same input and must give the
// same status. make(&record) and floor(plan, blocks) make one record, or none.
template <class Make, class Floor>
void Suite::addRecordCase(const std::string& function, const std::string& input, Make make, Floor floor) {
    // Captured by reference in both closures below: the maker writes the pointer and the release
    // reads it afterwards. It starts null, so a maker that leaves it untouched leads to a release
    // of null, the same call the "null record" case times.
    CamData* made = nullptr;
    const AllocationPlan plan = planOf([&] { make(&made); }, [&] { RKCamDataRelease(made); });
    Blocks check;
    // The floor needs the finished plan, so the library has to run first. Its blocks are released
    // at once, since this run is only for the status.
    const int32_t floorStatus = floor(plan, check);
    floorRelease(check);
    CamData* probe = nullptr;
    // The maker runs a second time because planOf discards the status of the first run. The two
    // statuses are compared before add(), so a floor that disagrees is never registered.
    const int32_t status = make(&probe);
    RKCamDataRelease(probe);
    if (status != floorStatus) fail(function + " " + input + ": the floor disagrees");
    add(function, input, Budget::Record,
        [make] {
            // The pointer is fresh and null on each iteration. If it were kept between iterations,
            // a failing call that did not write it would leave the previous, already released
            // record to be released again.
            CamData* record = nullptr;
            const int32_t s = make(&record);
            RKCamDataRelease(record);
            return s;
        },
        [floor, plan] {
            // A new Blocks starts with a count of 0, so each iteration releases only what this
            // call of the floor allocated. The plan is captured by copy because the original is
            // local to addRecordCase.
            Blocks blocks;
            const int32_t s = floor(plan, blocks);
            floorRelease(blocks);
            return s;
        });
}

void Suite::loadCatalogue() {
    // The loop has no bound of its own: the library ends it with StatusNoMoreItems. Another status
    // that is not StatusOk stops the program, so a partial catalogue is never taken for the full
    // one.
    for (uint32_t index = 0;; ++index) {
        uint32_t modelId = 0;
        const int32_t status = RKEnumCamModelID(index, &modelId);
        if (status == StatusNoMoreItems) break;
        if (status != StatusOk) fail("RKEnumCamModelID failed at " + std::to_string(index));
        ids_.push_back(modelId);
    }
    // Later code relies on this: addRecordCases takes front() and back(), and computes size() - 1,
    // which would wrap around for an empty list.
    if (ids_.empty()) fail("the catalogue is empty");
    for (uint32_t modelId : ids_) {
        CamData* record = nullptr;
        if (RKCamDataResetByID(modelId, &record) != StatusOk) fail("RKCamDataResetByID refused a listed model ID");
        // Copies a text item into texts_ and returns a view of the copy. texts_ is a deque, so
        // appending leaves the earlier strings where they are; in a vector, growth would move
        // them, and views of short strings stored inside the string object would dangle.
        auto text = [&](uint32_t item) {
            const Answer a = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
            if (a.status != StatusOk || a.bytes.empty()) fail("RKGetCamData refused a text item");
            // The text is read up to its terminator, not to the byte count. An empty answer is
            // refused above because it would have no terminator to stop at.
            texts_.emplace_back(reinterpret_cast<const char*>(a.bytes.data()));
            return std::string_view(texts_.back());
        };
        // Both views point into texts_ and not into the record, which is why the record can be
        // released at the end of this iteration while the catalogue row lives on.
        const std::string_view name = text(2);
        const std::string_view aliases = text(3);
        catalogue_.push_back({modelId, name, aliases});
        RKCamDataRelease(record);
    }

    uint32_t count = 0;
    if (CDEnumCamModelName(&count, nullptr) != StatusOk) fail("CDEnumCamModelName size query failed");
    // The layout is a 4-byte count followed by fixed slots of kNameSlotBytes, so 40 names take 4 +
    // 260 * 40 = 10404 bytes. `count` still holds the answer to the size query when it is passed
    // to the second call.
    std::vector<uint8_t> buffer(4 + kNameSlotBytes * count);
    if (CDEnumCamModelName(&count, buffer.data()) != StatusOk) fail("CDEnumCamModelName failed");
    for (uint32_t i = 0; i < count; ++i) {
        // Slot i starts at 4 + 260 * i, so the name at index 2 is at byte 524. Each name is copied
        // because `buffer` is gone when this method returns, while modelNames_ keeps views.
        texts_.emplace_back(reinterpret_cast<const char*>(buffer.data() + 4 + kNameSlotBytes * i));
        modelNames_.push_back(texts_.back());
    }
}

void Suite::addRecordCases() {
    uint32_t* idOut = reinterpret_cast<uint32_t*>(output_.get());
    // `last + 1` is the first index past the end, the one at which loadCatalogue was told there
    // were no more items, so it serves as the miss.
    const uint32_t last = static_cast<uint32_t>(ids_.size() - 1);
    // The closures copy the span, not the IDs, so ids_ must not grow or shrink once the cases are
    // registered. The same holds for the span over catalogue_ below.
    const std::span<const uint32_t> ids = ids_;
    for (auto [index, label] : {std::pair<uint32_t, std::string>{0, "first position 0"},
                                {last, "last position " + std::to_string(last)},
                                {last + 1, "miss, position " + std::to_string(last + 1)}}) {
        add("RKEnumCamModelID", label, Budget::NoAllocation,
            [index, idOut] { return RKEnumCamModelID(index, idOut); },
            [ids, index, idOut] { return floorEnumModelId(ids, index, idOut); });
    }

    const std::span<const CatalogueRow> rows = catalogue_;
    const uint32_t missingId = 0x70333000;
    for (auto [modelId, label] : {std::pair<uint32_t, std::string>{ids_.front(), "first position, " + hex(ids_.front(), 8)},
                                  {ids_.back(), "last position, " + hex(ids_.back(), 8)},
                                  {missingId, "miss, " + hex(missingId, 8)}}) {
        addRecordCase(
            "RKCamDataResetByID + RKCamDataRelease", label,
            [modelId](CamData** record) { return RKCamDataResetByID(modelId, record); },
            [rows, modelId](const AllocationPlan& plan, Blocks& blocks) {
                return floorResetById(rows, modelId, plan, blocks);
            });
    }

    const std::string firstName(catalogue_.front().modelName);
    const std::string lastName(catalogue_.back().modelName);
    for (auto [model, label] : {std::pair<std::string, std::string>{firstName, "first position, " + quoted(firstName)},
                                {lastName, "last position, " + quoted(lastName)},
                                {"Nuvo Orla 90", "alias at position 35, \"Nuvo Orla 90\""},
                                {"Pavo300 MC", "alias at position 39, \"Pavo300 MC\""},
                                {"Fennic Z9", "miss, \"Fennic Z9\""}}) {
        // The loop's string dies with the loop, but the closures keep a plain pointer to use
        // during the run. The copy in texts_ gives that pointer storage that lasts as long as the
        // suite.
        texts_.push_back(model);
        const char* name = texts_.back().c_str();
        addRecordCase(
            "RKCamDataResetByModelName + RKCamDataRelease", label,
            [name](CamData** record) { return RKCamDataResetByModelName(name, record); },
            [rows, name](const AllocationPlan& plan, Blocks& blocks) {
                return floorResetByModelName(rows, name, plan, blocks);
            });
    }

    for (auto [descriptorName, label] :
         {std::pair<std::string, std::string>{firstName, "catalogue model " + quoted(firstName)},
          {"Bench Live X1", "unknown model, record built from the camera"}}) {
        texts_.push_back(descriptorName);
        // The closures keep the camera's address. cameras_ is a deque, so the cameras added later,
        // here and in addLiveCases, do not move this one.
        BenchCamera* camera = &cameras_.emplace_back(texts_.back().c_str());
        // The closures below use this without capturing it, which the language allows for a const
        // integer initialised with a constant and only read by value. A value computed at run time
        // would have to be captured.
        const uint32_t connection = 7;
        addRecordCase(
            "RKCamDataResetByConnection + RKCamDataRelease", label,
            [camera](CamData** record) { return RKCamDataResetByConnection(camera, connection, record); },
            [camera, rows](const AllocationPlan& plan, Blocks& blocks) {
                return floorResetByConnection(camera, connection, rows, plan, blocks);
            });
    }

    // Nothing is made here, so there is no plan to take and add() is called directly. The floor's
    // counterpart is a Blocks with a count of 0.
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
        // The positions are fixed numbers chosen for particular catalogue entries, so they are
        // checked before they are used as an index.
        if (position >= catalogue_.size()) fail("the catalogue is shorter than expected");
        CamData* record = nullptr;
        if (RKCamDataResetByID(catalogue_[position].modelId, &record) != StatusOk) fail("no record for an item case");
        // The closures use this record during the run, long after this method has returned.
        // Handing it to the suite leaves the release to the destructor.
        keepRecord(record);
        for (uint32_t item : items) {
            const Answer answer = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
            if (answer.status != StatusOk) fail("RKGetCamData refused item " + std::to_string(item));
            const std::string label = "item " + std::to_string(item) + " of " + quoted(catalogue_[position].modelName) +
                                      " (" + std::to_string(answer.size) + " bytes)";
            // The floor copies from this prepared answer, so the answer needs a stable address
            // until the run ends. The deque provides that while later items are appended.
            const Answer* prepared = &answers_.emplace_back(answer);
            // The byte count shares the output buffer, in its last four bytes at offset 16380,
            // which is a multiple of 4 and so aligned for a uint32_t. This leaves 16380 bytes for
            // the answer itself; a longer one would overwrite the count.
            uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
            add("RKGetCamData", label, Budget::Floor,
                [record, item, count, out] { return RKGetCamData(record, item, count, out); },
                [prepared, item, count, out] { return floorItem(*prepared, item, count, out); });
        }
    }
}

void Suite::addLiveCases() {
    BenchCamera* camera = &cameras_.emplace_back("Bench Live X1");
    const uint32_t connection = 7;
    CamData* record = nullptr;
    // The library's record and the floor are given the same camera and connection, so both sides
    // put their requests to the same source.
    if (RKCamDataResetByConnection(camera, connection, &record) != StatusOk) fail("no live record");
    keepRecord(record);
    uint8_t* out = output_.get();
    uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
    for (uint32_t item : {kEstimateCountItem, kEstimatesItem}) {
        // Each of the two items has its own floor. Both floors share one signature, so the check
        // and the timed closures below can go through a single pointer.
        const auto floorFn = item == kEstimateCountItem ? floorLiveCount : floorLiveEstimates;
        const Answer library = answerOf([&](uint32_t* n, void* b) { return RKGetCamData(record, item, n, b); });
        const Answer floor = answerOf([&](uint32_t* n, void* b) { return floorFn(camera, connection, item, n, b); });
        // Checked once per item with a size query and a full call, as answerOf makes both. The two
        // cases registered below therefore need no check of their own.
        if (!sameAnswer(library, floor)) fail("live item " + std::to_string(item) + ": the floor disagrees");
        for (bool sizeQuery : {true, false}) {
            // A null buffer is what makes the call a size query; the other arguments are the same
            // in both cases.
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
    // Keeps the list clear of the count in the last four bytes. 62 names need 4 + 260 * 62 = 16124
    // bytes and fit; 63 need 16384, which is more than the 16380 available.
    if (4 + kNameSlotBytes * n > kOutputBytes - 4) fail("the model-name list outgrew the output buffer");
    add("CDEnumCamModelName", "size query", Budget::NoAllocation, [count] { return CDEnumCamModelName(count, nullptr); },
        [names, count] { return floorEnumModelNames(names, count, nullptr); });
    // Both closures set *count to n before each call, as the size query did for the full call in
    // loadCatalogue. The setting cannot be done once at registration, because the other cases
    // write their byte counts to the same four bytes. Both sides pay for the same store, so the
    // comparison stays even.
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

// Every row of the floor's list must be answered by the library, and no other
// known name: so the floor scans the rows the library scans.
void Suite::checkRows(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                      const int32_t* mode) {
    const PropertyFn fn = propertyFunction(value);
    // With a key mapping, the names it takes are what a caller passes as the model, so those are
    // added to the candidates. Without one, the table's own keys are.
    const std::vector<std::string_view>& answered = table.names.empty() ? table.keys : table.names;
    // The candidates reach well beyond the table: the common row keys, the library's model names
    // and a few extra names. That is how a row missing from the floor's list shows up as well as
    // one too many. Duplicates only repeat a comparison.
    std::vector<std::string_view> candidates = flatten(kRowKeys);
    for (std::string_view name : modelNames_) candidates.push_back(name);
    for (std::string_view extra : {"ShootingModeM", "Not K7", "Not K7 Exp", "K7 Exp", "Open", "Max"})
        candidates.push_back(extra);
    for (std::string_view key : answered) candidates.push_back(key);
    for (std::string_view candidate : candidates) {
        // The functions take C strings and a string_view need not end in a terminator, so each
        // candidate is copied.
        const std::string name(candidate);
        uint32_t size = 0;
        // A size query is enough, since only the statuses are compared here. `table` has no
        // prepared answer yet; the bytes are compared in addProperty, for the inputs that are
        // timed.
        const int32_t library = fn(name.c_str(), code, &size, nullptr, mode);
        const int32_t floor = floorFn(table, name.c_str(), mode, &size, nullptr);
        if (library != floor)
            fail(propertyFunctionName(code, value) + ": the floor's rows and the library's differ at " + quoted(name));
    }
}

void Suite::addProperty(uint16_t code, bool value, PropertyFloorFn floorFn, const PropertyFloor& table,
                        const char* model, const int32_t* mode, const std::string& input) {
    const PropertyFn fn = propertyFunction(value);
    // Each input gets its own copy of the table because the prepared answer differs from input to
    // input. The closures keep its address, which stays valid as the deque grows.
    PropertyFloor* floor = &propertyFloors_.emplace_back(table);
    // The library's answer must be stored before the floor is called on the next line, because the
    // floor serves its bytes from it. The comparison then shows whether the floor's scan leads to
    // the same result for this model and mode.
    floor->answer = answerOf([&](uint32_t* n, void* b) { return fn(model, code, n, b, mode); });
    const Answer check = answerOf([&](uint32_t* n, void* b) { return floorFn(*floor, model, mode, n, b); });
    const std::string function = propertyFunctionName(code, value);
    if (!sameAnswer(floor->answer, check)) fail(function + " " + input + ": the floor disagrees");

    uint8_t* out = output_.get();
    uint32_t* count = reinterpret_cast<uint32_t*>(out + kOutputBytes - 4);
    for (bool sizeQuery : {true, false}) {
        void* buffer = sizeQuery ? nullptr : out;
        const std::string label = input + ", " + (sizeQuery ? "size query" : "full call");
        add(function, label, Budget::Floor,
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
    // An empty `names` list is how a table says it has no mapping: checkRows then takes its
    // candidates from the keys.
    const std::vector<std::string_view> none;
    // No key list here may be empty, since the loop below takes front() and back() of each. Their
    // order matters too: the first and last entries become the shortest and longest scans that are
    // timed.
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
        // A negative value stands for no mode at all, so a null pointer is passed. Other values
        // are stored in a deque, which keeps each address valid until the benchmarks run.
        if (mode < 0) return nullptr;
        return &modes_.emplace_back(mode);
    };
    // A null mode adds nothing to the label. Mode 4 adds ", mode 0x4" and 0x7FFF adds ", mode
    // 0x7FFF", as the width of 1 is only a minimum.
    auto modeText = [](int32_t mode) { return mode < 0 ? std::string() : ", mode " + hex(uint32_t(mode), 1); };

    // The functions the cases time for each code, to hold against the registry.
    std::vector<std::pair<uint16_t, bool>> timed;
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
            // Three examples: 0x0001 has `value` and `both` set, so both passes run. 0xD00D has
            // neither, so only the description pass runs. 0xD02C is listed twice with `both`
            // false: its first entry runs the description pass and its second the value pass, so
            // each function is timed once with its own floor.
            if (value ? !p.value : (p.value && !both)) continue;
            timed.emplace_back(p.code, value);
            const std::string_view first = p.keys.front();
            const std::string_view last = p.keys.back();
            // The table holds views, while the calls need terminated strings that are still there
            // during the run, so the two names are copied into texts_.
            texts_.emplace_back(first);
            const char* firstName = texts_.back().c_str();
            texts_.emplace_back(last);
            const char* lastName = texts_.back().c_str();
            const int32_t* firstMode = modePointer(p.firstMode);
            const int32_t* lastMode = modePointer(p.lastMode);
            // Once per function is enough, because the check tries its own list of names. It uses
            // the first-row mode only; the last-row mode is checked through the answer of its own
            // case.
            checkRows(p.code, value, p.floor, table, firstMode);
            addProperty(p.code, value, p.floor, table, firstName, firstMode,
                        "first row " + quoted(first) + modeText(p.firstMode));
            addProperty(p.code, value, p.floor, table, lastName, lastMode,
                        "last row " + quoted(last) + modeText(p.lastMode));
            // kMiss can be passed directly, with no copy in texts_, because it is static and
            // outlives this method.
            addProperty(p.code, value, p.floor, table, kMiss, firstMode, "miss " + quoted(kMiss) + modeText(p.firstMode));
            // This needs a case of its own: the table entry for this code has -1 for both modes,
            // so the three cases above pass a null mode pointer.
            if (p.code == 0xD00A) {
                // The longest path: the last mode-4 name, mapped, then the last row.
                const int32_t* mode4 = modePointer(4);
                texts_.emplace_back(p.names.back());
                addProperty(p.code, value, p.floor, table, texts_.back().c_str(), mode4,
                            "mapped " + quoted(p.names.back()) + ", mode 4");
            }
        }
    }

    // Every registered code is timed in each function that answers it, and nothing else.
    for (const camdb::PropertyInfo& info : camdb::properties)
        for (bool value : {false, true}) {
            // The registry has one flag per function, so a code is compared twice, once for its
            // description and once for its value. A mismatch in either direction ends the program.
            const bool answers = value ? info.valued : info.described;
            const bool cased = std::find(timed.begin(), timed.end(), std::pair(info.code, value)) != timed.end();
            if (answers != cased)
                fail(propertyFunctionName(info.code, value) + (answers ? ": registered, but no case times it"
                                                                        : ": a case for a function the registry says refuses it"));
        }
    // The loop above visits registered codes only, so a timed code absent from the registry would
    // pass it unnoticed. This loop goes the other way, from the cases to the registry.
    for (const auto& [code, value] : timed)
        if (camdb::findProperty(code) == nullptr) fail(propertyFunctionName(code, value) + ": a case for an unregistered code");
}


}  // namespace bench
