// The DevicePropDesc decoder on truncated and corrupted datasets: every one refused
// with a message, none read past its end (each input sits in an allocation of
// exactly its size, so the sanitizer build catches a read beyond it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camdb/camdb.hpp"

namespace {

using ::testing::HasSubstr;

using camdb::DataType;
using camdb::PropertyDescription;
using Bytes = std::vector<uint8_t>;

// The input in a heap block of exactly its size.
class Exact {
public:
    explicit Exact(const Bytes& bytes) : size_(bytes.size()), data_(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), data_.get());
    }
    std::span<const uint8_t> span() const { return {data_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};

camdb::Result<PropertyDescription> parse(const Bytes& bytes) { return PropertyDescription::parse(Exact(bytes).span()); }

void putU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
Bytes head(uint16_t code, uint16_t type, uint8_t access) {
    Bytes b;
    putU16(b, code);
    putU16(b, type);
    b.push_back(access);
    return b;
}
// A counted name field: count byte, then 260 bytes.
// (Built in place: growing a one-byte vector trips GCC 12's -Warray-bounds at -O3.)
Bytes nameField(uint8_t count, std::string_view chars) {
    Bytes b(1 + 260, 0);
    b[0] = count;
    for (std::size_t i = 0; i < chars.size() && i < 260; ++i) b[1 + i] = static_cast<uint8_t>(chars[i]);
    return b;
}
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void expectRefused(const Bytes& bytes, const std::string& because) {
    camdb::Result<PropertyDescription> d = parse(bytes);
    ASSERT_FALSE(d.ok()) << "accepted: " << because;
    EXPECT_EQ(d.error().kind, camdb::ErrorKind::BadAnswer);
    EXPECT_THAT(d.error().message, HasSubstr(because));
}

// Every answer the library gives for these (model, code, mode), cut short at every
// length: refused while the dataset proper is incomplete; accepted once it is
// whole, the rest counted as trailing zeros.
struct Source {
    const char* model;
    uint32_t code;
    std::optional<int32_t> mode;
};

TEST(Decoder, EveryTruncationOfRealDatasetsIsRefused) {
    const Source sources[] = {
        {"Astra-9X", 0x5A02, {}},   {"Fennic K6", 0xD00A, 4},  {"Fennic K5", 0xD00D, {}},
        {"Fennic W8", 0xD012, {}},  {"Fennic W8", 0xD01E, 0x7FFE}, {"Fennic H1", 0xD01F, {}},
        {"Astra-9X", 0xD02C, {}},   {"Astra Y6", 0xD02D, {}},  {"Fennic K1", 0xD032, {}},
        {"Fennic K6", 0xD040, 1},   {"Astra-9X", 0xD046, {}},  {"Fennic K1", 0xD048, {}},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.model + std::string(" ") + camdb::detail::hexNumber(s.code, 4));
        camdb::Result<Bytes> full = camdb::describePropertyRaw(s.model, s.code, s.mode);
        ASSERT_TRUE(full.ok()) << full.error().message;
        camdb::Result<PropertyDescription> whole = parse(*full);
        ASSERT_TRUE(whole.ok()) << whole.error().message;
        for (std::size_t n = 0; n < full->size(); ++n) {
            const Bytes prefix(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n));
            camdb::Result<PropertyDescription> d = parse(prefix);
            if (n < whole->datasetBytes) {
                ASSERT_FALSE(d.ok()) << "accepted " << n << " of " << full->size() << " bytes";
                EXPECT_THAT(d.error().message, HasSubstr("truncated dataset")) << n;
            } else {
                ASSERT_TRUE(d.ok()) << n << ": " << d.error().message;
                EXPECT_EQ(d->trailingZeros, n - whole->datasetBytes);
            }
        }
    }
}

TEST(Decoder, ArrayCountsThatOverrunAreRefused) {
    // A count whose byte size wraps a 32-bit size_t (4 * 0x40000000 == 0), and the
    // largest count, each followed by a little data.
    for (uint32_t count : {0xFFFFFFFFu, 0x40000000u, 0x40000001u, 3u}) {
        Bytes b = head(0xD02D, 0x4006, 0);
        putU32(b, count);
        putU32(b, 7);
        putU32(b, 8);
        expectRefused(b, "counts " + std::to_string(count) + " elements");
    }
    // The current value's count overruns after a good default.
    Bytes b = head(0xD02D, 0x4006, 0);
    putU32(b, 1);
    putU32(b, 5);
    putU32(b, 2);
    putU32(b, 5);
    expectRefused(b, "CurrentValue at offset 13");
}

