// camdb/prop_desc.hpp: the decoder of DevicePropDesc datasets and bare property
// values, as CDGetDevicePropDesc and CDGetDevicePropValue write them (layouts in
// camdb/camdb.h). Header-only C++20; it calls no library function, so it decodes
// bytes from anywhere, a camera's included.
//
// Every read is bound-checked against the bytes given. A refusal of bytes is a
// BadAnswer whose Error::offset (also named in its message) lies within them, or at
// their end when they end too early; a data type the caller names that no answer
// has is a BadArgument, with no offset.
//
// readStrictPtp and readStrictPtpValue read the same bytes as ISO 15740 lays them
// out and list where this library's answers leave that layout (see the end).
#ifndef CAMDB_PROP_DESC_HPP
#define CAMDB_PROP_DESC_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/result.hpp"

namespace camdb {

enum class DataType : uint16_t {
    UInt8 = CAMDB_TYPE_UINT8,
    UInt16 = CAMDB_TYPE_UINT16,
    UInt32 = CAMDB_TYPE_UINT32,
    AUInt32 = CAMDB_TYPE_AUINT32,
    Str = CAMDB_TYPE_STR,
};

enum class Form : uint8_t {
    None = CAMDB_FORM_NONE,
    Enumeration = CAMDB_FORM_ENUMERATION,
};

inline const char* dataTypeName(DataType type) {
    switch (type) {
        case DataType::UInt8: return "UINT8";
        case DataType::UInt16: return "UINT16";
        case DataType::UInt32: return "UINT32";
        case DataType::AUInt32: return "AUINT32";
        case DataType::Str: return "STR";
    }
    return "?";
}

// The byte width of a scalar type; 0 for the array and text types.
inline std::size_t scalarWidth(DataType type) {
    switch (type) {
        case DataType::UInt8: return 1;
        case DataType::UInt16: return 2;
        case DataType::UInt32: return 4;
        default: return 0;
    }
}

// The text value of this library's STR properties: a counted name field of fixed
// width, one count byte (characters + 1) and 260 bytes of 8-bit characters, zero
// after the name.
namespace counted_name {
inline constexpr std::size_t kTextBytes = CAMDB_TEXT_CHARS_BYTES;
inline constexpr std::size_t kFieldBytes = CAMDB_TEXT_FIELD_BYTES;
}  // namespace counted_name

namespace dataset {
inline constexpr std::size_t kHeadBytes = CAMDB_PROP_HEAD_BYTES;  // code u16, data type u16, get/set u8
inline constexpr uint8_t kGetOnly = CAMDB_GET_ONLY;
inline constexpr uint8_t kGetSet = CAMDB_GET_SET;
}  // namespace dataset

// One value of a property: a number (UINT8, UINT16, UINT32), an array (AUINT32) or a
// text (STR); the members that the type does not use stay empty.
struct PropertyValue {
    DataType type = DataType::UInt8;
    uint32_t number = 0;
    std::vector<uint32_t> elements;
    std::string text;
    bool operator==(const PropertyValue&) const = default;
};

namespace detail {

// Little-endian reading with an overflow-safe bound check before every read; a
// refused read takes nothing.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) noexcept : bytes_(bytes) {}

    std::size_t offset() const noexcept { return offset_; }
    std::size_t remaining() const noexcept { return bytes_.size() - offset_; }
    // offset_ never passes the end, so size - offset cannot wrap.
    bool has(std::size_t needed) const noexcept { return needed <= bytes_.size() - offset_; }

