// Property 0xD02C: the image-type enumeration per model, the paired image types of
// "Astra-9X", and the constant six-zero value.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

constexpr uint32_t kCode = 0xD02C;

// The field order is that of the list texts and also of the elements in the answer, so entries can
// be copied across without reordering.
struct Entry {
    uint32_t height, width, code;
};

// The lists as the image-type list table writes them, "(height, width, code)" each.
std::vector<Entry> parseList(const char* text) {
    std::vector<Entry> entries;
    // The code is a signed int because %i requires one. That conversion also accepts both
    // notations in the lists: "16" is read as decimal and "0x106" as hexadecimal 262.
    unsigned height = 0, width = 0;
    int code = 0, used = 0;
    // The leading space in the format skips the gap between entries. %n stores how many characters
    // were consumed and does not count towards the result, so a full entry gives 3. At the end of
    // the text sscanf returns EOF and the loop stops.
    while (std::sscanf(text, " (%u, %u, %i)%n", &height, &width, &code, &used) == 3) {
        entries.push_back({height, width, uint32_t(code)});
        text += used;
    }
    // Everything must have been consumed, so a typing error in a list fails the test instead of
    // quietly shortening the expectation.
    EXPECT_STREQ(text, "") << "unparsed list text";
    return entries;
}

// Image-type lists A to T; which row key has which is the fixture's
// (support/expected_catalogue.h).
// Image-type lists A to T; which row key has which is the fixture's.
struct ListCase {
    const char* letter;
    const char* entries;
};

const std::vector<ListCase>& listCases() {
    static const std::vector<ListCase> cases = {
        {"A", "(768, 1024, 6) (768, 1024, 11) (384, 512, 10) (384, 512, 15) (768, 1024, 16)"},
        {"B", "(1024, 1536, 6) (1024, 1536, 11) (512, 768, 10) (512, 768, 15) (1024, 1536, 16)"},
        {"C", "(960, 1280, 6) (960, 1280, 11) (480, 640, 10) (480, 640, 15) (960, 1280, 16)"},
        {"D", "(1200, 1600, 6) (1200, 1600, 11) (600, 800, 10) (600, 800, 15) (1200, 1600, 16)"},
        {"E", "(1536, 2048, 6) (1536, 2048, 11) (480, 640, 10) (480, 640, 15) (1536, 2048, 16)"},
        {"F", "(1200, 1600, 1) (1200, 1600, 6) (480, 640, 5)"},
        {"G", "(1440, 2160, 6) (1440, 2160, 11) (960, 1440, 10) (960, 1440, 15) (1440, 2160, 16)"},
        {"H", "(1536, 2048, 1) (768, 1024, 4) (480, 640, 5) (1536, 2048, 6) (768, 1024, 9) (480, 640, 10) "
         "(1536, 2048, 11) (768, 1024, 14) (480, 640, 15) (1536, 2048, 16)"},
        {"I", "(1392, 1892, 1) (768, 1024, 4) (480, 640, 5) (1392, 1892, 6) (768, 1024, 9) (480, 640, 10) "
         "(1392, 1892, 11) (768, 1024, 14) (480, 640, 15) (1392, 1892, 16)"},
        {"J", "(1200, 1600, 1) (768, 1024, 4) (480, 640, 5) (1200, 1600, 6) (768, 1024, 9) (480, 640, 10) "
         "(1200, 1600, 11) (768, 1024, 14) (480, 640, 15)"},
        {"K", "(960, 1280, 1) (768, 1024, 4) (480, 640, 5) (960, 1280, 6) (768, 1024, 9) (480, 640, 10) "
         "(960, 1280, 11) (768, 1024, 14) (480, 640, 15)"},
        {"L", "(1704, 2272, 1) (1200, 1600, 2) (768, 1024, 3) (480, 640, 5) (1704, 2272, 6) (1200, 1600, 7) "
         "(768, 1024, 8) (480, 640, 10) (1704, 2272, 11) (1200, 1600, 12) (768, 1024, 13) (480, 640, 15) "
         "(1704, 2272, 16)"},
        {"M", "(1536, 2048, 1) (1200, 1600, 2) (768, 1024, 3) (480, 640, 5) (1536, 2048, 6) (1200, 1600, 7) "
         "(768, 1024, 8) (480, 640, 10) (1536, 2048, 11) (1200, 1600, 12) (768, 1024, 13) (480, 640, 15) "
         "(1536, 2048, 16)"},
        {"N", "(1648, 2464, 6) (824, 1232, 10) (1648, 2464, 11) (824, 1232, 15) (1648, 2464, 16)"},
        {"O", "(2048, 3072, 6) (1360, 2048, 9) (1024, 1536, 10) (2048, 3072, 11) (1360, 2048, 14) (1024, 1536, 15) "
         "(2048, 3072, 16)"},
        {"P", "(480, 640, 0x106)"},
        {"Q", "(576, 768, 0x106)"},
        {"R", "(768, 1024, 1) (480, 640, 5) (768, 1024, 6) (480, 640, 10) (768, 1024, 11) (480, 640, 15)"},
        {"S", "(1128, 1488, 0x106) (480, 640, 0x10A)"},
        {"T", "(960, 1280, 1) (480, 640, 5) (960, 1280, 6) (480, 640, 10) (960, 1280, 11) (480, 640, 15)"},
    };
    return cases;
}

