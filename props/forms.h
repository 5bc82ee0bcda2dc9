// The DevicePropDesc forms: the dataset's codes and head, and the forms that write a
// row's answer. A form, (row, name, code, out) -> status, writes the answer of a
// row for one of its names under the property code, through anything that answers
// like a Reply (base/reply.h): while the tables are prepared, a Recorder
// (props/prepared.h).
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

// A row with a 32-bit or a 16-bit `value`: read-only UINT32 or UINT16 whose default
// and current value are the value, no form.
inline constexpr auto fixedValueForm = [](const auto& row, std::string_view, uint16_t code, auto& out) {
    constexpr bool kWide = sizeof(row.value) == 4;
    return out.answer(kHeadBytes + 2 * sizeof(row.value) + 1, [&](DatasetWriter& w) {
        writeHead(w, code, kWide ? kUint32 : kUint16, kGetOnly);
        for (int field = 0; field < 2; ++field) {  // FactoryDefaultValue, CurrentValue
            if constexpr (kWide)
                w.u32(row.value);
            else
                w.u16(row.value);
        }
        w.u8(kNoForm);
    });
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

// Default 0xFF(FF), current 0, FormFlag 2, the count, then the values in list order.
template <EnumerationForm Form>
inline constexpr auto enumerationForm = [](const auto& row, std::string_view, uint16_t code, auto& out) {
    constexpr uint32_t kWidth = Form.type == kUint8 ? 1 : 2;
    const auto count = static_cast<uint16_t>(row.values.size());
    return out.answer(kHeadBytes + 2 * kWidth + 1 + 2 + kWidth * count + Form.trailingZeros, [&](DatasetWriter& w) {
        writeHead(w, code, Form.type, Form.access);
        if constexpr (kWidth == 1) {
            w.u8(0xFF);  // FactoryDefaultValue
            w.u8(0x00);  // CurrentValue
        } else {
            w.u16(0xFFFF);
            w.u16(0x0000);
        }
        w.u8(kEnumerationForm);
        w.u16(count);
        if constexpr (kWidth == 2)
            w.u16s(row.values);
        else if constexpr (sizeof(row.values[0]) == 1)
            w.bytes(row.values.data(), count);
        else
            w.lowBytes(row.values);
        w.zeros(Form.trailingZeros);
    });
};

}  // namespace camdb::props
