// Runs the camdb inspector as a separate process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace inspector_test {

struct Run {
    int exitCode = -1;
    std::string out;  // stdout, with any CR before LF dropped
    std::string err;  // stderr, likewise
};

// `camdb args...`: the native binary, or camdb.exe beside this test program when it
// runs under Windows (Wine). Output goes through temporary files, so a long output
// cannot block the child.
Run runInspector(const std::vector<std::string>& args);

}  // namespace inspector_test
