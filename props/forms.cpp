/*
 * Lays out the datasets of fixed-value and enumerated properties, and the bare values. Each layout
 * gives Reply::answer its full byte size together with a lambda that writes the fields in order.
 * The size is computed apart from the writes, so a field added to one must be added to the other.
 * Both enumeration8 overloads share one template.
 */
#include "props/property.h"

namespace camdb::props {

int32_t fixedValue32(Reply& reply, uint16_t code, uint32_t value) noexcept {
    // 14 is a 5-byte head, two 4-byte values (default, then current) and the form byte.
    return reply.answer(14, [&](DatasetWriter& w) {
        writeHead(w, code, kUint32, kGetOnly);
        w.u32(value);
        w.u32(value);
        w.u8(kNoForm);
    });
}

int32_t fixedValue16(Reply& reply, uint16_t code, uint16_t value) noexcept {
    return reply.answer(10, [&](DatasetWriter& w) {
        writeHead(w, code, kUint16, kGetOnly);
        w.u16(value);
        w.u16(value);
        w.u8(kNoForm);
    });
}

int32_t bareValue32(Reply& reply, uint32_t value) noexcept {
    return reply.answer(4, [&](DatasetWriter& w) { w.u32(value); });
}

int32_t bareValue16(Reply& reply, uint16_t value) noexcept {
    return reply.answer(2, [&](DatasetWriter& w) { w.u16(value); });
}

namespace {
template <class Element>
int32_t enumeration8Of(Reply& reply, uint16_t code, Access access, std::span<const Element> values,
                       uint32_t trailingZeros) noexcept {
    const auto count = static_cast<uint16_t>(values.size());
    // Each value takes one byte, even from a list of 16-bit elements. trailingZeros only enlarges
    // the size and has no write here: 17 values and 2 zeros make 29 bytes.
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
    });
}
}  // namespace

int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values,
                     uint32_t trailingZeros) noexcept {
    return enumeration8Of(reply, code, access, values, trailingZeros);
}

int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint8_t> values,
                     uint32_t trailingZeros) noexcept {
    return enumeration8Of(reply, code, access, values, trailingZeros);
}

int32_t enumeration16(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values) noexcept {
    const auto count = static_cast<uint16_t>(values.size());
    // The 12 fixed bytes include the 16-bit count; 45 values make 102 bytes.
    return reply.answer(12 + 2u * count, [&](DatasetWriter& w) {
        writeHead(w, code, kUint16, access);
        w.u16(0xFFFF);  // FactoryDefaultValue
        w.u16(0x0000);  // CurrentValue
        w.u8(kEnumerationForm);
        w.u16(count);
        w.u16s(values);
    });
}

}  // namespace camdb::props
