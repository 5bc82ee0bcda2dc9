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

// Up to three candidates at the least distance from `typed` that `accepted` takes,
// in the candidates' order; none when even the closest is further than a third of
// the typed length (at least 1), so that a wild guess gets no noise back.
std::vector<std::string> closestNames(std::string_view typed, const std::vector<std::string>& candidates,
                                      const std::function<bool(const std::string&)>& accepted);

}  // namespace inspector
