// What the inspector asks the library about: the vendor property codes and the mode
// values that change answers (both from the registry, camdb/properties.hpp), and the
// row keys beyond the model-name list (the cameras' from the library itself, the
// internal ones from camdb/property_tables.hpp). The library is the authority on
// the answers; these lists only say what to ask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/camdb.hpp"
#include "camdb/properties.hpp"
#include "camdb/property_tables.hpp"

namespace inspector {

// Vendor property codes, in code order.
inline constexpr const auto& kPropertyCodes = camdb::propertyCodes;

// Property-table row keys of cameras that the model-name list does not hold (the
// combined names of one camera, the names they join, a camera the list leaves
// out), as the library answers them.
inline camdb::Result<std::vector<std::string>> combinedRowKeys() { return camdb::unlistedRowKeys(); }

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
