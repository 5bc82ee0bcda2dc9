// A model's count of properties, as `camdb props` prints it: the count of the mode
// asked, and the counts of the modes that answer more or fewer codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_camdb.h"

namespace {

using inspector_test::runInspector;

struct CountCase {
    std::vector<std::string> args;
    std::string firstLine;
};

TEST(InspectorCounts, APropertyCountSaysWhatOtherModesAnswer) {
    const CountCase cases[] = {
        // 0xD040 answers Fennic K6 only with mode 1 or 4.
        {{"props", "Fennic K6"}, R"(Properties of "Fennic K6", mode none: 20 of 23 codes answer (21 with mode 1 or 4))"},
        {{"props", "Fennic K6", "--mode", "4"},
         R"(Properties of "Fennic K6", mode 4: 21 of 23 codes answer (20 with no mode))"},
        // A mode the registry does not list answers as no mode does.
        {{"props", "Fennic K6", "--mode", "7"},
         R"(Properties of "Fennic K6", mode 7: 20 of 23 codes answer (21 with mode 1 or 4))"},
        // Each of those modes adds a code, not all the same one: 22 in some mode.
        {{"props", "Vela 80, RK W8, Orla 80"},
         R"(Properties of "Vela 80, RK W8, Orla 80", mode none: 20 of 23 codes answer )"
         R"((21 with mode 1, 4, 0x7FFE or 0x7FFF, 22 in some mode))"},
        // No mode changes what Fennic K1 answers.
        {{"props", "Fennic K1", "--mode", "4"}, R"(Properties of "Fennic K1", mode 4: 10 of 23 codes answer)"},
    };
    for (const CountCase& c : cases) {
        const inspector_test::Run run = runInspector(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[1];
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine);
    }
}

}  // namespace