    bool u8(uint8_t& out) noexcept {
        if (!has(1)) return false;
        out = bytes_[offset_++];
        return true;
    }
    bool u16(uint16_t& out) noexcept {
        if (!has(2)) return false;
        out = static_cast<uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return true;
    }
    bool u32(uint32_t& out) noexcept {
        if (!has(4)) return false;
        out = static_cast<uint32_t>(bytes_[offset_]) | (static_cast<uint32_t>(bytes_[offset_ + 1]) << 8) |
              (static_cast<uint32_t>(bytes_[offset_ + 2]) << 16) | (static_cast<uint32_t>(bytes_[offset_ + 3]) << 24);
        offset_ += 4;
        return true;
    }
    bool take(std::size_t count, std::span<const uint8_t>& out) noexcept {
        if (!has(count)) return false;
        out = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t offset_ = 0;
};

inline Error truncated(std::string_view what, std::size_t at, std::string_view more = {}) {
    return badAnswerAt(at, concat("truncated dataset: ", what, " at offset ", std::to_string(at), more));
}

inline Error inconsistent(std::string_view what, std::size_t at, std::string_view more) {
    return badAnswerAt(at, concat("inconsistent dataset: ", what, " at offset ", std::to_string(at), more));
}

inline bool knownDataType(uint16_t type) {
    switch (static_cast<DataType>(type)) {
        case DataType::UInt8:
        case DataType::UInt16:
        case DataType::UInt32:
        case DataType::AUInt32:
        case DataType::Str: return true;
    }
    return false;
}

// One value of a known type at the reader's offset; `what` names it in a refusal.
inline Result<PropertyValue> readValue(ByteReader& in, DataType type, std::string_view what) {
    PropertyValue value;
    value.type = type;
    const std::size_t at = in.offset();
    switch (type) {
        case DataType::UInt8: {
            uint8_t v = 0;
            if (!in.u8(v)) return truncated(what, at);
            value.number = v;
            return value;
        }
        case DataType::UInt16: {
            uint16_t v = 0;
            if (!in.u16(v)) return truncated(what, at);
            value.number = v;
            return value;
        }
        case DataType::UInt32: {
            if (!in.u32(value.number)) return truncated(what, at);
            return value;
        }
        case DataType::AUInt32: {
            uint32_t count = 0;
            if (!in.u32(count)) return truncated(what, at);
            // Divide instead of multiplying: 4 * count may wrap a 32-bit size_t.
            if (count > in.remaining() / 4)
                return truncated(what, at,
                                 concat(" counts ", std::to_string(count), " elements, ",
                                        std::to_string(in.remaining()), " bytes remain"));
            value.elements.resize(count);
            for (uint32_t& e : value.elements) in.u32(e);
            return value;
        }
        case DataType::Str: {
            std::span<const uint8_t> field;
            if (!in.take(counted_name::kFieldBytes, field)) return truncated(what, at);
            const std::size_t count = field[CAMDB_TEXT_COUNT_AT];
            const std::span<const uint8_t> chars = field.subspan(CAMDB_TEXT_CHARS_AT);
            if (count == 0)
                return inconsistent(what, at, " has the count 0 (a name counts its terminating zero)");
            const void* zero = std::memchr(chars.data(), 0, chars.size());
            const std::size_t length =
                zero == nullptr ? chars.size() : static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - chars.data());
            if (length + 1 != count)
                return inconsistent(what, at,
                                    concat(" counts ", std::to_string(count), " but holds ", std::to_string(length),
                                           " characters and a zero"));
            for (std::size_t i = count; i < chars.size(); ++i)
                if (chars[i] != 0) return inconsistent(what, at, " has bytes after its name");
            value.text.assign(reinterpret_cast<const char*>(chars.data()), length);
            return value;
        }
    }
    return badAnswerAt(at, concat("unsupported data type ", hexNumber(static_cast<uint16_t>(type), 4)));
}

}  // namespace detail

// The bare answer of the value function, decoded as `type` (the data type that the
// property's description gives). Every byte must belong to the value.
inline Result<PropertyValue> parsePropertyValue(std::span<const uint8_t> bytes, DataType type) {
    if (!detail::knownDataType(static_cast<uint16_t>(type)))
        return detail::badArgument(
            detail::concat("unsupported data type ", detail::hexNumber(static_cast<uint16_t>(type), 4)));
    detail::ByteReader in(bytes);
    Result<PropertyValue> value = detail::readValue(in, type, "the value");
    if (!value) return value;
    if (in.remaining() != 0)
        return detail::badAnswerAt(in.offset(),
                                   detail::concat("inconsistent value: ", std::to_string(in.remaining()),
                                                  " bytes after the ", dataTypeName(type), " value at offset ",
                                                  std::to_string(in.offset())));
    return value;
}

// A decoded DevicePropDesc dataset.
struct PropertyDescription {
    uint16_t code = 0;
    DataType dataType = DataType::UInt8;
    bool settable = false;  // get/set 0x01; get only 0x00
    PropertyValue factoryDefault;
    PropertyValue current;
    Form form = Form::None;
    std::vector<PropertyValue> enumeration;
    std::size_t datasetBytes = 0;   // the dataset proper
    std::size_t trailingZeros = 0;  // zero bytes after it that the answer's size includes

    // Decodes a whole answer. Refuses, naming the offset, a dataset that ends early,
    // a type or form this library never writes, a get/set byte other than 0 or 1, a
    // malformed counted name, and non-zero bytes after the dataset.
    static Result<PropertyDescription> parse(std::span<const uint8_t> bytes);
};

