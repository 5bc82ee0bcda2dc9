// Writing fields at fixed offsets of a caller block, such as the name slots of
// the model-name list.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace camdb {

// Writes into a caller block of a known size without ever passing its end, and
// touches only the bytes it is asked to write.
class SlotWriter {
public:
    SlotWriter(void* block, uint32_t size) noexcept : out_(static_cast<uint8_t*>(block)), size_(size) {}

    void u32At(uint32_t offset, uint32_t value) noexcept {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        put(offset, bytes, sizeof bytes);
    }

    // The text and its terminator, cut to fit a field of fieldBytes; the field's
    // bytes after the terminator are left as they were.
    void textAt(uint32_t offset, std::string_view text, uint32_t fieldBytes) noexcept {
        if (fieldBytes == 0) return;
        const uint32_t length = text.size() < fieldBytes ? uint32_t(text.size()) : fieldBytes - 1;
        put(offset, text.data(), length);
        const uint8_t terminator = 0;
        put(offset + length, &terminator, 1);
    }

private:
    void put(uint32_t offset, const void* data, uint32_t n) noexcept {
        if (offset > size_ || n > size_ - offset) return;
        std::memcpy(out_ + offset, data, n);
    }
    uint8_t* out_;
    uint32_t size_;
};

}  // namespace camdb