// The description from the dataset layout: head, two six-zero arrays, the
// enumeration of six-element arrays, 16 zero bytes.
Bytes expectedDescription(const std::vector<std::vector<uint32_t>>& values) {
    // The length follows from the parts: 5 bytes of head, two arrays of 28, 3 bytes for the form
    // and its count, 28 per value and 16 zeros. That is 80 + 28 * n, or 220 bytes for five values.
    Bytes b;
    expect::put16(b, kCode);
    expect::put16(b, 0x4006);
    b.push_back(0x00);
    for (int array = 0; array < 2; ++array) {
        // An array starts with its element count, so six elements of 4 bytes take 28 bytes in
        // total.
        expect::put32(b, 6);
        for (int i = 0; i < 6; ++i) expect::put32(b, 0);
    }
    b.push_back(0x02);
    expect::put16(b, uint16_t(values.size()));
    for (const auto& v : values) {
        // The count written next is fixed at 6, so a value of any other length would produce bytes
        // that contradict it.
        EXPECT_EQ(v.size(), 6u);
        expect::put32(b, 6);
        for (uint32_t element : v) expect::put32(b, element);
    }
    b.insert(b.end(), 16, 0x00);
    return b;
}

// Reads a little-endian number at a byte offset. An offset too close to the end is reported as a
// failure and gives 0, so a short answer never leads to a read past the buffer.
uint32_t u32At(const Bytes& b, std::size_t offset) {
    if (offset + 4 > b.size()) {
        ADD_FAILURE() << "offset " << offset << " past the answer of " << b.size() << " bytes";
        return 0;
    }
    // The top byte is widened before the shift because a uint8_t is promoted to int, where a value
    // of 0x80 or more shifted by 24 would not fit.
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t(b[offset + 3]) << 24;
}

// Checks the layout by fixed offsets, independently of expectedDescription: the arrays at 5 and
// 33, the form byte at 61, the count at 62 and the first value at 64.
TEST(ImageTypes, FennicK1DescriptionByOffset) {
    const Answer a = describe("Fennic K1", kCode);
    ASSERT_EQ(a.status, StatusOk);
    // The exact size has to be asserted first, because the iterator ranges and indexes below rely
    // on it.
    ASSERT_EQ(a.bytes.size(), 220u);
    EXPECT_EQ(Bytes(a.bytes.begin(), a.bytes.begin() + 5), (Bytes{0x2C, 0xD0, 0x06, 0x40, 0x00}));
    EXPECT_EQ(u32At(a.bytes, 5), 6u);
    EXPECT_EQ(u32At(a.bytes, 33), 6u);
    EXPECT_EQ(a.bytes[61], 0x02);
    EXPECT_EQ(a.bytes[62], 5);
    EXPECT_EQ(a.bytes[63], 0);
    // The leading 6 is the element count. Height, width and code follow, and the other three
    // elements stay 0 for a single image type.
    const uint32_t first[] = {6, 768, 1024, 6, 0, 0, 0};
    const uint32_t fifth[] = {6, 768, 1024, 16, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(u32At(a.bytes, 64 + 4 * i), first[i]) << "element " << i;
        // The fifth value starts four values of 28 bytes after the first, at 64 + 112 = 176, and
        // ends at 204 where the 16 zeros begin.
        EXPECT_EQ(u32At(a.bytes, 64 + 4 * 28 + 4 * i), fifth[i]) << "element " << i;
    }
    EXPECT_EQ(Bytes(a.bytes.begin() + 204, a.bytes.end()), Bytes(16, 0x00));
}

