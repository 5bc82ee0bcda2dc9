// Answers prepared at compile time, and the handlers that answer from them.
//
// An answer depends on nothing but the row its key finds, and on the name itself
// only where the name is a key of its own (0xD02C, 0xD032). So each table's answers
// are written once, in constant evaluation, by the forms (props/forms.h) from the
// readable rows, and a call scans the keys and copies. Equal answers are kept once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/dataset_writer.h"
#include "base/reply.h"
#include "camdb/camdb.h"
#include "props/forms.h"
#include "props/keys.h"
#include "props/registry.h"

namespace camdb::props {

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

template <const auto& Rows, uint16_t Code>
inline constexpr const auto& fixedValues = prepared<Rows, fixedValueForm<Code>>;

// Handlers for a table of rows with a value, under Code.
template <const auto& Rows, uint16_t Code>
constexpr Handler describeFixedValue = describePrepared<fixedValues<Rows, Code>>;

template <const auto& Rows, uint16_t Code>
constexpr Handler bareFixedValue = valuePrepared<Rows, bareValueForm, fixedValues<Rows, Code>>;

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
