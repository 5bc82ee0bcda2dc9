// The 61 row keys that most vendor-property tables share, in table order, typed
// here independently of the library's tables so that a slip in either shows.
#pragma once

#include <cstddef>

namespace camdb_test {

inline constexpr const char* kRowKeys[] = {
    "Fennic K1",
    "Fennic K1 Plus",
    "Fennic X3",
    "Fennic K2",
    "Fennic W1",
    "Fennic W2",
    "Vela Nuvo",
    "Fennic W5",
    "Nuvo Orla",
    "Astra Y3",
    "Fennic H1",
    "Fennic X5 ST",
    "Vela Nuvo 60",
    "Fennic W6",
    "Nuvo Orla 60",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Vela Nuvo 70",
    "Nuvo Orla 70",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Astra-9X",
    "Fennic K6",
    "Fennic K5",
    "Astra Y6",
    "Tarn40",
    "Wexa60",
    "Tarn40, Wexa60",
    "Wexa55",
    "Kiva75i",
    "Kiva73i",
    "Vela Kor5",
    "Selen60",
    "Vela Kor5, Selen60",
    "Kiva7i MC",
    "Fennic K7",
    "Vela Nuvo 80",
    "Fennic W8",
    "Nuvo Orla 80",
    "Vela 80",
    "RK W8",
    "Orla 80",
    "Vela 80, RK W8, Orla 80",
    "Vela Nuvo 90",
    "Fennic W9",
    "Nuvo Orla 90",
    "Vela 90",
    "RK W9",
    "Orla 90",
    "Vela 90, RK W9, Orla 90",
    "Juno4",
    "Dace4",
    "Juno4, Dace4",
    "Joro4",
    "Fennic K8",
    "Vela Kor Q",
    "Pavo300 MC",
    "Vela Kor Q, Pavo300 MC",
    "Kivax4i",
};

inline constexpr std::size_t kRowKeyCount = sizeof(kRowKeys) / sizeof(kRowKeys[0]);
static_assert(kRowKeyCount == 61);

// The seven names of each of the two name groups.
inline constexpr const char* kW8Names[] = {"Fennic W8", "Nuvo Orla 80", "Vela Nuvo 80",           "RK W8",
                                           "Orla 80",   "Vela 80",      "Vela 80, RK W8, Orla 80"};
inline constexpr const char* kW9Names[] = {"Fennic W9", "Nuvo Orla 90", "Vela Nuvo 90",           "RK W9",
                                           "Orla 90",   "Vela 90",      "Vela 90, RK W9, Orla 90"};

}  // namespace camdb_test
