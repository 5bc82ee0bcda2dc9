// sameText against std::string_view's own equality, at every length the word
// paths handle and past them, with the texts differing at every position.
#include "base/text_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SameText, AgreesWithStringEqualityAtEveryLengthAndPosition) {
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string a(n, 'x');
        for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('A' + i % 26);
        const std::string same = a;
        EXPECT_TRUE(camdb::sameText(a, same)) << "length " << n;
        for (std::size_t i = 0; i < n; ++i) {
            std::string other = a;
            other[i] ^= 0x20;
            EXPECT_FALSE(camdb::sameText(a, other)) << "length " << n << ", differing at " << i;
        }
        EXPECT_FALSE(camdb::sameText(a, a + "x")) << "length " << n;
        if (n > 0) {
            EXPECT_FALSE(camdb::sameText(a, a.substr(0, n - 1))) << "length " << n;
        }
    }
}

// The words are read from within each text: a text at the very end of a block,
// with nothing readable after it, compares under AddressSanitizer without a fault.
TEST(SameText, ReadsNothingOutsideEitherText) {
    for (std::size_t n = 0; n <= 40; ++n) {
        auto* a = new char[n];
        auto* b = new char[n];
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<char>('a' + i % 26);
        EXPECT_TRUE(camdb::sameText({a, n}, {b, n})) << "length " << n;
        delete[] a;
        delete[] b;
    }
}

}  // namespace
