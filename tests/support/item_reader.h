// Reading RKGetCamData items the way a host does, and writing expected answers
// byte by byte from the item layouts (not from the library's code).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camdb/camdb.h"

namespace camdb_test {

using Bytes = std::vector<uint8_t>;

// The byte count a call must leave alone, and the fill of caller buffers.
inline constexpr uint32_t kCountSentinel = 0x5A5A5A5Au;
inline constexpr uint8_t kBufferFill = 0xCD;
inline constexpr std::size_t kBufferSlack = 32;

struct ItemAnswer {
    int32_t status = -1;
    uint32_t count = kCountSentinel;  // byte count after the call with a buffer
    Bytes bytes;                      // the first `count` bytes of the buffer
};

// A size query, then a call with a pattern-filled buffer larger than the size
// reported. Checks that both report the same size and that nothing past it is
// written. A refused size query must leave the count alone.
inline ItemAnswer readItem(CamData* record, uint32_t item) {
    uint32_t size = kCountSentinel;
    const int32_t sizeStatus = RKGetCamData(record, item, &size, nullptr);
    if (sizeStatus != StatusOk) {
        EXPECT_EQ(size, kCountSentinel) << "item " << item << ": refused size query wrote the count";
        return {sizeStatus, size, {}};
    }
    Bytes buffer(size + kBufferSlack, kBufferFill);
    ItemAnswer answer;
    answer.status = RKGetCamData(record, item, &answer.count, buffer.data());
    EXPECT_EQ(answer.count, size) << "item " << item << ": size query and read disagree";
    for (std::size_t i = size; i < buffer.size(); ++i) {
        if (buffer[i] != kBufferFill) {
            ADD_FAILURE() << "item " << item << ": byte " << i << " written past the reported " << size;
            break;
        }
    }
    buffer.resize(size);
    answer.bytes = buffer;
    return answer;
}

// Little-endian bytes, built up field by field.
class LE {
public:
    LE& u8(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    LE& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    LE& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    LE& zeros(std::size_t n) {
        b_.insert(b_.end(), n, 0);
        return *this;
    }
    // The text and its terminator; with a field size, zero-padded to it.
    LE& text(const std::string& s, std::size_t field = 0) {
        b_.insert(b_.end(), s.begin(), s.end());
        return zeros(field > s.size() ? field - s.size() : 1);
    }
    operator Bytes() const { return b_; }
    const Bytes& bytes() const { return b_; }

private:
    Bytes b_;
};

inline uint32_t le32(const Bytes& b, std::size_t offset = 0) {
    return uint32_t(b.at(offset)) | uint32_t(b.at(offset + 1)) << 8 | uint32_t(b.at(offset + 2)) << 16 |
           uint32_t(b.at(offset + 3)) << 24;
}

// The text of a zero-terminated answer.
inline std::string textOf(const Bytes& b) {
    std::string s(b.begin(), b.end());
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

}  // namespace camdb_test
