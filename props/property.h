// Shared pieces of the vendor-property units: the query, the bounded dataset
// writer, the generic DevicePropDesc forms, row keys and the name groups.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "camdb/camdb.h"

namespace camdb::props {

enum DataType : uint16_t { kUint8 = 0x0002, kUint16 = 0x0004, kUint32 = 0x0006, kAuint32 = 0x4006, kStr = 0xFFFF };
enum Access : uint8_t { kGetOnly = 0x00, kGetSet = 0x01 };
enum FormFlag : uint8_t { kNoForm = 0x00, kEnumerationForm = 0x02 };

// One call's arguments. The mode pointer has been read once (modeGiven false for a
// null pointer, and then mode is 0).
struct Query {
    std::string_view model;
    uint16_t code;
    int32_t mode;
    bool modeGiven;
    bool sizeQuery;
};

// Zeroes a block through the C library's memset (kept out of line: expanded
// inline, memset becomes a string instruction that costs several times the call).
void clearBlock(uint8_t* block, uint32_t size) noexcept;

// Little-endian writer over a block of exactly `size` bytes. Writes go in order,
// and every byte of the reported size is written: what a fill skips or leaves at
// the end is zero. The zeroing is done once, from the first skip to the end (later
// writes overwrite it), or for the rest of the block when the writer ends; an
// answer written in full costs no zeroing at all. Writes that would pass the end
// are dropped, never performed.
class DatasetWriter {
public:
    DatasetWriter(void* block, uint32_t size) noexcept : out_(static_cast<uint8_t*>(block)), size_(size) {}
    ~DatasetWriter() { zeroRest(); }
    DatasetWriter(const DatasetWriter&) = delete;
    DatasetWriter& operator=(const DatasetWriter&) = delete;

    void u8(uint8_t v) noexcept { put(&v, 1); }
    void u16(uint16_t v) noexcept {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        put(b, 2);
    }
    void u32(uint32_t v) noexcept {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(b, 4);
    }
    // Runs of values, each checked against the end once: 32-bit and 16-bit values,
    // and the low bytes of 16-bit values. On a little-endian host a run of whole
    // values is its own byte image and is copied at once; otherwise the stores go
    // through a local cursor (through the block pointer itself, each byte store
    // could alias the writer and force a reload of its fields).
    void u32s(std::span<const uint32_t> values) noexcept {
        run<4>(values, [this](uint32_t v) { u32(v); }, [](uint8_t* at, uint32_t v) {
            const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            std::memcpy(at, b, 4);
        });
    }
    void u16s(std::span<const uint16_t> values) noexcept {
        run<2>(values, [this](uint16_t v) { u16(v); }, [](uint8_t* at, uint16_t v) {
            const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
            std::memcpy(at, b, 2);
        });
    }
    void lowBytes(std::span<const uint16_t> values) noexcept {
        run<1>(values, [this](uint16_t v) { u8(uint8_t(v)); }, [](uint8_t* at, uint16_t v) { *at = uint8_t(v); });
    }
    void bytes(const void* data, uint32_t n) noexcept { put(data, n); }
    void zeros(uint32_t n) noexcept {
        zeroRest();
        pos_ = n <= size_ - pos_ ? pos_ + n : size_;
    }
    // The dataset head: property code, data type, get/set flag.
    void head(uint16_t code, DataType type, Access access) noexcept {
        u16(code);
        u16(type);
        u8(access);
    }
    uint32_t position() const noexcept { return pos_; }

private:
    // A run that does not fit is written value by value, as far as it fits.
    template <uint32_t Width, class T, class Single, class Store>
    void run(std::span<const T> values, Single single, Store store) noexcept {
        if (values.size() > (size_ - pos_) / Width) {
            for (T v : values) single(v);
            return;
        }
        if (values.empty()) return;  // an empty span may have no data to copy from
        uint8_t* at = out_ + pos_;
        if constexpr (Width == sizeof(T) && std::endian::native == std::endian::little) {
            std::memcpy(at, values.data(), Width * values.size());
        } else {
            for (T v : values) {
                store(at, v);
                at += Width;
            }
        }
        pos_ += static_cast<uint32_t>(Width * values.size());
    }
    void put(const void* data, uint32_t n) noexcept {
        if (n > size_ - pos_) {
            zeroRest();
            pos_ = size_;
            return;
        }
        std::memcpy(out_ + pos_, data, n);
        pos_ += n;
    }
    // Zeroes the block from the current position to the end, once.
    void zeroRest() noexcept {
        if (zeroed_ || pos_ == size_) return;
        zeroed_ = true;
        clearBlock(out_ + pos_, size_ - pos_);
    }
    uint8_t* out_;
    uint32_t size_;
    uint32_t pos_ = 0;
    bool zeroed_ = false;
};

// Where an answer goes: stores its size, and for a call with a buffer hands a
// writer over exactly that many bytes of it to `fill`.
class Reply {
public:
    Reply(uint32_t* byteCount, void* buffer) noexcept : byteCount_(byteCount), buffer_(buffer) {}
    template <class Fill>
    int32_t answer(uint32_t size, Fill&& fill) noexcept {
        *byteCount_ = size;
        if (buffer_ == nullptr) return StatusOk;
        DatasetWriter writer(buffer_, size);
        fill(writer);
        return StatusOk;
    }

private:
    uint32_t* byteCount_;
    void* buffer_;
};

using Handler = int32_t (*)(const Query&, Reply&) noexcept;

// A property code with its description handler and, where the value function
// answers the code, its value handler (null otherwise).
struct Property {
    uint16_t code;
    Handler describe;
    Handler value;
};

// Name groups: a key naming a group matches each of its names.
inline constexpr std::string_view kW8Group[] = {"Fennic W8", "Nuvo Orla 80", "Vela Nuvo 80", "RK W8",
                                                "Orla 80",   "Vela 80",      "Vela 80, RK W8, Orla 80"};
inline constexpr std::string_view kW9Group[] = {"Fennic W9", "Nuvo Orla 90", "Vela Nuvo 90", "RK W9",
                                                "Orla 90",   "Vela 90",      "Vela 90, RK W9, Orla 90"};

// Inline, so that a row scan compares a group's names without a call per row.
inline bool inGroup(std::span<const std::string_view> group, std::string_view name) noexcept {
    for (std::string_view member : group)
        if (member == name) return true;
    return false;
}

// A row key: one name, or every name of a name group (in the group's order).
struct Key {
    constexpr Key(const char* single) : name(single) {}
    template <std::size_t N>
    constexpr Key(const std::string_view (&names)[N]) : group(names) {}

