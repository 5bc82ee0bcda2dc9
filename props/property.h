// Shared pieces of the vendor-property units: the query, the dataset head, the
// generic DevicePropDesc forms, row keys and the name groups, the answers prepared
// at compile time, and the check of each unit's codes against the registry
// (camdb/properties.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/dataset_writer.h"
#include "base/reply.h"
#include "base/text_compare.h"
#include "camdb/camdb.h"
#include "camdb/properties.h"

namespace camdb::props {

// The dataset's codes, as camdb.h names them.
enum DataType : uint16_t {
    kUint8 = CAMDB_TYPE_UINT8,
    kUint16 = CAMDB_TYPE_UINT16,
    kUint32 = CAMDB_TYPE_UINT32,
    kAuint32 = CAMDB_TYPE_AUINT32,
    kStr = CAMDB_TYPE_STR
};
enum Access : uint8_t { kGetOnly = CAMDB_GET_ONLY, kGetSet = CAMDB_GET_SET };
enum FormFlag : uint8_t { kNoForm = CAMDB_FORM_NONE, kEnumerationForm = CAMDB_FORM_ENUMERATION };

// The head's size, where FactoryDefaultValue starts.
inline constexpr uint32_t kHeadBytes = CAMDB_PROP_HEAD_BYTES;

// One call's arguments, for the handlers that read more than the model name. The
// mode pointer has been read once (modeGiven false for a null pointer, and then
// mode is 0).
struct Query {
    std::string_view model;
    int32_t mode;
    bool modeGiven;
    bool sizeQuery;
};

// The dataset head: property code, data type, get/set flag.
constexpr void writeHead(DatasetWriter& w, uint16_t code, DataType type, Access access) noexcept {
    w.u16(code);
    w.u16(type);
    w.u8(access);
}
static_assert(CAMDB_PROP_CODE_AT == 0 && CAMDB_PROP_DATA_TYPE_AT == 2 && CAMDB_PROP_GET_SET_AT == 4 &&
                  kHeadBytes == CAMDB_PROP_GET_SET_AT + 1,
              "writeHead writes the head camdb.h lays out");

// A handler takes the host's arguments as they came, so that the dispatch ends in
// a jump to it (the value function passes no mode).
using Handler = int32_t (*)(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept;

// The handler of an answer written over the Query and a Reply.
template <int32_t (*Answer)(const Query&, Reply&) noexcept>
int32_t withQuery(const char* model, const int32_t* mode, uint32_t* byteCount, void* buffer) noexcept {
    Reply reply(byteCount, buffer);
    return Answer(Query{model, mode != nullptr ? *mode : 0, mode != nullptr, buffer == nullptr}, reply);
}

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

// ---------------------------------------------------------------------------
// Generic forms. They write an answer through anything that answers like a Reply:
// at compile time that is a Recorder (below), which prepares the answer.

template <class Out>
constexpr int32_t fixedValue32(Out& reply, uint16_t code, uint32_t value) noexcept {  // UINT32, get only
    return reply.answer(14, [&](DatasetWriter& w) {
        writeHead(w, code, kUint32, kGetOnly);
        w.u32(value);  // FactoryDefaultValue
        w.u32(value);  // CurrentValue
        w.u8(kNoForm);
    });
}

template <class Out>
constexpr int32_t fixedValue16(Out& reply, uint16_t code, uint16_t value) noexcept {  // UINT16, get only
    return reply.answer(10, [&](DatasetWriter& w) {
        writeHead(w, code, kUint16, kGetOnly);
        w.u16(value);
        w.u16(value);
        w.u8(kNoForm);
    });
}

template <class Out>
constexpr int32_t bareValue32(Out& reply, uint32_t value) noexcept {
    return reply.answer(4, [&](DatasetWriter& w) { w.u32(value); });
}

template <class Out>
constexpr int32_t bareValue16(Out& reply, uint16_t value) noexcept {
    return reply.answer(2, [&](DatasetWriter& w) { w.u16(value); });
}

// 8-bit enumeration: the low byte of each value (or the 8-bit elements themselves);
// `trailingZeros` more zero bytes counted in the size.
template <class Out, class Element>
constexpr int32_t enumeration8(Out& reply, uint16_t code, Access access, std::span<const Element> values,
                               uint32_t trailingZeros = 0) noexcept {
    const auto count = static_cast<uint16_t>(values.size());
    return reply.answer(10 + count + trailingZeros, [&](DatasetWriter& w) {
        writeHead(w, code, kUint8, access);
        w.u8(0xFF);  // FactoryDefaultValue
        w.u8(0x00);  // CurrentValue
        w.u8(kEnumerationForm);
        w.u16(count);
        if constexpr (sizeof(Element) == 1)
            w.bytes(values.data(), count);
        else
            w.lowBytes(values);
        w.zeros(trailingZeros);
    });
}

template <class Out>
constexpr int32_t enumeration16(Out& reply, uint16_t code, Access access, std::span<const uint16_t> values) noexcept {
    const auto count = static_cast<uint16_t>(values.size());
    return reply.answer(12 + 2u * count, [&](DatasetWriter& w) {
        writeHead(w, code, kUint16, access);
        w.u16(0xFFFF);  // FactoryDefaultValue
        w.u16(0x0000);  // CurrentValue
        w.u8(kEnumerationForm);
        w.u16(count);
        w.u16s(values);
    });
}

// ---------------------------------------------------------------------------
// Answers prepared at compile time.
//
// An answer depends on nothing but the row its key finds, and on the name itself
// only where the name is a key of its own (0xD02C, 0xD032). So each table's answers
// are written once, in constant evaluation, by the forms above from the readable
// rows, and a call scans the keys and copies. Equal answers are kept once.

// Not constexpr: reached in constant evaluation, it stops the build, naming itself.
inline void aFormWritesOtherThanTheSizeItStates() noexcept {}

// The byte past each recorded answer that tells an overlong fill (below).
inline constexpr uint32_t kRecorderSlack = 1;

// Answers like a Reply, into a block of the prepared bytes; without a block it
// takes the size only.
//
// The writer pads a short fill and drops what runs past the end; a recorded
// answer gets one byte more than its stated size, so that a form writing other
// than the size it states ends anywhere but there, and the build stops.
struct Recorder {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    template <class Fill>
    constexpr int32_t answer(uint32_t n, Fill&& fill) noexcept {
        size = n;
        if (block != nullptr) {
            DatasetWriter w(block, n + kRecorderSlack);
            fill(w);
            if (w.position() != n) aFormWritesOtherThanTheSizeItStates();
        }
        return StatusOk;
    }
};

// Where a key's answer lies in its table's bytes.
struct PreparedRow {
    uint32_t offset;
    uint32_t size;
};

// The keys of a prepared table (a name group gives one key per name, in group
// order, where its row stands), each key's answer at the key's position in rows.
template <std::size_t Keys, std::size_t Bytes>
struct PreparedTable {
    std::array<std::string_view, Keys> keys{};
    std::array<PreparedRow, Keys> rows{};
    std::array<uint8_t, Bytes> bytes{};
    std::size_t used = 0;  // the bytes taken
};

// Not constexpr: reached in constant evaluation, it stops the build, naming itself.
inline void aRowItsFormDoesNotAnswer() noexcept {}

// An encoder: (row, name, Recorder&) -> status, the form of the table's answers.
template <const auto& Rows, auto Encode>
constexpr std::size_t preparedBytesAtMost() noexcept {
    std::size_t total = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            Recorder out;
            if (Encode(row, name, out) != StatusOk) aRowItsFormDoesNotAnswer();
            total += out.size;
        }
    return total;
}

template <std::size_t Keys, std::size_t Capacity, const auto& Rows, auto Encode>
constexpr PreparedTable<Keys, Capacity> prepareInto() noexcept {
    PreparedTable<Keys, Capacity> table;
    std::size_t k = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            const auto offset = static_cast<uint32_t>(table.used);
            Recorder out{table.bytes.data() + offset};
            Encode(row, name, out);
            table.keys[k] = name;
            table.rows[k] = {offset, out.size};
            // An earlier key with the same answer: share its bytes.
            for (std::size_t earlier = 0; earlier < k; ++earlier) {
                const PreparedRow& other = table.rows[earlier];
                bool same = other.size == out.size;
                for (uint32_t i = 0; same && i < out.size; ++i)
                    same = table.bytes[other.offset + i] == table.bytes[offset + i];
                if (same) {
                    table.rows[k].offset = other.offset;
                    break;
                }
            }
            if (table.rows[k].offset == offset) table.used += out.size;
            ++k;
        }
    return table;
}

