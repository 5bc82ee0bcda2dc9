// What the inspector asks the library about: the vendor property codes, the row keys
// beyond the model-name list, and the mode values that change answers. The library
// itself is the authority on the answers; these lists only say what to ask.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace inspector {

// Vendor property codes, in code order.
inline constexpr uint16_t kPropertyCodes[] = {
    0x0001,
    0x5A01,
    0x5A02,
    0xD00A,
    0xD00C,
    0xD00D,
    0xD010,
    0xD011,
    0xD012,
    0xD013,
    0xD01C,
    0xD01D,
    0xD01E,
    0xD01F,
    0xD02C,
    0xD02D,
    0xD032,
    0xD040,
    0xD041,
    0xD046,
    0xD047,
    0xD048,
    0xD049,
};

// Property-table row keys that the model-name list does not hold: the combined names
// of one camera and the short regional names.
inline constexpr std::string_view kCombinedRowKeys[] = {
    "Tarn40, Wexa60",
    "Kiva73i",
    "Vela Kor5, Selen60",
    "Vela 80",
    "RK W8",
    "Orla 80",
    "Vela 80, RK W8, Orla 80",
    "Vela 90",
    "RK W9",
    "Orla 90",
    "Vela 90, RK W9, Orla 90",
    "Juno4, Dace4",
    "Vela Kor Q, Pavo300 MC",
};

// Row keys of shared rows inside single property tables; they are no models.
inline constexpr std::string_view kInternalRowKeys[] = {
    "ShootingModeM",
    "Not K7",
    "Not K7 Exp",
    "K7 Exp",
    "Open",
    "Max",
};

// The mode values whose answers differ somewhere, a null mode pointer first.
inline constexpr std::optional<int32_t> kModes[] = {
    std::nullopt,
    0,
    1,
    4,
    0x7FFE,
    0x7FFF,
};

inline bool isKnownPropertyCode(uint16_t code) {
    for (uint16_t known : kPropertyCodes)
        if (known == code) return true;
    return false;
}

}  // namespace inspector
