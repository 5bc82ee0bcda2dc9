// Fuzz target: the DevicePropDesc decoder of camdb/prop_desc.hpp on arbitrary
// bytes, as a host hands it an answer from wherever it came.
//
// Input: the bytes to decode, whole. The seeds are the library's own answers to
// descriptions and bare values.
//
// Checked for every input:
// - a refusal is a BadAnswer whose offset lies within the input (at its end for
//   input that ends early) and is named in the message;
// - an accepted dataset is its own encoding: its decoded fields, written out again
//   by the encoder below, are the dataset's bytes, and only zeros follow them;
// - around an accepted dataset: one byte shorter is refused as truncated, one zero
//   more is one more trailing zero, any other byte more is refused at that byte;
//   decodeDescription accepts it for its own code (whatever the high 16 bits) and
//   refuses it, at offset 0, for another;
// - every decoded value, written out as a bare value, decodes to itself;
// - read as a bare value of each data type, accepted input is exactly the
//   encoding of the value decoded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "camdb/prop_desc.hpp"
#include "fuzz/fuzz_support.h"

namespace {

using camdb::DataType;
using camdb::PropertyDescription;
using camdb::PropertyValue;
using Bytes = std::vector<uint8_t>;

constexpr DataType kTypes[] = {DataType::UInt8, DataType::UInt16, DataType::UInt32, DataType::AUInt32, DataType::Str};

void put16(Bytes& out, uint32_t v) {
    FUZZ_CHECK(v <= 0xFFFF);
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A value as the library writes it; the members its type does not use must be empty.
void putValue(Bytes& out, const PropertyValue& v) {
    const bool number = v.type == DataType::UInt8 || v.type == DataType::UInt16 || v.type == DataType::UInt32;
    FUZZ_CHECK(number || v.number == 0);
    FUZZ_CHECK(v.type == DataType::AUInt32 || v.elements.empty());
    FUZZ_CHECK(v.type == DataType::Str || v.text.empty());
    switch (v.type) {
        case DataType::UInt8:
            FUZZ_CHECK(v.number <= 0xFF);
            out.push_back(uint8_t(v.number));
            return;
        case DataType::UInt16: put16(out, v.number); return;
        case DataType::UInt32: put32(out, v.number); return;
        case DataType::AUInt32:
            put32(out, uint32_t(v.elements.size()));
            for (uint32_t e : v.elements) put32(out, e);
            return;
        case DataType::Str: {
            // The count byte counts the terminator; the characters hold no zero.
            FUZZ_CHECK(v.text.size() < CAMDB_TEXT_CHARS_BYTES && v.text.size() + 1 <= 0xFF);
            FUZZ_CHECK(v.text.find('\0') == std::string::npos);
            out.push_back(uint8_t(v.text.size() + 1));
            out.insert(out.end(), v.text.begin(), v.text.end());
            out.insert(out.end(), CAMDB_TEXT_CHARS_BYTES - v.text.size(), 0);
            return;
        }
    }
    const bool knownType = false;
    FUZZ_CHECK(knownType);
}

Bytes encode(const PropertyDescription& d) {
    Bytes out;
    put16(out, d.code);
    put16(out, static_cast<uint16_t>(d.dataType));
    out.push_back(d.settable ? CAMDB_GET_SET : CAMDB_GET_ONLY);
    FUZZ_CHECK(d.factoryDefault.type == d.dataType && d.current.type == d.dataType);
    putValue(out, d.factoryDefault);
    putValue(out, d.current);
    out.push_back(static_cast<uint8_t>(d.form));
    if (d.form == camdb::Form::Enumeration) {
        put16(out, uint32_t(d.enumeration.size()));
        for (const PropertyValue& v : d.enumeration) {
            FUZZ_CHECK(v.type == d.dataType);
            putValue(out, v);
        }
    } else {
        FUZZ_CHECK(d.form == camdb::Form::None && d.enumeration.empty());
    }
    return out;
}

// A refusal of bytes: a BadAnswer that says where, within them.
template <class T>
void checkRefusal(const camdb::Result<T>& r, std::size_t size) {
    FUZZ_CHECK(!r.ok());
    const camdb::Error& e = r.error();
    FUZZ_CHECK(e.kind == camdb::ErrorKind::BadAnswer);
    FUZZ_CHECK(r.status() == StatusNotAvailable && e.status == StatusNotAvailable);
    FUZZ_CHECK(e.offset.has_value());
    FUZZ_CHECK(*e.offset <= size);
    FUZZ_CHECK(e.message.find(std::to_string(*e.offset)) != std::string::npos);
}

camdb::Result<PropertyDescription> parseExact(const uint8_t* data, std::size_t size) {
    fuzz::ExactBuffer copy(size);
    if (size != 0) std::memcpy(copy.data(), data, size);
    return PropertyDescription::parse(std::span<const uint8_t>(copy.data(), size));
}

void checkAccepted(std::span<const uint8_t> input, const PropertyDescription& d) {
    const Bytes dataset = encode(d);
    FUZZ_CHECK(d.datasetBytes == dataset.size());
    FUZZ_CHECK(d.datasetBytes + d.trailingZeros == input.size());
    FUZZ_CHECK(std::memcmp(input.data(), dataset.data(), dataset.size()) == 0);
    for (std::size_t i = d.datasetBytes; i < input.size(); ++i) FUZZ_CHECK(input[i] == 0);

    camdb::Result<PropertyDescription> shorter = parseExact(input.data(), d.datasetBytes - 1);
    checkRefusal(shorter, d.datasetBytes - 1);
    FUZZ_CHECK(shorter.error().message.rfind("truncated dataset: ", 0) == 0);

    Bytes longer(input.begin(), input.end());
    longer.push_back(0);
    camdb::Result<PropertyDescription> padded = parseExact(longer.data(), longer.size());
    FUZZ_CHECK(padded.ok());
    FUZZ_CHECK(padded->trailingZeros == d.trailingZeros + 1 && encode(*padded) == dataset);
    longer.back() = uint8_t(1 + input.size() % 255);
    camdb::Result<PropertyDescription> spoilt = parseExact(longer.data(), longer.size());
    checkRefusal(spoilt, longer.size());
    FUZZ_CHECK(*spoilt.error().offset == input.size());

    camdb::Result<PropertyDescription> own = camdb::decodeDescription(input, d.code | 0xABCD0000u);
    FUZZ_CHECK(own.ok() && encode(*own) == dataset && own->trailingZeros == d.trailingZeros);
    camdb::Result<PropertyDescription> other = camdb::decodeDescription(input, d.code ^ 0x0100u);
    checkRefusal(other, input.size());
    FUZZ_CHECK(*other.error().offset == 0);

    std::vector<const PropertyValue*> values = {&d.factoryDefault, &d.current};
    for (const PropertyValue& v : d.enumeration) values.push_back(&v);
    for (const PropertyValue* v : values) {
        Bytes bare;
        putValue(bare, *v);
        fuzz::ExactBuffer exact(bare.size());
        std::memcpy(exact.data(), bare.data(), bare.size());
        camdb::Result<PropertyValue> back =
            camdb::parsePropertyValue(std::span<const uint8_t>(exact.data(), bare.size()), v->type);
        FUZZ_CHECK(back.ok() && *back == *v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> input(data, size);

    camdb::Result<PropertyDescription> d = PropertyDescription::parse(input);
    if (d.ok()) {
        checkAccepted(input, *d);
    } else {
        checkRefusal(d, size);
        // What parse refuses, no code makes decodeDescription accept.
        checkRefusal(camdb::decodeDescription(input, size >= 2 ? fuzz::le16(data) : 0), size);
    }

    for (DataType type : kTypes) {
        camdb::Result<PropertyValue> v = camdb::parsePropertyValue(input, type);
        if (!v.ok()) {
            checkRefusal(v, size);
            continue;
        }
        FUZZ_CHECK(v->type == type);
        Bytes bare;
        putValue(bare, *v);
        FUZZ_CHECK(bare.size() == size && size != 0 && std::memcmp(bare.data(), data, size) == 0);
    }
    return 0;
}
