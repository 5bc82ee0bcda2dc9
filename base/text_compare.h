// Equality of two texts, inline. Row keys and the names they are compared with are
// short, and a scan compares one key per row: a call to memcmp per row (through the
// PLT in a shared library) costs more than the comparison itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace camdb {

namespace detail {
template <class Word>
inline Word loadWord(const char* at) noexcept {
    Word word;
    std::memcpy(&word, at, sizeof word);  // an unaligned load, no call
    return word;
}

// Two texts of the same length n, 4 <= n <= 4 * sizeof(Word) bytes: the first and
// the last words (overlapping for short texts), then the words between.
template <class Word>
inline bool sameWords(const char* a, const char* b, std::size_t n) noexcept {
    constexpr std::size_t w = sizeof(Word);
    if (loadWord<Word>(a) != loadWord<Word>(b) || loadWord<Word>(a + n - w) != loadWord<Word>(b + n - w)) return false;
    for (std::size_t at = w; at + w < n; at += w)
        if (loadWord<Word>(a + at) != loadWord<Word>(b + at)) return false;
    return true;
}
}  // namespace detail

// Whether a and b hold the same characters. Reads no byte outside either text.
inline bool sameText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size();
    // In a scan most rows differ in length: laid out as the straight path, the scan
    // loop takes one branch per row.
    if (n != b.size()) [[likely]]
        return false;
    if (n >= sizeof(uint64_t) && n <= 4 * sizeof(uint64_t))
        return detail::sameWords<uint64_t>(a.data(), b.data(), n);
    if (n >= sizeof(uint32_t) && n < sizeof(uint64_t)) return detail::sameWords<uint32_t>(a.data(), b.data(), n);
    if (n < sizeof(uint32_t)) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    return std::memcmp(a.data(), b.data(), n) == 0;  // long texts: the library's copy loop wins
}

}  // namespace camdb