template <std::size_t Keys, std::size_t Bytes, std::size_t Capacity>
constexpr PreparedTable<Keys, Bytes> trimmed(const PreparedTable<Keys, Capacity>& full) noexcept {
    PreparedTable<Keys, Bytes> table;
    table.keys = full.keys;
    table.rows = full.rows;
    for (std::size_t i = 0; i < Bytes; ++i) table.bytes[i] = full.bytes[i];
    table.used = Bytes;
    return table;
}

// Whether every key of the table is the next name of Rows, in table and group
// order, and its answer the bytes its row encodes: what sharing and trimming must
// keep.
template <const auto& Rows, auto Encode, std::size_t Keys, std::size_t Bytes>
constexpr bool answersEveryName(const PreparedTable<Keys, Bytes>& table) noexcept {
    std::size_t k = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            const std::string_view preparedKey = table.keys[k];
            const PreparedRow& prepared = table.rows[k++];
            std::array<uint8_t, 1024> encoded{};
            Recorder out{encoded.data()};
            Encode(row, name, out);
            if (preparedKey != name || prepared.size != out.size || prepared.offset + out.size > Bytes) return false;
            for (uint32_t i = 0; i < out.size; ++i)
                if (table.bytes[prepared.offset + i] != encoded[i]) return false;
        }
    return k == Keys;
}

