// The row keys that most vendor-property tables share, in table order: those of
// the tests' fixture (support/expected_catalogue.h), written independently of the
// library's tables so that a slip in either shows.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "support/expected_catalogue.h"

namespace camdb_test {

inline constexpr std::size_t kRowKeyCount = std::size(expected::kRowFacts);
inline constexpr std::array<const char*, kRowKeyCount> kRowKeys = [] {
    std::array<const char*, kRowKeyCount> keys{};
    for (std::size_t i = 0; i < kRowKeyCount; ++i) keys[i] = expected::kRowFacts[i].key;
    return keys;
}();

// The seven names of each of the two name groups.
inline constexpr const char* kW8Names[] = {"Fennic W8", "Nuvo Orla 80", "Vela Nuvo 80",           "RK W8",
                                           "Orla 80",   "Vela 80",      "Vela 80, RK W8, Orla 80"};
inline constexpr const char* kW9Names[] = {"Fennic W9", "Nuvo Orla 90", "Vela Nuvo 90",           "RK W9",
                                           "Orla 90",   "Vela 90",      "Vela 90, RK W9, Orla 90"};

}  // namespace camdb_test
