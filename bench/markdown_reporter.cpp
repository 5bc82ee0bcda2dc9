#include "bench/markdown_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace bench {
namespace {

constexpr double kFloorBudget = 2.0;

// The processor's name as the kernel reports it.
std::string processorName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            const auto start = colon == std::string::npos ? colon : line.find_first_not_of(" \t", colon + 1);
            if (start != std::string::npos) return line.substr(start);
        }
    return "unknown processor";
}

std::string cacheSizes(const benchmark::CPUInfo& cpu) {
    std::ostringstream out;
    for (std::size_t i = 0; i < cpu.caches.size(); ++i) {
        const auto& c = cpu.caches[i];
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
    const double rounded = static_cast<double>(static_cast<long long>(value + 0.5));
    return std::abs(value - rounded) < 0.005 ? number(rounded, 0) : number(value, 2);
}

const char* budgetText(Budget budget) {
    switch (budget) {
    case Budget::Floor2x: return "2x, none";
    case Budget::NoAllocation: return "none";
    case Budget::Record: return "record";
    case Budget::Live: return "live";
    }
    return "";
}

}  // namespace

bool MarkdownReporter::ReportContext(const Context& context) {
    const benchmark::CPUInfo& cpu = context.cpu_info;
    std::ostringstream out;
    std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    out << "Measured " << date << " on " << processorName() << ", " << cpu.num_cpus << " CPUs at "
        << number(cpu.cycles_per_second / 1e6, 0) << " MHz (" << cacheSizes(cpu) << ")";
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
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        Figure figure;
        figure.cpuNs = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                       benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto allocs = run.counters.find("allocs");
        if (allocs != run.counters.end()) figure.allocations = allocs->second.value;
        figure.repetitions = run.repetitions;
        figures_[run.run_name.function_name] = figure;
    }
}

void MarkdownReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostringstream out;
    int64_t repetitions = 0;
    for (const auto& [name, figure] : figures_) repetitions = std::max(repetitions, figure.repetitions);

    out << machine_ << " Each time is the median CPU time per call of " << std::max<int64_t>(repetitions, 1)
        << " repetitions; a floor is the least work the same answer needs (see Method).\n\n";
    out << "| Function | Input | ns per call | floor ns | x floor | allocations | budget |\n";
    out << "|---|---|--:|--:|--:|--:|---|\n";

    int budgeted = 0, withinRatio = 0, allocationFree = 0;
    double worstRatio = 0;
    std::string worst;
    for (const CaseRow& row : rows_) {
        const auto lib = figures_.find(row.libraryName);
        const auto floor = figures_.find(row.floorName);
        if (lib == figures_.end() || floor == figures_.end()) continue;  // filtered out of this run
        const double ratio = floor->second.cpuNs > 0 ? lib->second.cpuNs / floor->second.cpuNs : 0;
        const bool ratioOver = row.budget == Budget::Floor2x && ratio > kFloorBudget;
        const bool allocationOver = (row.budget == Budget::Floor2x || row.budget == Budget::NoAllocation) &&
                                    lib->second.allocations >= 0.005;
        if (row.budget == Budget::Floor2x) {
            ++budgeted;
            withinRatio += !ratioOver;
            allocationFree += !allocationOver;
            if (ratio > worstRatio) {
                worstRatio = ratio;
                worst = row.function + ", " + row.input;
            }
        }
        if (ratioOver || allocationOver) withinBudget_ = false;
        out << "| " << row.function << " | " << row.input << " | " << number(lib->second.cpuNs, 1) << " | "
            << number(floor->second.cpuNs, 1) << " | " << number(ratio, 2) << (ratioOver ? " **over**" : "")
            << " | " << allocationCount(lib->second.allocations) << (allocationOver ? " **over**" : "") << " | "
            << budgetText(row.budget) << " |\n";
    }
    out << "\n" << withinRatio << " of " << budgeted << " property calls and stored-path items are within "
        << number(kFloorBudget, 0) << "x of their floor";
    if (budgeted > 0) out << " (the slowest: " << worst << ", " << number(worstRatio, 2) << "x)";
    out << "; " << allocationFree << " of " << budgeted << " make no heap allocation.\n";

    if (path_.empty()) {
        std::cout << "\n" << out.str();
        return;
    }
    std::ofstream file(path_);
    file << out.str();
    std::cout << "\nMarkdown table written to " << path_ << "\n";
}

}  // namespace bench
