// camdb_bench for Windows: bench/'s cases against camdb.dll, each beside its floor
// built by the same compiler, timed by this runner instead of Google Benchmark
// (see benchmark/benchmark.h) and reported by bench/'s Markdown reporter.
//
//   camdb_bench.exe [--repetitions=N] [--min-time=SECONDS] [--filter=TEXT] [--markdown=PATH]
//
// Every benchmark runs N repetitions, the repetitions of all benchmarks in an order
// shuffled once (so that a busy moment of the machine slows a function and its
// floor alike); a repetition times one loop of enough iterations to last
// min-time, found beforehand per benchmark. A time is the median of the
// repetitions, in wall-clock nanoseconds per call (Wine's per-thread CPU times are
// too coarse for calls this short). The allocations per call are counted in every
// repetition and reported as their median.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/cases.h"
#include "bench/markdown_reporter.h"

namespace {

struct Options {
    int repetitions = 5;
    double minTime = 0.02;
    std::string filter;
    std::string markdownPath;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view prefix) { return std::string(arg.substr(prefix.size())); };
        if (arg.rfind("--repetitions=", 0) == 0)
            options.repetitions = std::max(1, std::atoi(value("--repetitions=").c_str()));
        else if (arg.rfind("--min-time=", 0) == 0)
            options.minTime = std::atof(value("--min-time=").c_str());
        else if (arg.rfind("--filter=", 0) == 0)
            options.filter = value("--filter=");
        else if (arg.rfind("--markdown=", 0) == 0)
            options.markdownPath = value("--markdown=");
        else
            bench::fail("unknown option " + std::string(arg));
    }
    return options;
}

double secondsOf(benchmark::Benchmark& b, int64_t iterations, double* allocations) {
    benchmark::State state(iterations);
    const auto start = std::chrono::steady_clock::now();
    b.run(state);
    const auto stop = std::chrono::steady_clock::now();
    const auto allocs = state.counters.find("allocs");
    *allocations = allocs == state.counters.end() ? 0 : allocs->second.value;
    return std::chrono::duration<double>(stop - start).count();
}

// Iterations for one repetition to last about minTime.
int64_t calibrate(benchmark::Benchmark& b, double minTime) {
    double allocations = 0;
    for (int64_t n = 1;; n *= 10) {
        const double seconds = secondsOf(b, n, &allocations);
        if (seconds >= minTime / 10 || n >= (int64_t{1} << 40)) {
            const double perCall = seconds / static_cast<double>(n);
            return std::max<int64_t>(1, static_cast<int64_t>(minTime / std::max(perCall, 1e-12)));
        }
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// What the machine is, as far as Wine shows it: the processor count from Windows,
// the clock and the load from Linux's /proc (drive Z: is the root).
benchmark::CPUInfo cpuInfo() {
    benchmark::CPUInfo cpu;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    cpu.num_cpus = static_cast<int>(system.dwNumberOfProcessors);
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("cpu MHz", 0) == 0 && line.find(':') != std::string::npos) {
            cpu.cycles_per_second = std::atof(line.c_str() + line.find(':') + 1) * 1e6;
            break;
        }
    for (int index = 0;; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream level(dir + "level"), type(dir + "type"), size(dir + "size");
        benchmark::CPUInfo::CacheInfo cache;
        std::string sizeText;
        if (!(level >> cache.level) || !(type >> cache.type) || !(size >> sizeText)) break;
        if (cache.type == "Unified") cache.type.clear();
        cache.size = std::atoi(sizeText.c_str()) * (sizeText.back() == 'K' ? 1024 : sizeText.back() == 'M' ? 1 << 20 : 1);
        cpu.caches.push_back(cache);
    }
    std::ifstream loadavg("/proc/loadavg");
    double load[3];
    if (loadavg >> load[0] >> load[1] >> load[2]) cpu.load_avg.assign(load, load + 3);
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    if (!bench::countingReachesLibrary()) bench::fail("allocation counting does not see camdb.dll's allocations");

    bench::Suite suite;
    suite.addRecordCases();
    suite.addItemCases();
    suite.addLiveCases();
    suite.addModelNameListCases();
    suite.addPropertyCases();

    std::vector<benchmark::Benchmark*> chosen;
    for (const auto& b : benchmark::registeredBenchmarks())
        if (b->name.find(options.filter) != std::string::npos) chosen.push_back(b.get());
    std::vector<int64_t> iterations;
    for (benchmark::Benchmark* b : chosen) iterations.push_back(calibrate(*b, options.minTime));

    std::vector<std::size_t> order;
    for (int r = 0; r < options.repetitions; ++r)
        for (std::size_t i = 0; i < chosen.size(); ++i) order.push_back(i);
    std::mt19937 shuffle(20270102);
    std::shuffle(order.begin(), order.end(), shuffle);

    std::vector<std::vector<double>> nanoseconds(chosen.size()), allocations(chosen.size());
    for (std::size_t i : order) {
        double allocs = 0;
        const double seconds = secondsOf(*chosen[i], iterations[i], &allocs);
        nanoseconds[i].push_back(seconds * 1e9 / static_cast<double>(iterations[i]));
        allocations[i].push_back(allocs);
    }

    std::vector<benchmark::BenchmarkReporter::Run> runs;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        benchmark::BenchmarkReporter::Run run;
        run.run_name.function_name = chosen[i]->name;
        run.aggregate_name = "median";
        run.repetitions = options.repetitions;
        run.cpu_time = median(nanoseconds[i]);
        run.counters["allocs"] = median(allocations[i]);
        std::printf("%-90s %10.1f ns %8lld iterations\n", chosen[i]->name.c_str(), run.cpu_time,
                    static_cast<long long>(iterations[i]));
        runs.push_back(run);
    }

    bench::MarkdownReporter reporter(suite.rows(), options.markdownPath);
    benchmark::BenchmarkReporter::Context context{cpuInfo()};
    reporter.ReportContext(context);
    reporter.ReportRuns(runs);
    reporter.Finalize();
    if (!options.markdownPath.empty()) {
        // The reporter's words for the native library and Google Benchmark's timer.
        std::ifstream in(options.markdownPath);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string table = text.str();
        const std::pair<std::string, std::string> words[] = {
            {"libcamdb.so built", std::string(CAMDB_BENCH_LIBRARY) + " built"},
            {"the median CPU time per call", "the median wall-clock time per call, under Wine,"},
        };
        for (const auto& [from, to] : words)
            if (const auto at = table.find(from); at != std::string::npos) table.replace(at, from.size(), to);
        std::ofstream(options.markdownPath) << table;
    }
    return reporter.allWithinBudget() ? 0 : 1;
}
