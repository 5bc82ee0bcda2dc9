// The part of Google Benchmark's interface that bench/ uses, for the Windows
// builds: Debian packages Google Benchmark for the native target only, and its
// sources are not reachable here. bench/cases.cpp, bench/floors.cpp and
// bench/markdown_reporter.cpp compile against this unchanged; bench-windows/main.cpp
// is the runner (repetitions interleaved at random, medians) that feeds the
// reporter what Google Benchmark would.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

inline double GetTimeUnitMultiplier(TimeUnit unit) {
    switch (unit) {
    case kSecond: return 1;
    case kMillisecond: return 1e3;
    case kMicrosecond: return 1e6;
    case kNanosecond: return 1e9;
    }
    return 1e9;
}

// Keeps value (and what it points to) from being optimised away.
template <class T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

struct Counter {
    double value = 0;
    Counter() = default;
    Counter(double v) : value(v) {}  // NOLINT: state.counters["x"] = 1.5, as Google Benchmark allows
};

// A benchmark's state: `for (auto _ : state)` runs the timed loop iterations() times.
class State {
public:
    explicit State(int64_t iterations) : iterations_(iterations) {}

    struct __attribute__((unused)) Value {};
    class Iterator {
    public:
        explicit Iterator(int64_t left) : left_(left) {}
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --left_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return left_ != other.left_; }

    private:
        int64_t left_;
    };
    Iterator begin() { return Iterator(iterations_); }
    Iterator end() { return Iterator(0); }

    int64_t iterations() const { return iterations_; }
    std::map<std::string, Counter> counters;

private:
    int64_t iterations_;
};

// A registered benchmark; the runner calls run with a state of its choosing.
struct Benchmark {
    std::string name;
    std::function<void(State&)> run;
    Benchmark* Unit(TimeUnit) { return this; }
};

inline std::vector<std::unique_ptr<Benchmark>>& registeredBenchmarks() {
    static std::vector<std::unique_ptr<Benchmark>> all;
    return all;
}

template <class Fn>
Benchmark* RegisterBenchmark(const char* name, Fn&& fn) {
    auto& all = registeredBenchmarks();
    all.push_back(std::make_unique<Benchmark>(Benchmark{name, std::function<void(State&)>(std::forward<Fn>(fn))}));
    return all.back().get();
}

struct CPUInfo {
    struct CacheInfo {
        std::string type;
        int level = 0;
        int size = 0;
    };
    int num_cpus = 0;
    double cycles_per_second = 0;
    std::vector<CacheInfo> caches;
    std::vector<double> load_avg;
};

class BenchmarkReporter {
public:
    struct Context {
        CPUInfo cpu_info;
    };
    struct Run {
        enum RunType { RT_Iteration, RT_Aggregate };
        struct Name {
            std::string function_name;
        };
        Name run_name;
        RunType run_type = RT_Aggregate;
        std::string aggregate_name;
        bool error_occurred = false;
        int64_t repetitions = 0;
        TimeUnit time_unit = kNanosecond;
        double cpu_time = 0;  // per iteration, in time_unit
        std::map<std::string, Counter> counters;
        double GetAdjustedCPUTime() const { return cpu_time; }
    };
    virtual ~BenchmarkReporter() = default;
    virtual bool ReportContext(const Context&) { return true; }
    virtual void ReportRuns(const std::vector<Run>&) {}
    virtual void Finalize() {}
};

// The console lines are the runner's own; the base does nothing.
class ConsoleReporter : public BenchmarkReporter {};

}  // namespace benchmark
