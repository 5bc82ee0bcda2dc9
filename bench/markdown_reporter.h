// Prints the console report as usual and, at the end, writes the table of every
// function against its floor as Markdown.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// What a case is held to.
enum class Budget {
    Floor,         // a property call or a stored-path item: within 1.5x of its floor, no allocation
    NoAllocation,  // the enumerations and the release of nothing: no allocation
    Record,        // makes (and releases) a record: within 2x of its floor, no more allocations than it
    Live,          // asks a camera: within 2x of its floor, no more allocations than it
};

// One row of the table: a library benchmark and the floor benchmark beside it.
struct CaseRow {
    std::string function;
    std::string input;
    Budget budget;
    std::string libraryName;  // the registered benchmark names
    std::string floorName;
    std::function<int32_t()> library;  // one call of each, outside the timed loops
    std::function<int32_t()> floor;
};

class MarkdownReporter : public benchmark::ConsoleReporter {
public:
    MarkdownReporter(const std::vector<CaseRow>& rows, std::string path) : rows_(rows), path_(std::move(path)) {}

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

    // Whether every case met its budget (known after Finalize).
    bool allWithinBudget() const { return withinBudget_; }

private:
    struct Figure {
        double cpuNs = 0;
        double allocations = 0;
        int64_t repetitions = 0;
    };

    std::string machine_;
    const std::vector<CaseRow>& rows_;
    std::string path_;
    std::map<std::string, Figure> figures_;
    bool withinBudget_ = true;
};

}  // namespace bench
