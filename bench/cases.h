// The suite: registers the cases with Google Benchmark, each exported function
// beside its floor, and holds what they use (records, cameras, prepared answers),
// so it must outlive the run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_camera.h"
#include "bench/floors.h"
#include "bench/markdown_reporter.h"
#include "camdb/camdb.h"

namespace bench {

// Reports what went wrong and ends the program.
[[noreturn]] void fail(const std::string& what);

class Suite {
public:
    Suite();
    ~Suite();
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
    template <class Make, class Floor>
    void addRecordCase(const std::string& function, const std::string& input, Make make, Floor floor);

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

}  // namespace bench
