// camdb_bench: the suite's cases run with the Markdown table written at the end
// (--markdown=PATH); every other option is Google Benchmark's.
//
// Two more options time nothing, for counting instructions under callgrind
// (bench/instructions.py):
//   --list-pairs                       prints each pair as "function<TAB>input";
//   --calls=N --pair="function | input" [--floor]
//                                      makes the pair's library call (or its floor's) N times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/allocation_counter.h"
#include "bench/cases.h"
#include "bench/markdown_reporter.h"

namespace {

struct Options {
    std::string markdownPath;
    bool listPairs = false;
    long calls = 0;
    std::string pair;
    bool floor = false;
};

// Takes our own options out of argv, leaving the rest for Google Benchmark.
Options takeOptions(int& argc, char** argv) {
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view prefix) { return std::string(arg.substr(prefix.size())); };
        if (arg.rfind("--markdown=", 0) == 0)
            options.markdownPath = value("--markdown=");
        else if (arg == "--list-pairs")
            options.listPairs = true;
        else if (arg.rfind("--calls=", 0) == 0)
            options.calls = std::strtol(value("--calls=").c_str(), nullptr, 10);
        else if (arg.rfind("--pair=", 0) == 0)
            options.pair = value("--pair=");
        else if (arg == "--floor")
            options.floor = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return options;
}

// The pair's call, made n times; the status of the last one is returned so that
// the calls cannot be left out. Not inlined: callgrind zeroes its counts on entering
// it (--zero-before), which drops the calls the suite's set-up made.
[[gnu::noinline]] int32_t makeCalls(const bench::CaseRow& row, bool floor, long n) {
    const std::function<int32_t()>& call = floor ? row.floor : row.library;
    int32_t status = 0;
    for (long i = 0; i < n; ++i) status = call();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::countingReachesLibrary()) bench::fail("allocation counting does not see the library's allocations");

    bench::Suite suite;
    suite.addRecordCases();
    suite.addItemCases();
    suite.addLiveCases();
    suite.addModelNameListCases();
    suite.addPropertyCases();

    if (options.listPairs) {
        for (const bench::CaseRow& row : suite.rows()) std::printf("%s\t%s\n", row.function.c_str(), row.input.c_str());
        return 0;
    }
    if (options.calls > 0) {
        for (const bench::CaseRow& row : suite.rows())
            if (row.libraryName == options.pair) {
                std::printf("status %d after %ld calls\n", makeCalls(row, options.floor, options.calls), options.calls);
                return 0;
            }
        bench::fail("no pair named '" + options.pair + "' (--list-pairs lists them)");
    }

    bench::MarkdownReporter reporter(suite.rows(), options.markdownPath);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