    bool matches(std::string_view key) const noexcept { return group.empty() ? key == name : inGroup(group, key); }

    std::string_view name;
    std::span<const std::string_view> group;
};

// The first row, in table order, whose key matches; an empty key never matches.
template <class Row>
const Row* findRow(std::span<const Row> rows, std::string_view key) noexcept {
    if (key.empty()) return nullptr;
    for (const Row& row : rows)
        if (row.key.matches(key)) return &row;
    return nullptr;
}

// Generic forms.
int32_t fixedValue32(Reply& reply, uint16_t code, uint32_t value) noexcept;  // UINT32, get only, 14 bytes
int32_t fixedValue16(Reply& reply, uint16_t code, uint16_t value) noexcept;  // UINT16, get only, 10 bytes
int32_t bareValue32(Reply& reply, uint32_t value) noexcept;                  // 4 bytes
int32_t bareValue16(Reply& reply, uint16_t value) noexcept;                  // 2 bytes
// 8-bit enumeration: the low byte of each value; `trailingZeros` more zero bytes counted in the size.
int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values,
                     uint32_t trailingZeros = 0) noexcept;
int32_t enumeration8(Reply& reply, uint16_t code, Access access, std::span<const uint8_t> values) noexcept;
int32_t enumeration16(Reply& reply, uint16_t code, Access access, std::span<const uint16_t> values) noexcept;

// Generic row formats: a value row holds a 32-bit value, a short value row a 16-bit one.
struct ValueRow {
    Key key;
    uint32_t value;
};
struct ShortValueRow {
    Key key;
    uint16_t value;
};

// Handlers for a table of value rows or short value rows: the read-only
// fixed-value description, and the bare value.
template <const auto& Rows>
int32_t describeFixedValue(const Query& query, Reply& reply) noexcept {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    const Row* row = findRow(std::span<const Row>(Rows), query.model);
    if (row == nullptr) return StatusNotAvailable;
    if constexpr (sizeof(row->value) == 4)
        return fixedValue32(reply, query.code, row->value);
    else
        return fixedValue16(reply, query.code, row->value);
}

template <const auto& Rows>
int32_t bareFixedValue(const Query& query, Reply& reply) noexcept {
    using Row = std::remove_cvref_t<decltype(Rows[0])>;
    const Row* row = findRow(std::span<const Row>(Rows), query.model);
    if (row == nullptr) return StatusNotAvailable;
    if constexpr (sizeof(row->value) == 4)
        return bareValue32(reply, row->value);
    else
        return bareValue16(reply, row->value);
}

// The property units, each a list of the codes it serves. Constant objects rather
// than accessor functions, so that the dispatch reads them without a call.
extern const std::span<const Property> fixedValueProperties;   // 0x0001, 0x5A01, 0x5A02
extern const std::span<const Property> captureEnumProperties;  // 0xD00A .. 0xD013
extern const std::span<const Property> exposureEnumProperties; // 0xD01C .. 0xD01F
extern const std::span<const Property> imageTypeProperties;    // 0xD02C
extern const std::span<const Property> arrayProperties;        // 0xD02D, 0xD048
extern const std::span<const Property> modelNameProperties;    // 0xD032
extern const std::span<const Property> settingEnumProperties;  // 0xD040, 0xD041
extern const std::span<const Property> scalarProperties;       // 0xD046, 0xD047, 0xD049

}  // namespace camdb::props
