// Calling the two property functions the way a host does, with the checks every
// call must pass, and an encoder of the expected DevicePropDesc datasets written
// from the dataset layout (not from the library's code).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "camdb/camdb.h"

namespace camdb_test {

using Bytes = std::vector<uint8_t>;

// What a refused call must leave in the caller's byte count and buffer.
inline constexpr uint32_t kUntouchedCount = 0xA5A5A5A5u;
inline constexpr uint8_t kPattern = 0xCD;
// Extra bytes behind the answer, to see that nothing is written past it.
inline constexpr std::size_t kSlack = 64;

enum class PropFn { Desc, Value };

inline int32_t callProp(PropFn fn, const char* model, uint32_t code, uint32_t* count, void* buffer,
                        const int32_t* mode) {
    return fn == PropFn::Desc ? CDGetDevicePropDesc(model, code, count, buffer, mode)
                              : CDGetDevicePropValue(model, code, count, buffer, mode);
}

struct SizeAnswer {
    int32_t status;
    uint32_t size;  // kUntouchedCount when refused
};

// A size query (null buffer). A refusal must leave the byte count alone.
inline SizeAnswer sizeQuery(PropFn fn, const char* model, uint32_t code, const int32_t* mode) {
    uint32_t count = kUntouchedCount;
    const int32_t status = callProp(fn, model, code, &count, nullptr, mode);
    if (status != StatusOk) {
        EXPECT_EQ(count, kUntouchedCount) << "refused size query changed the byte count";
    }
    return {status, count};
}

struct Answer {
    int32_t status;
    Bytes bytes;  // the reported size's worth of the buffer; empty when refused
};

// A call with a buffer of `capacity` bytes filled with a pattern. A refusal must
// leave count and buffer alone; an answer must leave the pattern behind it.
inline Answer fetch(PropFn fn, const char* model, uint32_t code, const int32_t* mode, std::size_t capacity) {
    uint32_t count = kUntouchedCount;
    Bytes buffer(capacity, kPattern);
    const int32_t status = callProp(fn, model, code, &count, buffer.data(), mode);
    if (status != StatusOk) {
        EXPECT_EQ(count, kUntouchedCount) << "refused call changed the byte count";
        EXPECT_EQ(buffer, Bytes(capacity, kPattern)) << "refused call wrote into the buffer";
        return {status, {}};
    }
    EXPECT_LE(count, capacity) << "answer larger than the buffer given";
    if (count > capacity) return {status, buffer};
    for (std::size_t i = count; i < capacity; ++i)
        if (buffer[i] != kPattern) {
            ADD_FAILURE() << "byte " << i << " written beyond the reported size " << count;
            break;
        }
    buffer.resize(count);
    return {status, buffer};
}

// The host's sequence: size query, then a buffer of exactly that size (an overrun
// shows under the address sanitizer), then a larger patterned one. All three must
// agree; returns the answer.
inline Answer ask(PropFn fn, const char* model, uint32_t code, const int32_t* mode) {
    const SizeAnswer size = sizeQuery(fn, model, code, mode);
    if (size.status != StatusOk) {
        const Answer refused = fetch(fn, model, code, mode, kSlack);
        EXPECT_EQ(refused.status, size.status) << "size query and call disagree";
        return {size.status, {}};
    }
    uint32_t count = kUntouchedCount;
    Bytes exact(size.size, kPattern);
    EXPECT_EQ(callProp(fn, model, code, &count, exact.data(), mode), StatusOk);
    EXPECT_EQ(count, size.size) << "written size differs from the size query";
    const Answer roomy = fetch(fn, model, code, mode, size.size + kSlack);
    EXPECT_EQ(roomy.status, StatusOk);
    EXPECT_EQ(roomy.bytes, exact) << "answer depends on the buffer given";
    return {StatusOk, exact};
}

inline Answer describe(const char* model, uint32_t code, const int32_t* mode = nullptr) {
    return ask(PropFn::Desc, model, code, mode);
}

inline Answer value(const char* model, uint32_t code, const int32_t* mode = nullptr) {
    return ask(PropFn::Value, model, code, mode);
}

// Expected datasets, from the DevicePropDesc layout.
namespace expect {

inline void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v) {
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}

inline Bytes le32(uint32_t v) {
    Bytes b;
    put32(b, v);
    return b;
}

// Read-only UINT32 whose default and current value are `v`; no form.
inline Bytes fixed32(uint16_t code, uint32_t v) {
    Bytes b;
    put16(b, code);
    put16(b, 0x0006);
    b.push_back(0x00);
    put32(b, v);
    put32(b, v);
    b.push_back(0x00);
    return b;
}

// UINT8 enumeration: default 0xFF, current 0x00, then `trailingZeros` zero bytes.
inline Bytes enum8(uint16_t code, uint8_t getSet, const std::vector<uint16_t>& values, std::size_t trailingZeros = 0) {
    Bytes b;
    put16(b, code);
    put16(b, 0x0002);
    b.push_back(getSet);
    b.push_back(0xFF);
    b.push_back(0x00);
    b.push_back(0x02);
    put16(b, uint16_t(values.size()));
    for (uint16_t v : values) b.push_back(uint8_t(v));
    b.insert(b.end(), trailingZeros, 0x00);
    return b;
}

// UINT16 enumeration: default 0xFFFF, current 0x0000.
inline Bytes enum16(uint16_t code, uint8_t getSet, const std::vector<uint16_t>& values) {
    Bytes b;
    put16(b, code);
    put16(b, 0x0004);
    b.push_back(getSet);
    put16(b, 0xFFFF);
    put16(b, 0x0000);
    b.push_back(0x02);
    put16(b, uint16_t(values.size()));
    for (uint16_t v : values) put16(b, v);
    return b;
}

}  // namespace expect

// Names joined from several lists (single names and whole name groups).
inline std::vector<const char*> names(std::initializer_list<std::vector<const char*>> parts) {
    std::vector<const char*> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace camdb_test
