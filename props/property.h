// Shared pieces of the vendor-property units: the query, the dataset head, the
// generic DevicePropDesc forms, row keys and the name groups, and the check of each
// unit's codes against the registry (camdb/properties.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/dataset_writer.h"
#include "base/reply.h"
#include "camdb/camdb.h"
#include "camdb/properties.h"

namespace camdb::props {

enum DataType : uint16_t { kUint8 = 0x0002, kUint16 = 0x0004, kUint32 = 0x0006, kAuint32 = 0x4006, kStr = 0xFFFF };
enum Access : uint8_t { kGetOnly = 0x00, kGetSet = 0x01 };
enum FormFlag : uint8_t { kNoForm = 0x00, kEnumerationForm = 0x02 };

// One call's arguments. The mode pointer has been read once (modeGiven false for a
// null pointer, and then mode is 0).
struct Query {
    std::string_view model;
    uint16_t code;
    int32_t mode;
    bool modeGiven;
    bool sizeQuery;
};

// The dataset head: property code, data type, get/set flag.
inline void writeHead(DatasetWriter& w, uint16_t code, DataType type, Access access) noexcept {
    w.u16(code);
    w.u16(type);
    w.u8(access);
}

using Handler = int32_t (*)(const Query&, Reply&) noexcept;

// Name groups: a key naming a group matches each of its names.
inline constexpr std::string_view kW8Group[] = {"Fennic W8", "Nuvo Orla 80", "Vela Nuvo 80", "RK W8",
                                                "Orla 80",   "Vela 80",      "Vela 80, RK W8, Orla 80"};
inline constexpr std::string_view kW9Group[] = {"Fennic W9", "Nuvo Orla 90", "Vela Nuvo 90", "RK W9",
                                                "Orla 90",   "Vela 90",      "Vela 90, RK W9, Orla 90"};

// Inline, so that a row scan compares a group's names without a call per row.
inline bool inGroup(std::span<const std::string_view> group, std::string_view name) noexcept {
    for (std::string_view member : group)
        if (member == name) return true;
    return false;
}

// A row key: one name, or every name of a name group (in the group's order). Every
// key is a catalogue model name, an alias name, a listed name, a name a combined
// model name joins, or an internal row key (camdb/property_tables.hpp), which
// tests/internal/props_table_keys_test.cpp holds through each Property's tables.
struct Key {
    constexpr Key(const char* single) : name(single) {}
    template <std::size_t N>
    constexpr Key(const std::string_view (&names)[N]) : group(names) {}

    bool matches(std::string_view key) const noexcept { return group.empty() ? key == name : inGroup(group, key); }

    std::string_view name;
    std::span<const std::string_view> group;
};

// The rows of a table as its property counts them: a row keyed by a name group
// stands for one row per name.
template <class Row, std::size_t N>
constexpr std::size_t rowCount(const Row (&rows)[N]) noexcept {
    std::size_t count = 0;
    for (const Row& row : rows) count += row.key.group.empty() ? 1 : row.key.group.size();
    return count;
}

// The first row, in table order, whose key matches; an empty key never matches.
template <class Row>
const Row* findRow(std::span<const Row> rows, std::string_view key) noexcept {
    if (key.empty()) return nullptr;
    for (const Row& row : rows)
        if (row.key.matches(key)) return &row;
    return nullptr;
}

// A table as the check of its keys reads it (tests/internal): its row count and
// the key of a row.
struct TableView {
    std::size_t rows;
    Key (*key)(std::size_t row) noexcept;
};

template <const auto& Rows>
Key keyOf(std::size_t row) noexcept {
    return Rows[row].key;
}

template <const auto& Rows>
constexpr TableView tableOf() noexcept {
    return {std::size(Rows), &keyOf<Rows>};
}

// What serves one property code: its description handler, its value handler where
// the value function answers the code (null otherwise), and every table whose keys
// the handlers compare names with.
struct Property {
    Handler describe;
    Handler value;
    std::span<const TableView> tables;
};

// The registry (camdb/properties.h) as the units check their handlers against it.
struct RegistryRow {
    uint16_t code;
    bool described;
    bool valued;
};
#define CAMDB_PROPS_REGISTRY_ROW(code, label, answers, modes) \
    {code, ((answers)&CAMDB_ANSWERS_DESC) != 0, ((answers)&CAMDB_ANSWERS_VALUE) != 0},
inline constexpr RegistryRow kRegistry[] = {CAMDB_PROPERTIES(CAMDB_PROPS_REGISTRY_ROW)};
#undef CAMDB_PROPS_REGISTRY_ROW

constexpr bool inCodeOrder(std::span<const RegistryRow> rows) noexcept {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].code >= rows[i].code) return false;
    return true;
}
static_assert(inCodeOrder(kRegistry), "camdb/properties.h lists each code once, in ascending order");

// Whether the registry holds the code. (Rows are compared in place rather than
// found by pointer: under UBSan, GCC takes no pointer into the table as constant.)
constexpr bool registered(uint16_t code) noexcept {
    for (const RegistryRow& row : kRegistry)
        if (row.code == code) return true;
    return false;
}

