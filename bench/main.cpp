// camdb_bench: the suite's cases run with the Markdown table written at the end
// (--markdown=PATH); every other option is Google Benchmark's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "bench/allocation_counter.h"
#include "bench/cases.h"
#include "bench/markdown_reporter.h"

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