TEST(ImageTypes, AstraNineXAddsThreePairedTypes) {
    const Answer a = describe("Astra-9X", kCode);
    ASSERT_EQ(a.status, StatusOk);
    ASSERT_EQ(a.bytes.size(), 304u);
    // Five single types from list N plus three pairs make 8 values, which also gives the size: 80
    // + 28 * 8 = 304.
    EXPECT_EQ(a.bytes[62], 8);
    // The first half of each pair is the last entry of the list, with code 16; the second half
    // runs through the first three entries in order.
    const uint32_t paired[3][6] = {{1648, 2464, 16, 1648, 2464, 6},
                                   {1648, 2464, 16, 824, 1232, 10},
                                   {1648, 2464, 16, 1648, 2464, 11}};
    for (int v = 0; v < 3; ++v) {
        // The pairs follow the five single types, so they start at 204, 232 and 260, and the
        // closing zeros start at 288.
        const std::size_t at = 64 + 28 * (5 + v);
        EXPECT_EQ(u32At(a.bytes, at), 6u) << "value " << 6 + v;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(u32At(a.bytes, at + 4 + 4 * i), paired[v][i]) << "value " << 6 + v;
    }
    EXPECT_EQ(Bytes(a.bytes.begin() + 288, a.bytes.end()), Bytes(16, 0x00));
}

TEST(ImageTypes, TarnFortyHasOneValue) {
    const Answer a = describe("Tarn40", kCode);
    ASSERT_EQ(a.status, StatusOk);
    // 0x106 does not fit in one byte, so this case also shows that the code is written at full
    // width. One value gives 80 + 28 = 108 bytes.
    EXPECT_EQ(a.bytes, expectedDescription({{480, 640, 0x106, 0, 0, 0}}));
    EXPECT_EQ(a.bytes.size(), 108u);
}

// Every row answers its own list, in list order; only "Astra-9X" gets the pairs.
// The row keys and their lists are the fixture's (support/expected_catalogue.h).
TEST(ImageTypes, EveryRowDescribesItsList) {
    for (const expected::RowFacts& facts : expected::kRowFacts) {
        const char* row = facts.key;
        SCOPED_TRACE(std::string("\"") + row + "\", property 0xD02C, list " + facts.imageTypes);
        const ListCase* list = nullptr;
        for (const ListCase& c : listCases())
            if (c.letter[0] == facts.imageTypes) list = &c;
        ASSERT_NE(list, nullptr) << "the fixture names no image-type list of this test";
        const std::vector<Entry> entries = parseList(list->entries);
        {
            std::vector<std::vector<uint32_t>> values;
            for (const Entry& e : entries) values.push_back({e.height, e.width, e.code, 0, 0, 0});
            if (std::string(row) == "Astra-9X")
                for (int i = 0; i < 3; ++i)
                    values.push_back({entries.back().height, entries.back().width, entries.back().code,
                                      entries[i].height, entries[i].width, entries[i].code});
            const Answer a = describe(row, kCode);
            ASSERT_EQ(a.status, StatusOk);
            EXPECT_EQ(a.bytes, expectedDescription(values));
            EXPECT_EQ(a.bytes.size(), 80 + 28 * values.size());
        }
    }
}

TEST(ImageTypes, ValueIsSixZerosForEveryRow) {
    // The value is one array on its own: the count 6 in 4 bytes, then 24 zero bytes for the six
    // elements, 28 in all. It is built once because it must be the same for each row, whatever
    // list the row has.
    Bytes sixZeros = expect::le32(6);
    sixZeros.insert(sixZeros.end(), 24, 0x00);
    for (const char* key : kRowKeys) {
        SCOPED_TRACE(key);
        const Answer a = value(key, kCode);
        ASSERT_EQ(a.status, StatusOk);
        EXPECT_EQ(a.bytes, sixZeros);
    }
}

}  // namespace
}  // namespace camdb_test