// Whether the registry's row of the code agrees with these handlers: a description
// handler where the description function answers it, a value handler where the
// value function does. A missing handler is the literal nullptr, told by its type (GCC
// with UBSan takes no function address as a constant); the tables take no part.
template <class Describe, class Value>
constexpr bool matchesRegistry(uint16_t code, Describe, Value, std::span<const TableView>) noexcept {
    constexpr bool describes = !std::is_null_pointer_v<Describe>;
    constexpr bool values = !std::is_null_pointer_v<Value>;
    for (const RegistryRow& row : kRegistry)
        if (row.code == code) return describes == row.described && values == row.valued;
    return true;  // unregistered: the assertion before this one says so
}

// Each registered code's Property, defined by the unit that serves it through
// CAMDB_PROPS_SERVE; the dispatch (props/dispatch.cpp) is built from the same list,
// so a registry row without a unit's Property fails to link, naming the code.
#define CAMDB_PROPS_DECLARE(code, label, answers, modes) extern const Property property_##code;
CAMDB_PROPERTIES(CAMDB_PROPS_DECLARE)
#undef CAMDB_PROPS_DECLARE

// CAMDB_PROPS_SERVE(code, describe, value, tables) defines the Property of a code,
// at namespace scope in camdb::props; the build stops when the code has no registry
// row or the handlers disagree with it.
#define CAMDB_PROPS_SERVE(code, ...)                                                                    \
    static_assert(registered(code), "property " #code " has no row in camdb/properties.h");               \
    static_assert(matchesRegistry(code, __VA_ARGS__),                                                   \
                  "property " #code ": camdb/properties.h says otherwise which functions answer it");  \
    constinit const Property property_##code { __VA_ARGS__ }

// Generic forms.
int32_t fixedValue32(Reply& reply, uint16_t code, uint32_t value) noexcept;  // UINT32, get only, 14 bytes
int32_t fixedValue16(Reply& reply, uint16_t code, uint16_t value) noexcept;  // UINT16, get only, 10 bytes
int32_t bareValue32(Reply& reply, uint32_t value) noexcept;                  // 4 bytes
int32_t bareValue16(Reply& reply, uint16_t value) noexcept;                  // 2 bytes
// 8-bit enumeration: the low byte of each value; `trailingZeros` more zero bytes counted in the size.
int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values,
                     uint32_t trailingZeros = 0) noexcept;
int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint8_t> values,
                     uint32_t trailingZeros = 0) noexcept;
int32_t enumeration16(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values) noexcept;

// Generic row formats: a value row holds a 32-bit value, a short value row a 16-bit one.
struct ValueRow {
    Key key;
    uint32_t value;
};
struct ShortValueRow {
    Key key;
    uint16_t value;
};

// Handlers for a table of value rows or short value rows: the read-only
// fixed-value description, and the bare value.
template <const auto& Rows>
int32_t describeFixedValue(const Query& query, Reply& reply) noexcept {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    const Row* row = findRow(std::span<const Row>(Rows), query.model);
    if (row == nullptr) return StatusNotAvailable;
    if constexpr (sizeof(row->value) == 4)
        return fixedValue32(reply, query.code, row->value);
    else
        return fixedValue16(reply, query.code, row->value);
}

template <const auto& Rows>
int32_t bareFixedValue(const Query& query, Reply& reply) noexcept {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    const Row* row = findRow(std::span<const Row>(Rows), query.model);
    if (row == nullptr) return StatusNotAvailable;
    if constexpr (sizeof(row->value) == 4)
        return bareValue32(reply, row->value);
    else
        return bareValue16(reply, row->value);
}

// Enumeration rows: a key and its list of allowed values. The elements are 16-bit,
// also for UINT8 properties (which write each value's low byte); 0xD00C alone lists
// 8-bit elements.
template <class Element>
struct EnumerationRow {
    Key key;
    std::span<const Element> values;
};
using EnumRow = EnumerationRow<uint16_t>;
using EnumRow8 = EnumerationRow<uint8_t>;

// A row whose presence is all that counts.
struct NameRow {
    Key key;
};

// How an enumeration is written: UINT8 (low bytes) or UINT16, the get/set flag,
// and the zero bytes after the values that the size counts.
struct EnumerationForm {
    DataType type;
    Access access;
    uint32_t trailingZeros;
};
inline constexpr EnumerationForm kSettable8{kUint8, kGetSet, 0};
inline constexpr EnumerationForm kSettable16{kUint16, kGetSet, 0};

// The description of the row of Rows that `key` finds (which need not be the
// model name), in Form; 96 when no row matches.
template <const auto& Rows, EnumerationForm Form>
int32_t describeEnumerationFor(std::string_view key, const Query& query, Reply& reply) noexcept {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    const Row* row = findRow(std::span<const Row>(Rows), key);
    if (row == nullptr) return StatusNotAvailable;
    if constexpr (Form.type == kUint8)
        return enumeration8(reply, query.code, Form.access, row->values, Form.trailingZeros);
    else
        return enumeration16(reply, query.code, Form.access, row->values);
}

// The description handler of a table looked up by the model name.
template <const auto& Rows, EnumerationForm Form>
int32_t describeEnumeration(const Query& query, Reply& reply) noexcept {
    return describeEnumerationFor<Rows, Form>(query.model, query, reply);
}

}  // namespace camdb::props
