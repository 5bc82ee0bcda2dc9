// camdb/properties.hpp: the property registry of camdb/properties.h as C++20
// constants. Header-only; it calls no library function.
//
// - camdb::properties: one PropertyInfo per row, in code order;
// - camdb::propertyCodes: the codes alone;
// - camdb::propertyModes: every mode value some property tells apart, ascending;
// - camdb::findProperty(): the row of a code, or null; camdb::isRegistered().
#ifndef CAMDB_PROPERTIES_HPP
#define CAMDB_PROPERTIES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "camdb/properties.h"

namespace camdb {

namespace detail {
// More than any row lists; a row with more stops the build in ModeList's constructor.
inline constexpr std::size_t kMaxModesPerProperty = 8;

inline void tooManyModes() {}  // not constexpr: reaching it is a compile-time error

struct ModeList {
    constexpr ModeList(std::initializer_list<int32_t> list) {
        if (list.size() > values.size()) tooManyModes();
        for (int32_t mode : list) values[count++] = mode;
    }
    std::array<int32_t, kMaxModesPerProperty> values{};
    std::size_t count = 0;
};
}  // namespace detail

struct PropertyInfo {
    uint16_t code;
    std::string_view label;
    bool described;  // CDGetDevicePropDesc answers it
    bool valued;     // CDGetDevicePropValue answers it
    detail::ModeList modeList;

    // The mode values whose descriptions differ from every other value's.
    constexpr std::span<const int32_t> modes() const { return {modeList.values.data(), modeList.count}; }
};

#define CAMDB_DETAIL_UNPAREN(...) __VA_ARGS__
#define CAMDB_DETAIL_PROPERTY_INFO(code, label, answers, modes)                                          \
    PropertyInfo{code, label, ((answers)&CAMDB_ANSWERS_DESC) != 0, ((answers)&CAMDB_ANSWERS_VALUE) != 0, \
                 detail::ModeList{CAMDB_DETAIL_UNPAREN modes}},
inline constexpr PropertyInfo properties[] = {CAMDB_PROPERTIES(CAMDB_DETAIL_PROPERTY_INFO)};
#undef CAMDB_DETAIL_PROPERTY_INFO
#undef CAMDB_DETAIL_UNPAREN

namespace detail {
constexpr bool inCodeOrder() {
    for (std::size_t i = 1; i < std::size(properties); ++i)
        if (properties[i - 1].code >= properties[i].code) return false;
    return true;
}
static_assert(inCodeOrder(), "camdb/properties.h: the rows are in ascending code order, each code once");

constexpr auto registeredCodes() {
    std::array<uint16_t, std::size(properties)> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = properties[i].code;
    return codes;
}

// Every row's modes, each once, ascending.
struct SortedModes {
    std::array<int32_t, kMaxModesPerProperty * std::size(properties)> values{};
    std::size_t count = 0;
};

constexpr SortedModes sortedModes() {
    SortedModes sorted;
    for (const PropertyInfo& property : properties)
        for (int32_t mode : property.modes()) {
            std::size_t at = 0;
            while (at < sorted.count && sorted.values[at] < mode) ++at;
            if (at < sorted.count && sorted.values[at] == mode) continue;
            for (std::size_t k = sorted.count; k > at; --k) sorted.values[k] = sorted.values[k - 1];
            sorted.values[at] = mode;
            ++sorted.count;
        }
    return sorted;
}

inline constexpr SortedModes kSortedModes = sortedModes();

constexpr std::array<int32_t, kSortedModes.count> distinctModes() {
    std::array<int32_t, kSortedModes.count> modes{};
    for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = kSortedModes.values[i];
    return modes;
}
}  // namespace detail

inline constexpr std::array<uint16_t, std::size(properties)> propertyCodes = detail::registeredCodes();

// Every mode value some property tells apart, ascending. With a null mode, the
// modes a caller asks to see every answer of every property.
inline constexpr std::array<int32_t, detail::kSortedModes.count> propertyModes = detail::distinctModes();

// The registry row of a property code (its low 16 bits, as the library reads it).
constexpr const PropertyInfo* findProperty(uint32_t code) {
    for (const PropertyInfo& property : properties)
        if (property.code == static_cast<uint16_t>(code)) return &property;
    return nullptr;
}

// Whether the registry holds the code; for static_assert, since GCC with UBSan takes
// no pointer into the registry as a constant.
constexpr bool isRegistered(uint32_t code) {
    for (const PropertyInfo& property : properties)
        if (property.code == static_cast<uint16_t>(code)) return true;
    return false;
}

}  // namespace camdb

#endif  // CAMDB_PROPERTIES_HPP