namespace detail {

// The dataset from the head to the end of the form, each value read by
// `read(in, type, what)`; the reader is left where the form ends.
template <class ReadValue>
Result<PropertyDescription> readDataset(ByteReader& in, ReadValue&& read) {
    PropertyDescription d;
    uint16_t type = 0;
    uint8_t access = 0;
    if (!in.u16(d.code) || !in.u16(type) || !in.u8(access)) return truncated("the dataset head", 0);
    if (!knownDataType(type))
        return badAnswerAt(CAMDB_PROP_DATA_TYPE_AT, concat("unsupported data type ", hexNumber(type, 4), " at offset ",
                                                           std::to_string(CAMDB_PROP_DATA_TYPE_AT)));
    d.dataType = static_cast<DataType>(type);
    if (access != dataset::kGetOnly && access != dataset::kGetSet)
        return badAnswerAt(CAMDB_PROP_GET_SET_AT, concat("inconsistent dataset: get/set byte ", hexNumber(access, 2),
                                                         " at offset ", std::to_string(CAMDB_PROP_GET_SET_AT)));
    d.settable = access == dataset::kGetSet;

    Result<PropertyValue> factoryDefault = read(in, d.dataType, "FactoryDefaultValue");
    if (!factoryDefault) return factoryDefault.error();
    d.factoryDefault = std::move(*factoryDefault);
    Result<PropertyValue> current = read(in, d.dataType, "CurrentValue");
    if (!current) return current.error();
    d.current = std::move(*current);

    const std::size_t formAt = in.offset();
    uint8_t form = 0;
    if (!in.u8(form)) return truncated("FormFlag", formAt);
    if (form == static_cast<uint8_t>(Form::Enumeration)) {
        d.form = Form::Enumeration;
        const std::size_t countAt = in.offset();
        uint16_t count = 0;
        if (!in.u16(count)) return truncated("NumberOfValues", countAt);
        for (uint16_t i = 0; i < count; ++i) {
            const std::string what = concat("enumeration value ", std::to_string(i + 1), " of ", std::to_string(count));
            Result<PropertyValue> v = read(in, d.dataType, what);
            if (!v) return v.error();
            d.enumeration.push_back(std::move(*v));
        }
    } else if (form != static_cast<uint8_t>(Form::None)) {
        return badAnswerAt(formAt,
                           concat("unsupported form flag ", hexNumber(form, 2), " at offset ", std::to_string(formAt)));
    }
    d.datasetBytes = in.offset();
    return d;
}

}  // namespace detail

inline Result<PropertyDescription> PropertyDescription::parse(std::span<const uint8_t> bytes) {
    detail::ByteReader in(bytes);
    Result<PropertyDescription> d =
        detail::readDataset(in, [](detail::ByteReader& r, DataType type, std::string_view what) {
            return detail::readValue(r, type, what);
        });
    if (!d) return d;
    std::span<const uint8_t> rest;
    in.take(in.remaining(), rest);
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] != 0)
            return detail::badAnswerAt(d->datasetBytes + i,
                                       detail::concat("inconsistent dataset: byte ", std::to_string(d->datasetBytes + i),
                                                      " after the dataset is not zero"));
    d->trailingZeros = rest.size();
    return d;
}

// Decodes the answer to a description request for `code`. Beyond the checks of
// PropertyDescription::parse, refuses an answer about another property code and an
// answer whose bytes were reported but never written (every dataset starts with its
// non-zero code, so an all-zero answer is none).
inline Result<PropertyDescription> decodeDescription(std::span<const uint8_t> bytes, uint32_t code) {
    bool allZero = true;
    for (uint8_t b : bytes) allZero = allZero && b == 0;
    if (allZero && !bytes.empty())
        return detail::badAnswerAt(0, detail::concat("the library reported ", std::to_string(bytes.size()),
                                                     " bytes for ", detail::hexNumber(code & 0xFFFF, 4),
                                                     " but wrote none of them (at offset 0)"));
    Result<PropertyDescription> d = PropertyDescription::parse(bytes);
    if (d && d->code != (code & 0xFFFF))
        return detail::badAnswerAt(CAMDB_PROP_CODE_AT,
                                   detail::concat("the dataset describes ", detail::hexNumber(d->code, 4), ", not ",
                                                  detail::hexNumber(code & 0xFFFF, 4), " (at offset 0)"));
    return d;
}