TEST(Decoder, EnumerationLongerThanTheDataIsRefused) {
    Bytes b = head(0xD00A, 0x0002, 1);
    b.insert(b.end(), {0xFF, 0x00, 0x02});
    putU16(b, 0xFFFF);
    b.insert(b.end(), {0, 1, 2});
    expectRefused(b, "enumeration value 4 of 65535");

    Bytes wide = head(0xD012, 0x0004, 1);
    putU16(wide, 0xFFFF);
    putU16(wide, 0);
    wide.push_back(0x02);
    putU16(wide, 2);
    putU16(wide, 0x3001);
    wide.push_back(0x30);  // half of the second value
    expectRefused(wide, "enumeration value 2 of 2");
}

TEST(Decoder, MalformedCountedNamesAreRefused) {
    const Bytes h = head(0xD032, 0xFFFF, 0);
    const Bytes good = nameField(10, "Fennic K1");
    ASSERT_TRUE(parse(cat(cat(cat(h, good), good), {0})).ok());

    expectRefused(cat(cat(cat(h, nameField(0, "")), good), {0}), "has the count 0");
    expectRefused(cat(cat(cat(h, nameField(5, "Fennic K1")), good), {0}), "counts 5 but holds 9 characters");
    expectRefused(cat(cat(cat(h, good), nameField(11, "Fennic K1")), {0}), "CurrentValue");
    Bytes junk = nameField(10, "Fennic K1");
    junk[200] = 'x';
    expectRefused(cat(cat(cat(h, junk), good), {0}), "has bytes after its name");
    // 260 characters and no terminating zero inside the field.
    expectRefused(cat(cat(cat(h, nameField(255, std::string(260, 'A'))), good), {0}), "counts 255 but holds 260");
    // The field is 261 bytes whatever the name: a short one is truncation.
    Bytes shortField = cat(h, {10});
    shortField.insert(shortField.end(), {'F', 'e', 'n', 'n', 'i', 'c', ' ', 'K', '1', 0});
    expectRefused(shortField, "truncated dataset: FactoryDefaultValue at offset 5");
}

TEST(Decoder, ValuesTheLibraryNeverWritesAreRefused) {
    Bytes scalar = {0xFF, 0x00, 0x00};
    expectRefused(cat(head(0xD00D, 0x0003, 0), scalar), "unsupported data type 0x0003 at offset 2");
    expectRefused(cat(head(0xD00D, 0x0002, 2), scalar), "get/set byte 0x02 at offset 4");
    // The range form: min, max, step follow; the library only writes none or enumeration.
    expectRefused(cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x01, 0, 9, 1}), "unsupported form flag 0x01 at offset 7");
    // Zero padding after a dataset is accepted; anything else is not.
    ASSERT_TRUE(parse(cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x00, 0, 0})).ok());
    expectRefused(cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x00, 0, 1}), "byte 9 after the dataset is not zero");
    expectRefused({}, "truncated dataset: the dataset head at offset 0");
    expectRefused({0x0D, 0xD0, 0x02, 0x00}, "the dataset head");
}