template <const auto& Rows, auto Encode>
struct Prepare {
    static constexpr std::size_t kKeys = rowCount(Rows);
    static constexpr auto kFull = prepareInto<kKeys, preparedBytesAtMost<Rows, Encode>() + kRecorderSlack, Rows, Encode>();
    static constexpr PreparedTable<kKeys, kFull.used> kTable = trimmed<kKeys, kFull.used>(kFull);
    static_assert(answersEveryName<Rows, Encode>(kTable), "a prepared answer is not what its row encodes");
};

// The answers of Rows in the form Encode, prepared.
template <const auto& Rows, auto Encode>
inline constexpr const auto& prepared = Prepare<Rows, Encode>::kTable;

// The answer of the first key, in table order, that is `key`; an empty key never
// matches.
template <std::size_t Keys, std::size_t Bytes>
const PreparedRow* findPrepared(const PreparedTable<Keys, Bytes>& table, std::string_view key) noexcept {
    const std::size_t at = scanKeys(table.keys, key);
    return at < Keys ? &table.rows[at] : nullptr;
}

// The prepared answer of the key; 96 when no key matches.
template <const auto& Table>
int32_t answerPrepared(std::string_view key, Reply& reply) noexcept {
    const PreparedRow* row = findPrepared(Table, key);
    if (row == nullptr) return StatusNotAvailable;
    return reply.copy(Table.bytes.data() + row->offset, row->size);
}

// The value function's answer is the description's FactoryDefaultValue: the
// ValueBytes after the head.

template <const auto& Table, uint32_t ValueBytes>
int32_t answerPreparedValue(std::string_view key, Reply& reply) noexcept {
    const PreparedRow* row = findPrepared(Table, key);
    if (row == nullptr) return StatusNotAvailable;
    return reply.copy(Table.bytes.data() + row->offset + kHeadBytes, ValueBytes);
}

