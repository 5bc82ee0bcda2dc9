// What serves a vendor property code, and how to follow an answer to its bytes.
//
// From CDGetDevicePropDesc or CDGetDevicePropValue (frame/exports.cpp) to the bytes
// an answer copies, in three steps:
//
// 1. The dispatch (props/dispatch.cpp): a switch on the code jumps to describe_0xNNNN
//    or value_0xNNNN, the code's handlers.
// 2. The property's unit (props/*.cpp), whose CAMDB_PROPS_SERVE line defines them:
//    the handlers the two functions call, and the tables they answer from.
// 3. The unit's prepared table, prepared<Rows, Form, Code> (props/prepared.h): the
//    rows (written in the unit, or a column of the model blocks, props/model_sheet.h)
//    with every answer written by the form (props/forms.h) when the unit compiles.
//    A call scans the table's keys and copies the answer of the first that matches.
//
// A property whose lookup key is not the model name (0xD00A, 0xD01C, 0xD01E) or that
// checks the mode value first (0xD040) does so in its unit, in a function of its
// own, before the same scan.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/reply.h"
#include "camdb/camdb.h"
#include "camdb/properties.h"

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

// The keys of a table, one name each in table order (a prepared table's, or the
// names a key mapping takes): what the tests hold to the names the library knows.
using TableKeys = std::span<const std::string_view>;

template <const auto&... Tables>
inline constexpr TableKeys tablesOf[] = {TableKeys(Tables.keys)...};

// What the tests read of a property code: the keys of every table whose keys its
// handlers compare names with.
struct Property {
    std::span<const TableKeys> tables;
};

// The value handler of a code the value function does not answer.
template <class Value>
[[gnu::always_inline]] inline int32_t valueOr96(Value value, const char* model, uint32_t* byteCount,
                                               void* buffer) noexcept {
    if constexpr (std::is_null_pointer_v<Value>)
        return StatusNotAvailable;
    else
        return value(model, nullptr, byteCount, buffer);
}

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

// Whether the registry holds the code, and whether its row agrees with these
// handlers: a description handler where the description function answers it, a
// value handler where the value function does. A missing handler is the literal
// nullptr, told by its type (GCC with UBSan takes no function address as a
// constant). Rows are compared in place: under UBSan, GCC takes no pointer into the
// table as constant.
constexpr bool registered(uint16_t code) noexcept {
    for (const RegistryRow& row : kRegistry)
        if (row.code == code) return true;
    return false;
}

template <class Describe, class Value>
constexpr bool matchesRegistry(uint16_t code, Describe, Value) noexcept {
    for (const RegistryRow& row : kRegistry)
        if (row.code == code)
            return !std::is_null_pointer_v<Describe> == row.described && !std::is_null_pointer_v<Value> == row.valued;
    return true;  // unregistered: the assertion before this one says so
}

// Each registered code's handlers and Property, defined by the unit that serves it
// through CAMDB_PROPS_SERVE; the dispatch is built from the same list, so a registry
// row without a unit fails to link, naming the code.
#define CAMDB_PROPS_DECLARE(code, label, answers, modes)                                           \
    int32_t describe_##code(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept; \
    int32_t value_##code(const char* model, uint32_t* byteCount, void* buffer) noexcept;          \
    extern const Property property_##code;
CAMDB_PROPERTIES(CAMDB_PROPS_DECLARE)
#undef CAMDB_PROPS_DECLARE

// CAMDB_PROPS_SERVE(code, describe, value, tables) defines the handlers and the
// Property of a code, at namespace scope in camdb::props (value nullptr where the
// value function does not answer it); the build stops when the code has no registry
// row or the handlers disagree with it.
#define CAMDB_PROPS_SERVE(code, describe, value, ...)                                                    \
    static_assert(registered(code), "property " #code " has no row in camdb/properties.h");               \
    static_assert(matchesRegistry(code, describe, value),                                               \
                  "property " #code ": camdb/properties.h says otherwise which functions answer it");  \
    int32_t describe_##code(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept { \
        return (describe)(model, mode, byteCount, buffer);                                              \
    }                                                                                                   \
    int32_t value_##code(const char* model, uint32_t* byteCount, void* buffer) noexcept {               \
        return valueOr96(value, model, byteCount, buffer);                                              \
    }                                                                                                   \
    constinit const Property property_##code { __VA_ARGS__ }

}  // namespace camdb::props