TEST(Decoder, AnswersAboutAnotherCodeOrNeverWrittenAreRefused) {
    camdb::Result<Bytes> raw = camdb::describePropertyRaw("Astra-9X", 0x5A02);
    ASSERT_TRUE(raw.ok()) << raw.error().message;
    EXPECT_EQ(*raw, (Bytes{0x02, 0x5A, 0x06, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(camdb::decodeDescription(Exact(*raw).span(), 0x5A02).ok());
    EXPECT_TRUE(camdb::decodeDescription(Exact(*raw).span(), 0x15A02).ok());

    camdb::Result<PropertyDescription> other = camdb::decodeDescription(Exact(*raw).span(), 0x5A01);
    ASSERT_FALSE(other.ok());
    EXPECT_THAT(other.error().message, HasSubstr("describes 0x5A02, not 0x5A01"));

    camdb::Result<PropertyDescription> unwritten = camdb::decodeDescription(Exact(Bytes(102, 0)).span(), 0xD01E);
    ASSERT_FALSE(unwritten.ok());
    EXPECT_THAT(unwritten.error().message, HasSubstr("reported 102 bytes for 0xD01E but wrote none"));
}

TEST(Decoder, BareValuesMustFillTheirBytesExactly) {
    struct Case {
        Bytes bytes;
        DataType type;
        const char* because;  // empty: accepted
    };
    const Case cases[] = {
        {{0x31, 0x30, 0x33, 0x70}, DataType::UInt32, ""},
        {{0x31, 0x30, 0x33}, DataType::UInt32, "truncated dataset: the value at offset 0"},
        {{0x02, 0x00, 0x00}, DataType::UInt16, "1 bytes after the UINT16 value"},
        {{0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}, DataType::AUInt32, "counts 2 elements"},
        {{}, DataType::UInt8, "truncated"},
        {nameField(4, "Abc"), DataType::Str, ""},
        {cat(nameField(4, "Abc"), {0}), DataType::Str, "1 bytes after the STR value"},
    };
    for (const Case& c : cases) {
        camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(Exact(c.bytes).span(), c.type);
        if (std::string(c.because).empty()) {
            EXPECT_TRUE(v.ok()) << v.error().message;
        } else {
            ASSERT_FALSE(v.ok()) << c.because;
            EXPECT_THAT(v.error().message, HasSubstr(c.because));
        }
    }
    EXPECT_EQ(camdb::parsePropertyValue({}, static_cast<DataType>(0x0007)).error().kind,
              camdb::ErrorKind::BadArgument);
}

// Each refusal says where: Error::offset, named in the message too, is the start of
// the field that ends early or the byte that does not fit.
TEST(Decoder, RefusalsNameTheirOffset) {
    struct Case {
        const char* label;
        Bytes bytes;
        std::size_t offset;
    };
    const Bytes str = head(0xD032, 0xFFFF, 0);
    const Bytes name = nameField(10, "Fennic K1");
    Bytes array = head(0xD02D, 0x4006, 0);
    putU32(array, 1);
    putU32(array, 7);
    putU32(array, 2);  // CurrentValue at 13 counts two elements, one follows
    putU32(array, 7);
    Bytes wide = head(0xD012, 0x0004, 1);
    putU16(wide, 0xFFFF);
    putU16(wide, 0);
    wide.push_back(0x02);
    putU16(wide, 2);
    putU16(wide, 0x3001);
    wide.push_back(0x30);  // enumeration value 2 at 14, half of it
    const Case cases[] = {
        {"nothing", {}, 0},
        {"half a head", {0x0D, 0xD0, 0x02, 0x00}, 0},
        {"data type", cat(head(0xD00D, 0x0003, 0), {0xFF, 0x00, 0x00}), 2},
        {"get/set byte", cat(head(0xD00D, 0x0002, 2), {0xFF, 0x00, 0x00}), 4},
        {"head alone", head(0xD00D, 0x0002, 0), 5},
        {"no CurrentValue", cat(head(0xD012, 0x0004, 1), {0xFF, 0xFF, 0x00}), 7},
        {"no FormFlag", cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00}), 7},
        {"range form", cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x01, 0, 9, 1}), 7},
        {"half a NumberOfValues", cat(head(0xD00A, 0x0002, 1), {0xFF, 0x00, 0x02, 0x03}), 8},
        {"array longer than the data", array, 13},
        {"enumeration value cut", wide, 14},
        {"counted name with count 0", cat(cat(cat(str, nameField(0, "")), name), {0}), 5},
        {"second counted name", cat(cat(cat(str, name), nameField(11, "Fennic K1")), {0}), 5 + 261},
        {"byte after the dataset", cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x00, 0, 0, 7}), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camdb::Result<PropertyDescription> d = parse(c.bytes);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().kind, camdb::ErrorKind::BadAnswer);
        ASSERT_TRUE(d.error().offset.has_value()) << d.error().message;
        EXPECT_EQ(*d.error().offset, c.offset) << d.error().message;
        EXPECT_THAT(d.error().message, HasSubstr(std::to_string(c.offset)));
    }

    // The bare value's extra bytes begin where the value ends.
    const Bytes u16 = {0x02, 0x00, 0x00, 0x00};
    camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(Exact(u16).span(), DataType::UInt16);
    ASSERT_FALSE(v.ok());
    EXPECT_EQ(v.error().offset, std::optional<std::size_t>(2));
    EXPECT_THAT(v.error().message, HasSubstr("2 bytes after the UINT16 value at offset 2"));
    // Answers about another code, or never written, are wrong from their first byte.
    const Bytes d00d = cat(head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x00});
    EXPECT_EQ(camdb::decodeDescription(Exact(d00d).span(), 0xD00C).error().offset, std::optional<std::size_t>(0));
    EXPECT_EQ(camdb::decodeDescription(Exact(Bytes(8, 0)).span(), 0xD00D).error().offset,
              std::optional<std::size_t>(0));
    // A type the caller names is an argument, not bytes: no offset.
    EXPECT_EQ(camdb::parsePropertyValue(Exact(u16).span(), static_cast<DataType>(0x0007)).error().offset,
              std::nullopt);
}

TEST(Decoder, ReaderBoundsCannotWrap) {
    const uint8_t data[4] = {1, 2, 3, 4};
    camdb::detail::ByteReader r({data, 4});
    uint16_t v = 0;
    ASSERT_TRUE(r.u16(v));
    EXPECT_EQ(v, 0x0201);
    EXPECT_TRUE(r.has(2));
    EXPECT_FALSE(r.has(3));
    EXPECT_FALSE(r.has(static_cast<std::size_t>(-1)));
    EXPECT_FALSE(r.has(static_cast<std::size_t>(-2)));  // offset + needed would wrap to 0
    uint32_t w = 0;
    EXPECT_FALSE(r.u32(w));
    EXPECT_EQ(r.offset(), 2u);  // a refused read takes nothing
}

}  // namespace
