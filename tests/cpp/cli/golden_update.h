// CAMDB_UPDATE_GOLDEN=1 turns the golden tests from comparing into writing: each
// test puts what camdb prints now into its own R"golden(...)golden" text in
// golden_test.cpp, so that a deliberate change of the output is one run and a
// review of the diff.
#pragma once

#include <string>
#include <string_view>

namespace inspector_test {

// True when the environment sets CAMDB_UPDATE_GOLDEN to 1.
bool updatingGolden();

// `source` with the golden text of TEST(InspectorGolden, <test>) replaced by `text`:
// the first R"golden( literal after that test's line, from the line after its
// opening to its closing. Sets `problem` and returns an empty string when the test
// or its literal is not there, or when the text would end the literal early.
std::string withGoldenText(std::string_view source, std::string_view test, std::string_view text,
                           std::string& problem);

// Rewrites the file at `path` so, under a lock (ctest runs the golden tests as
// processes of their own, side by side). Returns what went wrong, or an empty string.
std::string updateGoldenFile(const std::string& path, std::string_view test, std::string_view text);

}  // namespace inspector_test
