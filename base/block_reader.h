// Reading the blocks a host camera fills: little-endian unaligned numbers and
// texts that stay inside their fields.
#pragma once

#include <cstdint>
#include <cstring>

namespace camdb {

// A read-only view of a block of exactly `size` bytes. A read that would pass the
// end yields zeros instead of touching memory outside the block.
class BlockReader {
public:
    BlockReader(const void* block, uint32_t size) noexcept : in_(static_cast<const uint8_t*>(block)), size_(size) {}

    uint8_t u8(uint32_t offset) const noexcept { return inside(offset, 1) ? in_[offset] : 0; }
    uint16_t u16(uint32_t offset) const noexcept {
        if (!inside(offset, 2)) return 0;
        return uint16_t(in_[offset] | in_[offset + 1] << 8);
    }
    uint32_t u32(uint32_t offset) const noexcept {
        if (!inside(offset, 4)) return 0;
        return uint32_t(in_[offset]) | uint32_t(in_[offset + 1]) << 8 | uint32_t(in_[offset + 2]) << 16 |
               uint32_t(in_[offset + 3]) << 24;
    }

    // Copies the text of the field at offset into out, which holds fieldSize bytes.
    // The text ends at its terminator or at the end of the field, and a text that
    // fills the field keeps fieldSize - 1 characters, so out is always terminated.
    void text(uint32_t offset, uint32_t fieldSize, char* out) const noexcept {
        if (fieldSize == 0) return;
        uint32_t length = 0;
        if (inside(offset, fieldSize)) {
            const void* end = std::memchr(in_ + offset, 0, fieldSize - 1);
            length = end != nullptr ? uint32_t(static_cast<const uint8_t*>(end) - (in_ + offset)) : fieldSize - 1;
            std::memcpy(out, in_ + offset, length);
        }
        out[length] = '\0';
    }

private:
    bool inside(uint32_t offset, uint32_t n) const noexcept { return offset <= size_ && n <= size_ - offset; }

    const uint8_t* in_;
    uint32_t size_;
};

}  // namespace camdb
