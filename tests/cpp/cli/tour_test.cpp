// The tour's camera log: every request the library sends is named as
// camdb/host_camera.h names it, beside its number.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "camdb/host_camera.h"
#include "run_camdb.h"

namespace {

TEST(InspectorTour, NamesEachRequestAsTheHeaderDoes) {
#define CAMDB_NAMED(name) {#name, camdb::name}
    const std::map<std::string, uint32_t> queries = {CAMDB_NAMED(kRequestVersion), CAMDB_NAMED(kRequestDeviceInfo)};
    const std::map<std::string, uint32_t> sends = {CAMDB_NAMED(kRequestEstimateListLength),
                                                   CAMDB_NAMED(kRequestEstimateList), CAMDB_NAMED(kRequestEstimate)};
#undef CAMDB_NAMED
    const inspector_test::Run run = inspector_test::runInspector({"tour"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::regex call(R"(^  (QueryCamera|SendRequest) (.*)$)");
    const std::regex named(R"(^(k[A-Za-z]+) \(([0-9]+)\)(: .*| for .*)?$)");
    std::set<std::string> seen;
    std::size_t lines = 0;
    std::string::size_type at = 0;
    while (at < run.out.size()) {
        const std::string::size_type end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        at = end == std::string::npos ? run.out.size() : end + 1;
        std::smatch m;
        if (!std::regex_match(line, m, call)) continue;
        ++lines;
        const std::string rest = m[2];
        std::smatch n;
        ASSERT_TRUE(std::regex_match(rest, n, named)) << "a request without its name: " << line;
        const std::map<std::string, uint32_t>& names = m[1] == "QueryCamera" ? queries : sends;
        const auto found = names.find(n[1]);
        ASSERT_NE(found, names.end()) << "no such request in host_camera.h: " << line;
        EXPECT_EQ(std::to_string(found->second), n[2].str()) << line;
        seen.insert(n[1]);
    }
    // The session asks the camera each of them.
    EXPECT_EQ(seen, (std::set<std::string>{"kRequestVersion", "kRequestDeviceInfo", "kRequestEstimateListLength",
                                           "kRequestEstimateList", "kRequestEstimate"}));
    EXPECT_GE(lines, 5u);
}

}  // namespace
