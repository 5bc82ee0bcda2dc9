// What the inspector asks the library about: the vendor property codes and the mode
// values that change answers (both from the registry, camdb/properties.hpp), and the
// row keys beyond the model-name list (the internal ones from
// camdb/property_tables.hpp). The library itself is the authority on the answers;
// these lists only say what to ask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "camdb/properties.hpp"
#include "camdb/property_tables.hpp"

namespace inspector {

// Vendor property codes, in code order.
inline constexpr const auto& kPropertyCodes = camdb::propertyCodes;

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
inline constexpr auto kInternalRowKeys = [] {
    std::array<std::string_view, std::size(camdb::internalRowKeys)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = camdb::internalRowKeys[i].key;
    return keys;
}();

// The mode values whose answers differ somewhere, a null mode pointer first.
inline constexpr auto kModes = [] {
    std::array<std::optional<int32_t>, 1 + camdb::propertyModes.size()> modes{};
    for (std::size_t i = 0; i < camdb::propertyModes.size(); ++i) modes[i + 1] = camdb::propertyModes[i];
    return modes;
}();

inline bool isKnownPropertyCode(uint16_t code) { return camdb::findProperty(code) != nullptr; }

}  // namespace inspector
