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

// A row key: one name, or every name of a name group (in the group's order). Every
// key is a catalogue model name, an alias name, a listed name, a name a combined
// model name joins, or an internal row key (camdb/property_tables.hpp), which
// tests/internal/props_table_keys_test.cpp holds through each Property's tables.
struct Key {
    constexpr Key() noexcept = default;
    constexpr Key(const char* single) : name(single) {}
    constexpr Key(std::string_view single) : name(single) {}
    template <std::size_t N>
    constexpr Key(const std::string_view (&names)[N]) : group(names) {}
    constexpr Key(std::span<const std::string_view> names) : group(names) {}

    // The key's names: the one name, or the group's names in group order (the one
    // name is the key's own member: the key must outlive the span).
    constexpr std::span<const std::string_view> names() const noexcept {
        return group.empty() ? std::span<const std::string_view>(&name, 1) : group;
    }

    std::string_view name;
    std::span<const std::string_view> group;
};

// A table's rows are structs with a key, or plain names (the model-name list).
template <class Row>
constexpr Key rowKey(const Row& row) noexcept {
    if constexpr (std::is_same_v<Row, std::string_view>)
        return Key(row);
    else
        return row.key;
}

// The rows of a table as its property counts them: a row keyed by a name group
// stands for one row per name.
template <class Rows>
constexpr std::size_t rowCount(const Rows& rows) noexcept {
    std::size_t count = 0;
    for (const auto& row : rows) count += rowKey(row).names().size();
    return count;
}

// The scan: the position of the first of the keys that is `key`, or keys.size()
// for none; an empty key never matches. The keys are a flat array of names, and
// what a match selects lies at the same position in a parallel array.
template <std::size_t N>
std::size_t scanKeys(const std::array<std::string_view, N>& keys, std::string_view key) noexcept {
    if (key.empty()) return N;
    for (std::size_t i = 0; i < N; ++i)
        if (sameText(keys[i], key)) return i;
    return N;
}

// A table's keys one name each, in table order (a name group's names where its row
// stands), and beside them the row each names: what a scan reads.
template <std::size_t N>
struct FlatKeys {
    std::array<std::string_view, N> names{};
    std::array<uint16_t, N> rows{};
};

template <const auto& Rows>
inline constexpr auto flatKeys = [] {
    static_assert(std::size(Rows) <= UINT16_MAX);
    FlatKeys<rowCount(Rows)> keys;
    std::size_t k = 0;
    for (std::size_t row = 0; row < std::size(Rows); ++row)
        for (const Key key = rowKey(Rows[row]); std::string_view name : key.names()) {
            keys.names[k] = name;
            keys.rows[k++] = static_cast<uint16_t>(row);
        }
    return keys;
}();

// The first row, in table order, whose key is `key`; an empty key never matches.
template <const auto& Rows>
const std::remove_reference_t<decltype(Rows[0])>* findRow(std::string_view key) noexcept {
    constexpr const auto& keys = flatKeys<Rows>;
    const std::size_t at = scanKeys(keys.names, key);
    return at < keys.names.size() ? &Rows[keys.rows[at]] : nullptr;
}

// A table as the check of its keys reads it (tests/internal): its row count and
// the key of a row.
struct TableView {
    std::size_t rows;
    Key (*key)(std::size_t row) noexcept;
};

template <const auto& Rows>
Key keyOf(std::size_t row) noexcept {
    return rowKey(Rows[row]);
}

template <const auto& Rows>
constexpr TableView tableOf() noexcept {
    return {std::size(Rows), &keyOf<Rows>};
}

// The tables a property's handlers compare names with, named where the property is
// served (CAMDB_PROPS_SERVE).
template <const auto&... Rows>
inline constexpr TableView tablesOf[] = {tableOf<Rows>()...};

}  // namespace camdb::props