// ---------------------------------------------------------------------------------
// The strict ISO 15740 reading
//
// A host's own PTP parser reads a DevicePropDesc as the standard lays it out: STR as
// a PTP string (a count byte of 16-bit characters, the terminating null included, 0
// for the empty string, then that many UCS-2 characters, little-endian), and nothing
// after the form. Three of this library's answers are laid out otherwise (camdb.h,
// CDGetDevicePropDesc), and such a parser does not notice. The strict reading reads
// the bytes that way and lists each place where they depart, so a host can tell
// which answers its parser would misread.
//
// The reading goes field after field, each from where the last one ended, as such
// a parser goes: a STR field is the count byte and that many 16-bit characters,
// whatever the bytes are meant to be. A STR field that this library's decoder reads
// as a counted name field, and that is no well-formed PTP string or one of another
// text, is a CountedName departure at the offset where the parser meets it; the
// parser takes 1 + 2 x the count byte there (standardBytes), and the next field is
// read from where that ends, inside the counted field's padding or past it. Whatever
// the parser leaves unread after the form (or after a bare value) is a
// TrailingBytes departure. Read both ways to one text, the field counts as a PTP
// string. For 0xD032 (a name of L characters) this is the default misread from 3 +
// 2 x L bytes, an empty CurrentValue from the padding at 2 x L + 8, FormFlag 0x00 at
// 2 x L + 9, and 518 - 2 x L bytes unread from 2 x L + 10, the second field among them.
//
// Refused, as BadAnswer with an offset: bytes that end early (a counted name field
// whose count runs past them too: the parser meets their end there), a data type or
// form that PropertyDescription cannot hold (the range form among them, although it
// is standard), a get/set byte other than 0 or 1, and a STR field that is neither a
// well-formed PTP string nor a counted name field.

enum class PtpDepartureKind : uint8_t {
    TrailingBytes,  // bytes after the form (or after a bare value): a standard parser stops before them
    CountedName,    // a STR field is a counted name field (count byte, 260 8-bit characters), not a PTP string
};

struct PtpDeparture {
    PtpDepartureKind kind = PtpDepartureKind::TrailingBytes;
    std::size_t offset = 0;  // its first byte
    std::size_t count = 0;   // its bytes: those left unread, or the whole counted name field (261)
    bool allZero = false;    // every one of those bytes is zero
    // CountedName: how many bytes a standard parser takes at `offset` as a PTP
    // string (1 + 2 x the count byte); the next field starts after them.
    std::size_t standardBytes = 0;
    // CountedName: the field ("FactoryDefaultValue", "CurrentValue", "the value",
    // ...); TrailingBytes: what they follow ("the form", "the value").
    std::string field;
    bool operator==(const PtpDeparture&) const = default;
};

// "16 bytes after the form at offset 204, all zero";
// "FactoryDefaultValue at offset 5: a counted name field of 261 bytes, not a PTP
// string (a standard parser takes 21 bytes there)".
inline std::string describeDeparture(const PtpDeparture& d) {
    using detail::concat;
    const std::string at = std::to_string(d.offset);
    if (d.kind == PtpDepartureKind::TrailingBytes)
        return concat(std::to_string(d.count), " bytes after ", d.field, " at offset ", at, d.allZero ? ", all zero" : "");
    return concat(d.field, " at offset ", at, ": a counted name field of ", std::to_string(d.count),
                  " bytes, not a PTP string (a standard parser takes ", std::to_string(d.standardBytes),
                  " bytes there)");
}

// A description as the standard layout reads it: each field what a standard parser
// reads from where the field before it ended, a CountedName field the characters
// before the first null of its misreading. datasetBytes is where that parser ends
// the form; trailingZeros stays 0, as bytes after the form are a departure.
struct StrictPtpDescription {
    PropertyDescription description;
    std::vector<PtpDeparture> departures;  // in byte order; none: standard, and read whole
    bool standard() const noexcept { return departures.empty(); }
};

// A bare value as the standard layout reads it.
struct StrictPtpValue {
    PropertyValue value;
    std::vector<PtpDeparture> departures;
    bool standard() const noexcept { return departures.empty(); }
};

