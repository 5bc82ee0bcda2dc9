// What serves a property code (its handlers and the tables they read), the check
// of each unit's codes against the registry (camdb/properties.h), and
// CAMDB_PROPS_SERVE, which defines a code's Property.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/reply.h"
#include "camdb/camdb.h"
#include "camdb/properties.h"
#include "props/keys.h"

namespace camdb::props {

// One call's arguments, for the handlers that read more than the model name. The
// mode pointer has been read once (modeGiven false for a null pointer, and then
// mode is 0).
struct Query {
    std::string_view model;
    int32_t mode;
    bool modeGiven;
    bool sizeQuery;
};

// A handler takes the host's arguments as they came, so that the dispatch ends in
// a jump to it (the value function passes no mode).
using Handler = int32_t (*)(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept;

// The handler of an answer written over the Query and a Reply.
template <int32_t (*Answer)(const Query&, Reply&) noexcept>
int32_t withQuery(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept {
    Reply reply(byteCount, buffer);
    return Answer(Query{model, mode != nullptr ? *mode : 0, mode != nullptr, buffer == nullptr}, reply);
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

}  // namespace camdb::props
