// Shared pieces of the fuzz targets: a reader over the fuzz input, exactly sized
// heap buffers (so that AddressSanitizer sees one byte too many), and the checks
// that every buffer-filling call of the library must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A failed check is a finding: print it and abort, so that libFuzzer (or the
// replayer) stops and keeps the input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzz {

// Reads little-endian numbers and byte runs from the input in order; once the
// input is used up every read yields zeros.
class Script {
public:
    Script(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() {
        const uint16_t lo = u8();
        return uint16_t(lo | (uint16_t(u8()) << 8));
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    // Copies the next n bytes (zeros past the end of the input).
    void bytes(void* out, std::size_t n) {
        auto* o = static_cast<uint8_t*>(out);
        const std::size_t have = n < size_ - pos_ ? n : size_ - pos_;
        if (n == 0) return;  // `out` may be null then, which memcpy must not get
        std::memcpy(o, data_ + pos_, have);
        std::memset(o + have, 0, n - have);
        pos_ += have;
    }
    std::size_t remaining() const { return size_ - pos_; }
    // Everything not read yet, as text up to its first zero byte.
    std::string restAsText() {
        std::string text(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        return text;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A heap block of exactly `size` usable bytes, optionally starting at an odd
// address, so that a write of one byte too many or an aligned-only store shows.
class ExactBuffer {
public:
    explicit ExactBuffer(std::size_t size, bool unaligned = false)
        : raw_(static_cast<uint8_t*>(std::malloc(size + (unaligned ? 1 : 0) + (size == 0 ? 1 : 0)))),
          data_(raw_ + (unaligned ? 1 : 0)), size_(size) {
        FUZZ_CHECK(raw_ != nullptr);
    }
    ~ExactBuffer() { std::free(raw_); }
    ExactBuffer(const ExactBuffer&) = delete;
    ExactBuffer& operator=(const ExactBuffer&) = delete;

    uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    void fill(uint8_t v) { std::memset(data_, v, size_); }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }
    bool all(uint8_t v) const {
        for (std::size_t i = 0; i < size_; ++i)
            if (data_[i] != v) return false;
        return true;
    }

private:
    uint8_t* raw_;
    uint8_t* data_;
    std::size_t size_;
};

// Text in a heap block of exactly its length plus the terminator, so that reading
// past the terminator shows.
class ExactText {
public:
    explicit ExactText(const std::string& text) : buffer_(text.size() + 1) {
        std::memcpy(buffer_.data(), text.c_str(), text.size() + 1);
    }
    const char* c_str() { return reinterpret_cast<const char*>(buffer_.data()); }

private:
    ExactBuffer buffer_;
};

inline constexpr uint32_t kUntouched = 0xC0DEFACEu;  // preset of every count variable

// Runs a deterministic buffer-filling call twice into a block of exactly `size`
// bytes, once prefilled with 0xAA and once with 0x55. Both runs must give the same
// bytes, and no byte may keep its prefill in both (every byte of the reported size
// is written). `call(buffer)` returns the status. Returns the answer.
template <class Call>
std::vector<uint8_t> fillsExactly(std::size_t size, bool unaligned, Call&& call) {
    ExactBuffer first(size, unaligned), second(size, unaligned);
    first.fill(0xAA);
    second.fill(0x55);
    FUZZ_CHECK(call(first.data()) == 0);
    FUZZ_CHECK(call(second.data()) == 0);
    for (std::size_t i = 0; i < size; ++i) {
        FUZZ_CHECK(first.data()[i] == second.data()[i]);
        FUZZ_CHECK(!(first.data()[i] == 0xAA && second.data()[i] == 0x55));
    }
    return first.bytes();
}

inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace fuzz
