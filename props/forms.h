// The DevicePropDesc forms: the dataset's codes and head, the generic forms, and
// the row formats of the tables with the forms that write their answers. A form
// writes through anything that answers like a Reply (base/reply.h); at compile time
// that is a Recorder (props/prepared.h), which prepares the answer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/dataset_writer.h"
#include "camdb/camdb.h"
#include "props/keys.h"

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

// The dataset head: property code, data type, get/set flag.
constexpr void writeHead(DatasetWriter& w, uint16_t code, DataType type, Access access) noexcept {
    w.u16(code);
    w.u16(type);
    w.u8(access);
}
static_assert(CAMDB_PROP_CODE_AT == 0 && CAMDB_PROP_DATA_TYPE_AT == 2 && CAMDB_PROP_GET_SET_AT == 4 &&
                  kHeadBytes == CAMDB_PROP_GET_SET_AT + 1,
              "writeHead writes the head camdb.h lays out");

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

// A row with a 32-bit or 16-bit `value`: the read-only fixed-value description of
// the code, and the bare value.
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

}  // namespace camdb::props
