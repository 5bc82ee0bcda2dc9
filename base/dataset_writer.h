// The bounded little-endian writer every answer of the library is written with.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace camdb {

// Zeroes and copies a block through the C library's memset and memcpy, kept out of
// line: expanded inline for a size known at compile time, GCC makes them a string
// instruction (rep stos, rep movs) that costs several times the call.
void clearBlock(uint8_t* block, uint32_t size) noexcept;
void copyBlock(void* to, const void* from, uint32_t size) noexcept;

// Little-endian writer over a block of exactly `size` bytes. Writes go in order,
// and every byte of the reported size is written: what a fill skips or leaves at
// the end is zero. The zeroing is done once, from the first skip to the end (later
// writes overwrite it), or for the rest of the block when the writer ends; an
// answer written in full costs no zeroing at all. Writes that would pass the end
// are dropped, never performed.
//
// The writer also runs in constant evaluation, so that answers that do not depend
// on a call are written at compile time by the same code (the copies then go byte
// by byte).
class DatasetWriter {
    // Defined ahead of their callers: Clang instantiates a member template used in
    // constant evaluation only once it has seen its definition.
    // A run that does not fit is written value by value, as far as it fits.
    template <uint32_t Width, class T, class Single, class Store>
    constexpr void run(std::span<const T> values, Single single, Store store) noexcept {
        if (values.size() > (size_ - pos_) / Width) {
            for (T v : values) single(v);
            return;
        }
        if (values.empty()) return;  // an empty span may have no data to copy from
        uint8_t* at = out_ + pos_;
        if constexpr (Width == sizeof(T) && std::endian::native == std::endian::little) {
            if (!std::is_constant_evaluated()) {
                std::memcpy(at, values.data(), Width * values.size());
                pos_ += static_cast<uint32_t>(Width * values.size());
                return;
            }
        }
        for (T v : values) {
            store(at, v);
            at += Width;
        }
        pos_ += static_cast<uint32_t>(Width * values.size());
    }
    template <class Byte>
    constexpr void put(const Byte* data, uint32_t n) noexcept {
        if (n > size_ - pos_) {
            zeroRest();
            pos_ = size_;
            return;
        }
        copyBytes(out_ + pos_, data, n);
        pos_ += n;
    }
    template <class Byte>
    static constexpr void copyBytes(uint8_t* to, const Byte* from, uint32_t n) noexcept {
        if (std::is_constant_evaluated()) {
            for (uint32_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(from[i]);
        } else {
            std::memcpy(to, from, n);
        }
    }

public:
    DatasetWriter(void* block, uint32_t size) noexcept : out_(static_cast<uint8_t*>(block)), size_(size) {}
    constexpr DatasetWriter(uint8_t* block, uint32_t size) noexcept : out_(block), size_(size) {}
    constexpr ~DatasetWriter() { zeroRest(); }
    DatasetWriter(const DatasetWriter&) = delete;
    DatasetWriter& operator=(const DatasetWriter&) = delete;

    constexpr void u8(uint8_t v) noexcept { put(&v, 1); }
    constexpr void u16(uint16_t v) noexcept {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        put(b, 2);
    }
    constexpr void u32(uint32_t v) noexcept {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(b, 4);
    }
    // Runs of values, each checked against the end once: 32-bit and 16-bit values,
    // and the low bytes of 16-bit values. On a little-endian host a run of whole
    // values is its own byte image and is copied at once; otherwise the stores go
    // through a local cursor (through the block pointer itself, each byte store
    // could alias the writer and force a reload of its fields).
    constexpr void u32s(std::span<const uint32_t> values) noexcept {
        run<4>(values, [this](uint32_t v) { u32(v); }, [](uint8_t* at, uint32_t v) {
            const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            copyBytes(at, b, 4);
        });
    }
    constexpr void u16s(std::span<const uint16_t> values) noexcept {
        run<2>(values, [this](uint16_t v) { u16(v); }, [](uint8_t* at, uint16_t v) {
            const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
            copyBytes(at, b, 2);
        });
    }
    constexpr void lowBytes(std::span<const uint16_t> values) noexcept {
        run<1>(values, [this](uint16_t v) { u8(uint8_t(v)); }, [](uint8_t* at, uint16_t v) { *at = uint8_t(v); });
    }
    // n bytes or characters.
    template <class Byte>
    constexpr void bytes(const Byte* data, uint32_t n) noexcept {
        static_assert(sizeof(Byte) == 1);
        put(data, n);
    }
    constexpr void zeros(uint32_t n) noexcept {
        zeroRest();
        pos_ = n <= size_ - pos_ ? pos_ + n : size_;
    }
    constexpr uint32_t position() const noexcept { return pos_; }

private:
    // Zeroes the block from the current position to the end, once.
    constexpr void zeroRest() noexcept {
        if (zeroed_ || pos_ == size_) return;
        zeroed_ = true;
        if (std::is_constant_evaluated()) {
            for (uint32_t i = pos_; i < size_; ++i) out_[i] = 0;
        } else {
            clearBlock(out_ + pos_, size_ - pos_);
        }
    }
    uint8_t* out_;
    uint32_t size_;
    uint32_t pos_ = 0;
    bool zeroed_ = false;
};

}  // namespace camdb
