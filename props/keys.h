// Row keys, the name groups, and the scan that finds a key among a table's keys.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/text_compare.h"

namespace camdb::props {

// Name groups: a key naming a group matches each of its names.
inline constexpr std::string_view kW8Group[] = {"Fennic W8", "Nuvo Orla 80", "Vela Nuvo 80", "RK W8",
                                                "Orla 80",   "Vela 80",      "Vela 80, RK W8, Orla 80"};
inline constexpr std::string_view kW9Group[] = {"Fennic W9", "Nuvo Orla 90", "Vela Nuvo 90", "RK W9",
                                                "Orla 90",   "Vela 90",      "Vela 90, RK W9, Orla 90"};

// A row key: one name, or several (a name group, a model block's names), in order.
// Every key is a catalogue model name, an alias name, a listed name, a name a
// combined model name joins, or an internal row key (camdb/property_tables.hpp),
// which tests/internal/props_table_keys_test.cpp holds through each Property's keys.
struct Key {
    constexpr Key() noexcept = default;
    constexpr Key(const char* single) : name(single) {}
    constexpr Key(std::string_view single) : name(single) {}
    template <std::size_t N>
    constexpr Key(const std::string_view (&names)[N]) : group(names) {}
    constexpr Key(std::span<const std::string_view> names) : group(names) {}

    // The key's names (the one name is the key's own member: the key must outlive the span).
    constexpr std::span<const std::string_view> names() const noexcept {
        return group.empty() ? std::span<const std::string_view>(&name, 1) : group;
    }

    std::string_view name;
    std::span<const std::string_view> group;
};

// A table's rows are structs with a key, or plain names (the model-name list).
template <class Row>
constexpr Key rowKey(const Row& row) noexcept {
    if constexpr (std::is_convertible_v<Row, std::string_view>)
        return Key(std::string_view(row));
    else
        return row.key;
}

// The rows of a table as a scan counts them: one per name.
template <class Rows>
constexpr std::size_t rowCount(const Rows& rows) noexcept {
    std::size_t count = 0;
    for (const auto& row : rows) count += rowKey(row).names().size();
    return count;
}

// The scan: the position of the first of the keys that is `key`, or keys.size()
// for none; an empty key never matches. What a match selects lies at the same
// position in a parallel array.
// (A pointer walk, the position worked out at the match: one induction variable;
// inline in each handler, as a shared copy would cost a call.)
template <std::size_t N>
[[gnu::always_inline]] inline std::size_t scanKeys(const std::array<std::string_view, N>& keys, std::string_view key) noexcept {
    if (key.empty()) return N;
    for (const std::string_view& row : keys) {
        if (row.size() != key.size()) [[likely]]
            continue;
        if (sameText(key, row)) return static_cast<std::size_t>(&row - keys.data());
    }
    return N;
}

// A table's keys one name each, in table order, and beside each the row it names:
// what findRow scans.
template <std::size_t N>
struct FlatKeys {
    std::array<std::string_view, N> keys{};
    std::array<uint16_t, N> rows{};
};

template <const auto& Rows>
inline constexpr auto flatKeys = [] {
    static_assert(std::size(Rows) <= UINT16_MAX);
    FlatKeys<rowCount(Rows)> flat;
    std::size_t k = 0;
    for (std::size_t row = 0; row < std::size(Rows); ++row)
        for (const Key key = rowKey(Rows[row]); std::string_view name : key.names()) {
            flat.keys[k] = name;
            flat.rows[k++] = static_cast<uint16_t>(row);
        }
    return flat;
}();

// The first row, in table order, whose key is `key`; an empty key never matches.
template <const auto& Rows>
const std::remove_reference_t<decltype(Rows[0])>* findRow(std::string_view key) noexcept {
    constexpr const auto& flat = flatKeys<Rows>;
    const std::size_t at = scanKeys(flat.keys, key);
    return at < flat.keys.size() ? &Rows[flat.rows[at]] : nullptr;
}

}  // namespace camdb::props
