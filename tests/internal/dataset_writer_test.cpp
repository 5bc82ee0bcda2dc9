// The dataset writer zeroes only what a fill leaves unwritten; every byte of the
// block must still come out written, in little-endian order, and nothing past the
// block may be touched, also when a write does not fit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/dataset_writer.h"

namespace {

using camdb::DatasetWriter;

constexpr uint8_t kStale = 0xEE;   // what the caller's buffer held before
constexpr std::size_t kGuard = 8;  // bytes after the block that must stay stale

struct WriterCase {
    const char* name;
    uint32_t size;
    std::function<void(DatasetWriter&)> fill;
    std::vector<uint8_t> expected;  // the whole block
};

constexpr uint32_t kRun32[] = {0x11223344, 0xA1B2C3D4};
constexpr uint16_t kRun16[] = {0x1122, 0xA1B2, 0x0F0E};

const WriterCase kCases[] = {
    {"nothing written is all zero", 6, [](DatasetWriter&) {}, {0, 0, 0, 0, 0, 0}},
    {"a full fill writes exactly its bytes", 7,
     [](DatasetWriter& w) {
         w.u16(0xD02C);
         w.u8(0x01);
         w.u32(0x04030201);
     },
     {0x2C, 0xD0, 0x01, 0x01, 0x02, 0x03, 0x04}},
    {"a skip is zero, and writes after it land behind it", 8,
     [](DatasetWriter& w) {
         w.u8(0xAA);
         w.zeros(3);
         w.u16(0xBBCC);
         w.zeros(1);
         w.u8(0xDD);
     },
     {0xAA, 0, 0, 0, 0xCC, 0xBB, 0, 0xDD}},
    {"an unwritten tail is zero", 6, [](DatasetWriter& w) { w.u16(0x0102); }, {0x02, 0x01, 0, 0, 0, 0}},
    {"a write that does not fit is dropped", 6,
     [](DatasetWriter& w) {
         w.u32(0x01020304);
         w.u32(0x05060708);
     },
     {0x04, 0x03, 0x02, 0x01, 0, 0}},
    {"a skip past the end stops at the end", 4,
     [](DatasetWriter& w) {
         w.u8(0x01);
         w.zeros(10);
         w.u8(0x02);
     },
     {0x01, 0, 0, 0}},
    {"a run of 32-bit values is little-endian", 9,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.u32s(kRun32);
     },
     {0x7F, 0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1}},
    {"a run of 16-bit values is little-endian", 7,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.u16s(kRun16);
     },
     {0x7F, 0x22, 0x11, 0xB2, 0xA1, 0x0E, 0x0F}},
    {"a run of low bytes keeps the low byte of each", 4,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.lowBytes(kRun16);
     },
     {0x7F, 0x22, 0xB2, 0x0E}},
    {"a run that does not fit writes the values that fit", 7,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.u32s(kRun32);
     },
     {0x7F, 0x44, 0x33, 0x22, 0x11, 0, 0}},
    {"a 16-bit run that does not fit writes the values that fit", 6,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.u16s(kRun16);
     },
     {0x7F, 0x22, 0x11, 0xB2, 0xA1, 0}},
    {"a zero-length run writes nothing", 3,
     [](DatasetWriter& w) {
         w.u8(0x7F);
         w.u32s({});
         w.u8(0x80);
     },
     {0x7F, 0x80, 0}},
};

TEST(DatasetWriter, WritesEveryByteOfTheBlockAndNothingBeyond) {
    for (const WriterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.expected.size(), c.size);
        std::vector<uint8_t> buffer(c.size + kGuard, kStale);
        {
            DatasetWriter writer(buffer.data(), c.size);
            c.fill(writer);
        }
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.size), c.expected);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + c.size, buffer.end()), std::vector<uint8_t>(kGuard, kStale));
    }
}

// A block that a fill has written in full is left alone at the end: no byte is
// zeroed after the fill wrote it.
TEST(DatasetWriter, LaterWritesOverwriteTheZeroedRest) {
    std::vector<uint8_t> buffer(10, kStale);
    {
        DatasetWriter writer(buffer.data(), 10);
        writer.zeros(2);  // zeroes from here to the end once
        writer.bytes("\x01\x02\x03", 3);
        writer.zeros(2);
        writer.u16(0x0504);
    }
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0, 0, 1, 2, 3, 0, 0, 4, 5, 0}));
}

// Answers prepared at compile time are written by the same writer in constant
// evaluation: every kind of write, a skip, a dropped write and the zeroed tail
// must come out as they do at run time.
constexpr std::array<uint8_t, 24> writeEveryKind() {
    std::array<uint8_t, 24> block{};
    for (uint8_t& b : block) b = kStale;
    {
        DatasetWriter w(block.data(), 23);
        w.u16(0xD02C);
        w.zeros(2);
        w.u32s(kRun32);
        w.u16s(kRun16);
        w.lowBytes(kRun16);
        w.bytes("ab", 2);
        w.u32(0x01020304);  // does not fit: dropped, the rest zero
    }
    return block;
}

TEST(DatasetWriter, WritesTheSameBytesInConstantEvaluation) {
    constexpr std::array<uint8_t, 24> atCompileTime = writeEveryKind();
    const std::array<uint8_t, 24> atRunTime = writeEveryKind();
    EXPECT_EQ(atCompileTime, atRunTime);
    EXPECT_EQ(atCompileTime, (std::array<uint8_t, 24>{0x2C, 0xD0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1,
                                                      0x22, 0x11, 0xB2, 0xA1, 0x0E, 0x0F, 0x22, 0xB2, 0x0E, 'a', 'b',
                                                      kStale}));
}

}  // namespace
