/*
 * Turns a Google Benchmark run into a Markdown table that sets the time and allocations of a
 * library call beside those of its floor, with a summary below. ReportContext stores a sentence
 * about the machine, ReportRuns keeps one figure per benchmark name in figures_, and Finalize
 * joins those figures to the rows through their two registered names. The three must run in that
 * order, because Finalize only reads what the earlier two stored. Each also passes its call on to
 * ConsoleReporter, so the console report still appears.
 */
#include "bench/markdown_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace bench {
namespace {

// The ratios to the floor a case may reach: property calls and stored-path items,
// and the calls that allocate by design (record creation, the live path).
constexpr double kFloorBudget = 1.5;
constexpr double kAllocatingBudget = 2.0;
// What the median ratio of the property calls and stored-path items aims at.
constexpr double kMedianGoal = 1.15;

// The processor's name as the kernel reports it.
std::string processorName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            // For "model name\t: X" the colon is at 11 and the name starts at 13. A line without a
            // colon carries npos through to start, and the search goes on.
            const auto colon = line.find(':');
            const auto start = colon == std::string::npos ? colon : line.find_first_not_of(" \t", colon + 1);
            if (start != std::string::npos) return line.substr(start);
        }
    // Also reached when the file cannot be opened, since getline then fails at once.
    return "unknown processor";
}

std::string cacheSizes(const benchmark::CPUInfo& cpu) {
    std::ostringstream out;
    for (std::size_t i = 0; i < cpu.caches.size(); ++i) {
        const auto& c = cpu.caches[i];
        // A unified cache gets no letter, so a level 2 cache reads "L2" where a level 1 data cache
        // reads "L1d".
        const char* type = c.type == "Data" ? "d" : c.type == "Instruction" ? "i" : "";
        out << (i ? ", " : "") << "L" << c.level << type << " " << c.size / 1024 << " KiB";
    }
    return out.str();
}

std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Allocations per call: whole numbers as such, anything else with two decimals.
std::string allocationCount(double value) {
    // Adding 0.5 and truncating rounds to nearest for counts that are not negative. 2.004 is
    // within 0.005 of 2 and prints as "2"; 2.4 prints as "2.40".
    const double rounded = static_cast<double>(static_cast<long long>(value + 0.5));
    return std::abs(value - rounded) < 0.005 ? number(rounded, 0) : number(value, 2);
}

// The ratio a case may reach, or 0 for none.
double ratioBudget(Budget budget) {
    switch (budget) {
    case Budget::Floor: return kFloorBudget;
    case Budget::NoAllocation: return 0;
    case Budget::Record:
    case Budget::Live: return kAllocatingBudget;
    }
    // Reached only for a value outside the enumerators; like NoAllocation it then has no ratio
    // limit, because Finalize tests for a limit above 0.
    return 0;
}

// The budget as the table states it; the allocating cases name their floor's allocations.
std::string budgetText(Budget budget, double floorAllocations) {
    switch (budget) {
    case Budget::Floor: return number(kFloorBudget, 1) + "x, none";
    case Budget::NoAllocation: return "none";
    case Budget::Record:
    case Budget::Live: return number(kAllocatingBudget, 0) + "x, " + allocationCount(floorAllocations) + " allocations";
    }
    return "";
}

// Takes a copy, so sorting leaves the caller's ratios in row order. For 1.0, 1.2, 1.4 and 1.8, mid
// is 2 and the result is (1.2 + 1.4) / 2 = 1.3.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// How a group of cases did against its ratio budget.
struct GroupTally {
    int cases = 0;
    int withinRatio = 0;
    int withinAllocations = 0;
    std::vector<double> ratios;
    double worstRatio = 0;
    std::string worst;

    void add(const CaseRow& row, double ratio, bool ratioOver, bool allocationOver) {
        ++cases;
        withinRatio += !ratioOver;
        withinAllocations += !allocationOver;
        ratios.push_back(ratio);
        // The comparison is strict, so on a tie the earlier row stays the worst.
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = row.function + ", " + row.input;
        }
    }
    std::string slowest() const { return "the slowest " + worst + ", " + number(worstRatio, 2) + "x"; }
};

}  // namespace

bool MarkdownReporter::ReportContext(const Context& context) {
    const benchmark::CPUInfo& cpu = context.cpu_info;
    std::ostringstream out;
    std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    out << "Measured " << date << " on " << processorName() << ", " << cpu.num_cpus << " CPUs at "
        << number(cpu.cycles_per_second / 1e6, 0) << " MHz (" << cacheSizes(cpu) << ")";
    // The load average is left out unless all three values are there, which keeps the indexing
    // below in range.
    if (cpu.load_avg.size() == 3)
        out << ", load average " << number(cpu.load_avg[0], 2) << " " << number(cpu.load_avg[1], 2) << " "
            << number(cpu.load_avg[2], 2) << " at the start";
    out << "; libcamdb.so built " << CAMDB_BENCH_BUILD_TYPE << " with GCC " << __VERSION__ << ".";
    machine_ = out.str();
    return ConsoleReporter::ReportContext(context);
}

void MarkdownReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred) continue;
        // The median of the repetitions, or the single run when there are none.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With repetitions, the individual runs also arrive here, each carrying the repetition
        // count; this test drops them so that only the median is kept.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        Figure figure;
        // The adjusted time is per iteration in the run's own unit. The multipliers are units per
        // second, so 2.5 us becomes 2.5 * 1e9 / 1e6 = 2500 ns.
        figure.cpuNs = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                       benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto allocs = run.counters.find("allocs");
        // A benchmark without this counter keeps the default of 0 allocations.
        if (allocs != run.counters.end()) figure.allocations = allocs->second.value;
        figure.repetitions = run.repetitions;
        // The function name carries no repetition or aggregate suffix, so it can match the names
        // in CaseRow. A later run of the same name replaces the earlier figure.
        figures_[run.run_name.function_name] = figure;
    }
}

void MarkdownReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostringstream out;
    int64_t repetitions = 0;
    for (const auto& [name, figure] : figures_) repetitions = std::max(repetitions, figure.repetitions);

    // The floor of 1 covers an empty figures_, where the maximum is still 0.
    out << machine_ << " Each time is the median CPU time per call of " << std::max<int64_t>(repetitions, 1)
        << " repetitions; a floor is the least work the same answer needs (see Method).\n\n";
    out << "| Function | Input | ns per call | floor ns | x floor | allocations | budget |\n";
    out << "|---|---|--:|--:|--:|--:|---|\n";

    int budgeted = 0, within = 0;
    GroupTally answers, allocating;  // property calls and stored-path items; records and the live path
    for (const CaseRow& row : rows_) {
        const auto lib = figures_.find(row.libraryName);
        const auto floor = figures_.find(row.floorName);
        if (lib == figures_.end() || floor == figures_.end()) continue;  // filtered out of this run
        // A floor time of 0 gives ratio 0 instead of a division by zero, and such a row cannot be
        // over its ratio limit.
        const double ratio = floor->second.cpuNs > 0 ? lib->second.cpuNs / floor->second.cpuNs : 0;
        const double ratioLimit = ratioBudget(row.budget);
        const bool ratioOver = ratioLimit > 0 && ratio > ratioLimit;
        // The allocating cases may make as many allocations as their floor, the others none.
        const double allowed = row.budget == Budget::Record || row.budget == Budget::Live ? floor->second.allocations : 0;
        // The margin matches the rounding in allocationCount: with 2 allowed, 2.004 prints as "2"
        // and passes, while 2.01 is over.
        const bool allocationOver = lib->second.allocations >= allowed + 0.005;
        ++budgeted;
        within += !ratioOver && !allocationOver;
        // NoAllocation rows join neither tally; they count only in the totals of budgeted pairs.
        if (row.budget == Budget::Floor) answers.add(row, ratio, ratioOver, allocationOver);
        if (row.budget == Budget::Record || row.budget == Budget::Live) allocating.add(row, ratio, ratioOver, allocationOver);
        // Only ever cleared, so one row over budget decides allWithinBudget, which is true until
        // this loop has run.
        if (ratioOver || allocationOver) withinBudget_ = false;
        out << "| " << row.function << " | " << row.input << " | " << number(lib->second.cpuNs, 1) << " | "
            << number(floor->second.cpuNs, 1) << " | " << number(ratio, 2) << (ratioOver ? " **over**" : "")
            << " | " << allocationCount(lib->second.allocations) << (allocationOver ? " **over**" : "") << " | "
            << budgetText(row.budget, floor->second.allocations) << " |\n";
    }
    out << "\n" << within << " of " << budgeted << " budgeted pairs are within budget.";
    if (answers.cases > 0)
        out << " Property calls and stored-path items: " << answers.withinRatio << " of " << answers.cases
            << " within " << number(kFloorBudget, 1) << "x of their floor, median ratio "
            << number(medianOf(answers.ratios), 2) << " (goal: at most " << number(kMedianGoal, 2) << "), "
            << answers.slowest() << "; " << answers.withinAllocations << " of " << answers.cases
            << " make no heap allocation.";
    // Skipped for an empty group, as slowest() would have no row to name.
    if (allocating.cases > 0)
        out << " Record creation and the live path: " << allocating.withinRatio << " of " << allocating.cases
            << " within " << number(kAllocatingBudget, 0) << "x of their floor, " << allocating.slowest() << "; "
            << allocating.withinAllocations << " of " << allocating.cases
            << " make no more allocations than their floor.";
    out << "\n";

    if (path_.empty()) {
        std::cout << "\n" << out.str();
        return;
    }
    std::ofstream file(path_);
    file << out.str();
    std::cout << "\nMarkdown table written to " << path_ << "\n";
}

}  // namespace bench
