// "Did you mean": the names closest to a mistyped one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace inspector {

// The edit distance (insertions, deletions, substitutions) of two texts, ASCII
// letters compared without regard to case.
std::size_t editDistance(std::string_view a, std::string_view b);

// Up to three candidates that `accepted` takes: first those that `typed` ends as
// whole words ("K6": "Fennic K6"), then those at the least distance from it, each
// in the candidates' order; none at a distance beyond a third of the typed length
// (at least 1), so that a wild guess gets no noise back.
std::vector<std::string> closestNames(std::string_view typed, const std::vector<std::string>& candidates,
                                      const std::function<bool(const std::string&)>& accepted);

}  // namespace inspector