// The size of the value Encode answers for every key of Rows, each the default-value
// field of the key's prepared description; the build stops where one is not.
template <const auto& Rows, auto Encode, const auto& Table>
constexpr uint32_t valueFieldBytes() noexcept {
    constexpr uint32_t kLargest = 1024;
    uint32_t bytes = 0;
    std::size_t k = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            std::array<uint8_t, kLargest> value{};
            Recorder out{value.data()};
            if (Encode(row, name, out) != StatusOk || out.size > kLargest) aRowItsFormDoesNotAnswer();
            const PreparedRow& described = Table.rows[k++];
            if (k > 1 && out.size != bytes) aRowItsFormDoesNotAnswer();  // one size for every key
            bytes = out.size;
            if (kHeadBytes + bytes > described.size) aRowItsFormDoesNotAnswer();
            for (uint32_t i = 0; i < bytes; ++i)
                if (value[i] != Table.bytes[described.offset + kHeadBytes + i]) aRowItsFormDoesNotAnswer();
        }
    return bytes;
}

// Handlers of a prepared table looked up by the model name: the description, and
// the value Value answers (checked against the description when the unit builds).
template <const auto& Table>
int32_t describePrepared(const char* model, const int32_t*, uint32_t* byteCount, void* buffer) noexcept {
    Reply reply(byteCount, buffer);
    return answerPrepared<Table>(model, reply);
}

template <const auto& Rows, auto Value, const auto& Table>
int32_t valuePrepared(const char* model, const int32_t*, uint32_t* byteCount, void* buffer) noexcept {
    constexpr uint32_t kValueBytes = valueFieldBytes<Rows, Value, Table>();
    Reply reply(byteCount, buffer);
    return answerPreparedValue<Table, kValueBytes>(model, reply);
}

// ---------------------------------------------------------------------------
// Row formats and their forms.

// A value row holds a 32-bit value, a short value row a 16-bit one: the read-only
// fixed-value description of the code, and the bare value.
struct ValueRow {
    Key key;
    uint32_t value;
};
struct ShortValueRow {
    Key key;
    uint16_t value;
};

template <uint16_t Code>
inline constexpr auto fixedValueForm = [](const auto& row, std::string_view, auto& out) {
    if constexpr (sizeof(row.value) == 4)
        return fixedValue32(out, Code, row.value);
    else
        return fixedValue16(out, Code, row.value);
};
inline constexpr auto bareValueForm = [](const auto& row, std::string_view, auto& out) {
    if constexpr (sizeof(row.value) == 4)
        return bareValue32(out, row.value);
    else
        return bareValue16(out, row.value);
};

template <const auto& Rows, uint16_t Code>
inline constexpr const auto& fixedValues = prepared<Rows, fixedValueForm<Code>>;

// Handlers for a table of value rows or short value rows under Code.
template <const auto& Rows, uint16_t Code>
constexpr Handler describeFixedValue = describePrepared<fixedValues<Rows, Code>>;

template <const auto& Rows, uint16_t Code>
constexpr Handler bareFixedValue = valuePrepared<Rows, bareValueForm, fixedValues<Rows, Code>>;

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

template <uint16_t Code, EnumerationForm Form>
inline constexpr auto enumerationForm = [](const auto& row, std::string_view, auto& out) {
    if constexpr (Form.type == kUint8)
        return enumeration8(out, Code, Form.access, row.values, Form.trailingZeros);
    else
        return enumeration16(out, Code, Form.access, row.values);
};

// A table of enumeration rows, prepared in Form under Code.
template <const auto& Rows, uint16_t Code, EnumerationForm Form>
inline constexpr const auto& enumerations = prepared<Rows, enumerationForm<Code, Form>>;

// The description of the row that `key` finds (which need not be the model name);
// 96 when no row matches.
template <const auto& Rows, uint16_t Code, EnumerationForm Form>
int32_t describeEnumerationFor(std::string_view key, Reply& reply) noexcept {
    return answerPrepared<enumerations<Rows, Code, Form>>(key, reply);
}

// The description handler of a table looked up by the model name.
template <const auto& Rows, uint16_t Code, EnumerationForm Form>
constexpr Handler describeEnumeration = describePrepared<enumerations<Rows, Code, Form>>;

}  // namespace camdb::props
