// Answers prepared at compile time, and the handlers that answer from them.
//
// An answer depends on nothing but the row its key finds, and on the name itself
// only where the name is a key of its own (0xD02C, 0xD032). So a table's answers
// are written once, in constant evaluation, by its form (props/forms.h) from its
// readable rows, and a call scans the keys and copies. Equal answers are kept once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/dataset_writer.h"
#include "base/reply.h"
#include "camdb/camdb.h"
#include "props/keys.h"

namespace camdb::props {

// The byte past each recorded answer that tells an overlong fill (below).
inline constexpr uint32_t kRecorderSlack = 1;

// Answers like a Reply, into a block of the prepared bytes; without a block it takes
// the size only. A recorded answer gets one byte more than its stated size, and the
// writer pads a short fill and drops what runs past the end, so a form that writes
// other than the size it states ends anywhere but there.
struct Recorder {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    bool sizeKept = true;
    template <class Fill>
    constexpr int32_t answer(uint32_t n, Fill&& fill) noexcept {
        size = n;
        if (block != nullptr) {
            DatasetWriter w(block, n + kRecorderSlack);
            fill(w);
            sizeKept = w.position() == n;
        }
        return StatusOk;
    }
};

// Where a key's answer lies in its table's bytes.
struct PreparedRow {
    uint32_t offset;
    uint32_t size;
};

// What stopped a table's preparation, at which key.
enum class Fault { kNone, kRefused, kOtherSize };

// The keys of a prepared table, one name each in table order, each key's answer at
// the key's position in rows.
template <std::size_t Keys, std::size_t Bytes>
struct PreparedTable {
    std::array<std::string_view, Keys> keys{};
    std::array<PreparedRow, Keys> rows{};
    std::array<uint8_t, Bytes> bytes{};
    std::size_t used = 0;  // the bytes taken
    Fault fault = Fault::kNone;
    std::size_t faultAt = 0;
};

// The sizes alone, to give the bytes room.
template <const auto& Rows, auto Form, uint16_t Code>
constexpr std::size_t statedBytes() noexcept {
    std::size_t total = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            Recorder out;
            Form(row, name, Code, out);
            total += out.size;
        }
    return total;
}

// Every name's answer, written once; an answer equal to an earlier one shares its bytes.
template <std::size_t Keys, std::size_t Capacity, const auto& Rows, auto Form, uint16_t Code>
constexpr PreparedTable<Keys, Capacity> encode() noexcept {
    PreparedTable<Keys, Capacity> table;
    std::size_t k = 0;
    for (const auto& row : Rows)
        for (const Key key = rowKey(row); std::string_view name : key.names()) {
            const auto offset = static_cast<uint32_t>(table.used);
            Recorder out{table.bytes.data() + offset};
            const Fault fault = Form(row, name, Code, out) != StatusOk ? Fault::kRefused
                                : !out.sizeKept                  ? Fault::kOtherSize
                                                                 : Fault::kNone;
            if (fault != Fault::kNone && table.fault == Fault::kNone) table = {.fault = fault, .faultAt = k};
            if (table.fault != Fault::kNone) return table;
            table.keys[k] = name;
            table.rows[k] = {offset, out.size};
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

// A key as a template argument, so that a failed preparation names it.
template <std::size_t N>
struct KeyText {
    char text[N];
};

template <const auto& Rows, std::size_t At>
constexpr auto keyText() noexcept {
    constexpr std::string_view name = flatKeys<Rows>.keys[At];
    KeyText<name.size() + 1> key{};
    for (std::size_t i = 0; i < name.size(); ++i) key.text[i] = name[i];
    return key;
}

// The property code as text, "0xD00D".
template <uint16_t Code>
constexpr KeyText<7> codeText() noexcept {
    KeyText<7> text{{'0', 'x'}};
    for (int i = 0; i < 4; ++i) text.text[2 + i] = "0123456789ABCDEF"[(Code >> (12 - 4 * i)) & 0xF];
    return text;
}

template <KeyText Property, KeyText Key, Fault Found>
struct TheAnswerOf {
    static_assert(Found != Fault::kRefused, "the form refuses this key of this property's table");
    static_assert(Found != Fault::kOtherSize, "the form writes other than the size it states for this key");
    static constexpr bool prepared = Found == Fault::kNone;
};

template <const auto& Rows, auto Form, uint16_t Code>
struct Prepare {
    static constexpr std::size_t kKeys = rowCount(Rows);
    static constexpr auto kFull = encode<kKeys, statedBytes<Rows, Form, Code>() + kRecorderSlack, Rows, Form, Code>();
    static_assert(TheAnswerOf<codeText<Code>(), keyText<Rows, kFull.faultAt>(), kFull.fault>::prepared);
    static constexpr PreparedTable<kKeys, kFull.used> kTable = [] {
        PreparedTable<kKeys, kFull.used> table{kFull.keys, kFull.rows};
        for (std::size_t i = 0; i < kFull.used; ++i) table.bytes[i] = kFull.bytes[i];
        table.used = kFull.used;
        return table;
    }();
};

// The answers of Rows under Code in the form Form, prepared.
template <const auto& Rows, auto Form, uint16_t Code>
inline constexpr const auto& prepared = Prepare<Rows, Form, Code>::kTable;

// The answer of the first key, in table order, that is `key`; 96 when none is (an
// empty key never matches).
template <const auto& Table>
int32_t answerPrepared(std::string_view key, Reply& reply) noexcept {
    const std::size_t at = scanKeys(Table.keys, key);
    if (at == Table.keys.size()) return StatusNotAvailable;
    return reply.copy(Table.bytes.data() + Table.rows[at].offset, Table.rows[at].size);
}

// The handlers of a prepared table looked up by the model name: the description,
// and the value, which is the description's FactoryDefaultValue (the ValueBytes
// after the head).
template <const auto& Table>
int32_t describePrepared(const char* model, const int32_t*, uint32_t* byteCount, void* buffer) noexcept {
    Reply reply(byteCount, buffer);
    return answerPrepared<Table>(model, reply);
}

template <const auto& Table, uint32_t ValueBytes>
int32_t valuePrepared(const char* model, const int32_t*, uint32_t* byteCount, void* buffer) noexcept {
    Reply reply(byteCount, buffer);
    const std::size_t at = scanKeys(Table.keys, model);
    if (at == Table.keys.size()) return StatusNotAvailable;
    return reply.copy(Table.bytes.data() + Table.rows[at].offset + CAMDB_PROP_HEAD_BYTES, ValueBytes);
}

}  // namespace camdb::props