namespace detail {

inline bool allZeroBytes(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

inline void appendUtf8(std::string& out, uint16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A PTP string at the reader's offset as a standard parser takes it: the count
// byte and that many 16-bit characters, the text those before the first null, in
// UTF-8. Well formed when its one null is its last character (or it is empty).
struct PtpString {
    std::size_t bytes = 0;  // 1 + 2 x count
    std::string text;
    bool wellFormed = false;
    std::size_t firstNull = 0;  // the character (from 1) of the first null; 0 for none
};

inline Result<PtpString> readPtpString(ByteReader& in, std::string_view what) {
    const std::size_t at = in.offset();
    uint8_t count = 0;
    if (!in.u8(count)) return truncated(what, at);
    if (!in.has(2 * std::size_t{count}))
        return truncated(what, at,
                         concat(" counts ", std::to_string(count), " 16-bit characters, ",
                                std::to_string(in.remaining()), " bytes remain"));
    PtpString s;
    s.bytes = 1 + 2 * std::size_t{count};
    for (std::size_t i = 1; i <= count; ++i) {
        uint16_t c = 0;
        in.u16(c);
        if (c == 0 && s.firstNull == 0) s.firstNull = i;
        if (s.firstNull == 0) appendUtf8(s.text, c);
    }
    s.wellFormed = s.firstNull == count;
    return s;
}

// One value at the reader's offset as the standard lays it out, the reader left
// where a standard parser ends it; a STR field is checked against the counted name
// field too (see the rule above).
inline Result<PropertyValue> readStrictValue(ByteReader& in, DataType type, std::string_view what,
                                             std::vector<PtpDeparture>& departures) {
    if (type != DataType::Str) return readValue(in, type, what);
    const std::size_t at = in.offset();
    ByteReader standard = in;
    Result<PtpString> ptp = readPtpString(standard, what);
    ByteReader counted = in;
    const Result<PropertyValue> name = readValue(counted, DataType::Str, what);
    if (name && !(ptp && ptp->wellFormed && ptp->text == name->text)) {
        if (!ptp)
            return badAnswerAt(at, concat(ptp.error().message, " (a counted name field of ",
                                          std::to_string(counted.offset() - at), " bytes, not a PTP string)"));
        PtpDeparture d;
        d.kind = PtpDepartureKind::CountedName;
        d.offset = at;
        d.count = counted.offset() - at;
        d.standardBytes = ptp->bytes;
        d.field = std::string(what);
        departures.push_back(std::move(d));
    } else {
        if (!ptp) return ptp.error();
        if (!ptp->wellFormed)
            return inconsistent(what, at,
                                ptp->firstNull == 0
                                    ? std::string(" is a PTP string without its terminating null")
                                    : concat(" is a PTP string with a null at character ",
                                             std::to_string(ptp->firstNull), " of ", std::to_string((ptp->bytes - 1) / 2)));
    }
    PropertyValue value;
    value.type = DataType::Str;
    value.text = std::move(ptp->text);
    in = standard;
    return value;
}

inline void noteTrailingBytes(ByteReader& in, std::string_view after, std::vector<PtpDeparture>& departures) {
    if (in.remaining() == 0) return;
    PtpDeparture d;
    d.field = std::string(after);
    d.offset = in.offset();
    d.count = in.remaining();
    std::span<const uint8_t> rest;
    in.take(in.remaining(), rest);
    d.allZero = allZeroBytes(rest);
    departures.push_back(std::move(d));
}

}  // namespace detail

// The strict reading of a DevicePropDesc answer.
inline Result<StrictPtpDescription> readStrictPtp(std::span<const uint8_t> bytes) {
    detail::ByteReader in(bytes);
    StrictPtpDescription s;
    Result<PropertyDescription> d =
        detail::readDataset(in, [&s](detail::ByteReader& r, DataType type, std::string_view what) {
            return detail::readStrictValue(r, type, what, s.departures);
        });
    if (!d) return d.error();
    s.description = std::move(*d);
    detail::noteTrailingBytes(in, "the form", s.departures);
    return s;
}

// The strict reading of a bare value of `type` (the data type of the description).
inline Result<StrictPtpValue> readStrictPtpValue(std::span<const uint8_t> bytes, DataType type) {
    if (!detail::knownDataType(static_cast<uint16_t>(type)))
        return detail::badArgument(
            detail::concat("unsupported data type ", detail::hexNumber(static_cast<uint16_t>(type), 4)));
    detail::ByteReader in(bytes);
    StrictPtpValue s;
    Result<PropertyValue> value = detail::readStrictValue(in, type, "the value", s.departures);
    if (!value) return value.error();
    s.value = std::move(*value);
    detail::noteTrailingBytes(in, "the value", s.departures);
    return s;
}

}  // namespace camdb

#endif  // CAMDB_PROP_DESC_HPP
