// The strict ISO 15740 reading of camdb/prop_desc.hpp. On small datasets: what it
// reads as standard, what it reports as a departure, what it refuses (each input
// read from a copy of exactly its size, so the sanitizer build sees a read past it).
// On every answer of the library: exactly the three layouts that camdb.h states
// depart, each as stated, and every other answer reads strictly to the decoder's
// fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/camdb.hpp"
#include "cli/known.h"
#include "tests/support/expected_catalogue.h"

namespace {

using ::testing::HasSubstr;

using camdb::DataType;
using camdb::PropertyDescription;
using camdb::PtpDeparture;
using camdb::PtpDepartureKind;
using Bytes = std::vector<uint8_t>;

// What to ask the library: the property codes, the row keys that only the property
// tables hold (beside the model-name list, which the library gives) and the modes
// whose answers differ, a null mode first. The inspector's lists, until the
// registry of property codes takes their place.
namespace asked {
const auto& kCodes = inspector::kPropertyCodes;
const auto& kModes = inspector::kModes;
std::vector<std::string> tableOnlyKeys() {
    std::vector<std::string> keys;
    for (std::string& k : inspector::combinedRowKeys().value()) keys.push_back(std::move(k));
    for (std::string_view k : inspector::kInternalRowKeys) keys.emplace_back(k);
    return keys;
}
}  // namespace asked

// ---- small datasets

void putU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
Bytes head(uint16_t code, uint16_t type, uint8_t access) {
    Bytes b;
    putU16(b, code);
    putU16(b, type);
    b.push_back(access);
    return b;
}
// A PTP string: the count of 16-bit characters with the null, then the characters.
Bytes ptpString(std::u16string_view text) {
    Bytes b{text.empty() ? uint8_t(0) : uint8_t(text.size() + 1)};
    if (text.empty()) return b;
    for (char16_t c : text) putU16(b, c);
    putU16(b, 0);
    return b;
}
// This library's counted name field: count byte, then 260 bytes.
Bytes nameField(uint8_t count, std::string_view chars) {
    Bytes b(1 + 260, 0);
    b[0] = count;
    for (std::size_t i = 0; i < chars.size() && i < 260; ++i) b[1 + i] = static_cast<uint8_t>(chars[i]);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// A copy whose allocation ends where the bytes do.
Bytes exact(const Bytes& bytes) { return Bytes(bytes.begin(), bytes.end()); }

PtpDeparture trailing(std::size_t offset, std::size_t count, bool allZero, std::string after = "the form") {
    return PtpDeparture{PtpDepartureKind::TrailingBytes, offset, count, allZero, 0, std::move(after)};
}
PtpDeparture countedName(std::size_t offset, std::size_t standardBytes, std::string field) {
    return PtpDeparture{PtpDepartureKind::CountedName, offset, 261, false, standardBytes, std::move(field)};
}

}  // namespace

// Departures print as the header describes them.
namespace camdb {
void PrintTo(const PtpDeparture& d, std::ostream* os) { *os << describeDeparture(d); }
}  // namespace camdb

namespace {

std::string listed(const std::vector<PtpDeparture>& departures) {
    if (departures.empty()) return "none";
    std::string out;
    for (const PtpDeparture& d : departures) out += "\n  " + camdb::describeDeparture(d);
    return out;
}

TEST(StrictPtp, ReadsTheStandardLayoutAndListsEachDeparture) {
    struct Case {
        const char* label;
        Bytes bytes;
        std::vector<PtpDeparture> departures;
    };
    const Bytes str = head(0xD032, 0xFFFF, 0);
    const Bytes k1 = ptpString(u"Fennic K1");
    const Bytes k1Field = nameField(10, "Fennic K1");
    // A count byte of 10: a standard parser takes 1 + 2 x 10 bytes (5 to 25) for the
    // default, then the padding's zero at 26 for an empty CurrentValue and the zero
    // at 27 for FormFlag, and leaves the 528 - 28 bytes from 28 unread.
    // With 130 characters (count 131) it takes 263 bytes for the default (5 to 267,
    // two bytes into the second field: nulls inside, none last); at 268 the second
    // field's 'A' (65) counts CurrentValue, 130 bytes to 398 (64 x U+4141 and a
    // null); FormFlag is the zero at 399, and the 128 zeros from 400 are left over.
    const Bytes longField = nameField(131, std::string(130, 'A'));
    const Case cases[] = {
        {"PTP strings", cat({str, k1, k1, {0}}), {}},
        {"empty PTP strings", cat({str, {0}, {0}, {0}}), {}},
        {"counted name fields", cat({str, k1Field, k1Field, {0}}),
         {countedName(5, 21, "FactoryDefaultValue"), trailing(28, 500, false)}},
        {"long counted names", cat({str, longField, longField, {0}}),
         {countedName(5, 263, "FactoryDefaultValue"), trailing(400, 128, true)}},
        // A PTP default (5 to 11), then a counted name at 12 that the parser reads as
        // 21 bytes (12 to 32), FormFlag the padding at 33: the 240 zeros from 34 unread.
        {"a PTP string, then a counted name", cat({str, ptpString(u"AB"), k1Field, {0}}),
         {countedName(12, 21, "CurrentValue"), trailing(34, 240, true)}},
        {"zero bytes after the form", cat({head(0xD01F, 0x0002, 0), {0xFF, 0x00, 0x02, 0x01, 0x00, 0x08, 0, 0}}),
         {trailing(11, 2, true)}},
        {"other bytes after the form", cat({head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x00, 0, 7}}),
         {trailing(8, 2, false)}},
        // 290 bytes, the parser stops at 28 as above.
        {"a counted name and bytes after the form", cat({str, k1Field, k1, {0, 0, 0}}),
         {countedName(5, 21, "FactoryDefaultValue"), trailing(28, 262, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camdb::Result<camdb::StrictPtpDescription> s = camdb::readStrictPtp(exact(c.bytes));
        ASSERT_TRUE(s.ok()) << s.error().message;
        EXPECT_EQ(s->departures, c.departures);
        EXPECT_EQ(s->standard(), c.departures.empty());
    }
}

TEST(StrictPtp, StringsReadAsUcs2AndCountedNamesAsTheirMisreading) {
    // A camera's PTP string, which the decoder (counted names only) refuses.
    const Bytes str = head(0xD032, 0xFFFF, 0);
    const Bytes ptp = exact(cat({str, ptpString(u"R\u00E9\u20AC"), ptpString(u""), {0}}));
    EXPECT_FALSE(PropertyDescription::parse(ptp).ok());
    camdb::Result<camdb::StrictPtpDescription> s = camdb::readStrictPtp(ptp);
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(s->description.factoryDefault.text, "R\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(s->description.current.text, "");
    EXPECT_EQ(s->description.datasetBytes, ptp.size());

    // A counted name field holds what a standard parser makes of it: two 8-bit
    // characters to each 16-bit one (count 4: the 8 bytes from 6). The next field
    // comes from the padding after them: an empty CurrentValue at 14, FormFlag at 15.
    const Bytes field = nameField(4, "Abc");
    camdb::Result<camdb::StrictPtpDescription> named = camdb::readStrictPtp(exact(cat({str, field, field, {0}})));
    ASSERT_TRUE(named.ok()) << named.error().message;
    EXPECT_EQ(named->description.factoryDefault.text, "\xE6\x89\x81\x63");  // U+6241 'c'
    EXPECT_EQ(named->description.current.text, "");
    EXPECT_EQ(named->description.form, camdb::Form::None);
    EXPECT_EQ(named->description.datasetBytes, 16u);

    // Read past the counted field: the second field's 'A' (65) counts CurrentValue.
    const Bytes longField = nameField(131, std::string(130, 'A'));
    camdb::Result<camdb::StrictPtpDescription> past =
        camdb::readStrictPtp(exact(cat({str, longField, longField, {0}})));
    ASSERT_TRUE(past.ok()) << past.error().message;
    std::string u4141;
    for (int i = 0; i < 64; ++i) u4141 += "\xE4\x85\x81";
    EXPECT_EQ(past->description.current.text, u4141);
    EXPECT_EQ(past->description.datasetBytes, 400u);
}

TEST(StrictPtp, BareValues) {
    struct Case {
        const char* label;
        Bytes bytes;
        DataType type;
        std::vector<PtpDeparture> departures;
    };
    const Case cases[] = {
        {"UINT16", {0x02, 0x00}, DataType::UInt16, {}},
        {"UINT16 and two zeros", {0x02, 0x00, 0x00, 0x00}, DataType::UInt16, {trailing(2, 2, true, "the value")}},
        {"PTP string", ptpString(u"Abc"), DataType::Str, {}},
        // The parser takes 1 + 2 x 4 bytes and leaves the other 252 of the field.
        {"counted name field", nameField(4, "Abc"), DataType::Str,
         {countedName(0, 9, "the value"), trailing(9, 252, true, "the value")}},
        // One character reads the same both ways: the field counts as a PTP string,
        // its padding as bytes after it.
        {"one-character counted name", nameField(2, "A"), DataType::Str, {trailing(5, 256, true, "the value")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camdb::Result<camdb::StrictPtpValue> v = camdb::readStrictPtpValue(exact(c.bytes), c.type);
        ASSERT_TRUE(v.ok()) << v.error().message;
        EXPECT_EQ(v->departures, c.departures);
    }
    EXPECT_EQ(camdb::readStrictPtpValue(exact(ptpString(u"Abc")), DataType::Str)->value.text, "Abc");
    EXPECT_EQ(camdb::readStrictPtpValue({}, static_cast<DataType>(0x0007)).error().kind,
              camdb::ErrorKind::BadArgument);
}

TEST(StrictPtp, RefusalsNameTheirOffset) {
    struct Case {
        const char* label;
        Bytes bytes;
        std::size_t offset;
        const char* because;
    };
    const Bytes str = head(0xD032, 0xFFFF, 0);
    const Case cases[] = {
        {"string that ends early", cat({str, {3, 'A', 0, 'B', 0}}), 5, "counts 3 16-bit characters, 4 bytes remain"},
        {"string without its null", cat({str, {2, 'A', 0, 'B', 0}, {0}, {0}}), 5, "without its terminating null"},
        {"string with an inner null", cat({str, {3, 'A', 0, 0, 0, 0, 0}, {0}, {0}}), 5, "null at character 2 of 3"},
        {"bad second string", cat({str, {0}, {2, 'A', 0, 'B', 0}, {0}}), 6, "CurrentValue"},
        // Count 200 at 10 asks for 400 bytes, 261 remain: the parser meets the end.
        {"counted name read past the end", cat({str, ptpString(u"A"), nameField(200, std::string(199, 'A')), {0}}), 10,
         "counts 200 16-bit characters, 261 bytes remain (a counted name field of 261 bytes, not a PTP string)"},
        {"range form", cat({head(0xD00D, 0x0002, 0), {0xFF, 0x00, 0x01, 0, 9, 1}}), 7, "form flag 0x01"},
        {"enumeration that ends early", cat({head(0xD00A, 0x0002, 1), {0xFF, 0x00, 0x02, 0xFF, 0xFF, 0, 1, 2}}), 13,
         "enumeration value 4 of 65535"},
        {"get/set byte", cat({head(0xD00D, 0x0002, 2), {0xFF, 0x00, 0x00}}), 4, "get/set byte 0x02"},
        {"data type", cat({head(0xD00D, 0x0003, 0), {0xFF, 0x00, 0x00}}), 2, "data type 0x0003"},
        {"half a head", {0x0D, 0xD0, 0x02}, 0, "the dataset head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camdb::Result<camdb::StrictPtpDescription> s = camdb::readStrictPtp(exact(c.bytes));
        ASSERT_FALSE(s.ok()) << "read: " << listed(s->departures);
        EXPECT_EQ(s.error().kind, camdb::ErrorKind::BadAnswer);
        EXPECT_EQ(s.error().offset, std::optional<std::size_t>(c.offset)) << s.error().message;
        EXPECT_THAT(s.error().message, HasSubstr(c.because));
    }
}

// ---- every answer of the library

// How an answer departs, as camdb.h states it; every code not named here reads as
// the standard lays it out.
std::vector<PtpDeparture> statedDepartures(uint16_t code, std::string_view model, std::size_t size, bool value) {
    // A standard parser takes the count byte (L + 1 for a name of L characters) as
    // that many 16-bit characters: 1 + 2 x (L + 1) bytes, from the field's start.
    const std::size_t L = model.size();
    const std::size_t misread = 1 + 2 * (L + 1);
    switch (code) {
        case 0xD02C: return value ? std::vector<PtpDeparture>{} : std::vector{trailing(size - 16, 16, true)};
        case 0xD01F: return {trailing(size - 2, 2, true)};
        case 0xD032:
            // The value: the rest of its 261 bytes is padding.
            if (value) return {countedName(0, misread, "the value"), trailing(misread, 261 - misread, true, "the value")};
            // The description: the default ends at 5 + misread = 2L + 8, CurrentValue
            // (empty) is the padding byte there, FormFlag the next; of the 528 bytes
            // those from 2L + 10 are left, the second field among them.
            return {countedName(5, misread, "FactoryDefaultValue"), trailing(2 * L + 10, 528 - (2 * L + 10), false)};
        default: return {};
    }
}

// The fields in which the strict reading and the decoder differ, by name.
std::string differingFields(const PropertyDescription& strict, const PropertyDescription& decoded) {
    std::string out;
    const auto note = [&](bool same, const char* field) {
        if (!same) out += out.empty() ? std::string(field) : std::string(", ") + field;
    };
    note(strict.code == decoded.code, "code");
    note(strict.dataType == decoded.dataType, "DataType");
    note(strict.settable == decoded.settable, "GetSet");
    note(strict.factoryDefault == decoded.factoryDefault, "FactoryDefaultValue");
    note(strict.current == decoded.current, "CurrentValue");
    note(strict.form == decoded.form, "FormFlag");
    note(strict.enumeration == decoded.enumeration, "enumeration");
    note(strict.datasetBytes == decoded.datasetBytes, "dataset size");
    return out;
}

// "\"Fennic K1\" 0xD02C mode 4 description", "\"Fennic K1\" 0xD032 value".
std::string label(std::string_view model, uint16_t code, std::optional<int32_t> mode, bool value) {
    std::string text = camdb::detail::concat("\"", model, "\" ", camdb::detail::hexNumber(code, 4));
    if (value) return text + " value";
    if (mode) text += " mode " + std::to_string(*mode);
    return text + " description";
}

// `departed`: whether the strict reading found any departure.
void checkDescription(const std::string& what, std::string_view model, uint16_t code, const Bytes& bytes,
                      bool& departed) {
    camdb::Result<PropertyDescription> decoded = camdb::decodeDescription(bytes, code);
    ASSERT_TRUE(decoded.ok()) << what << ": " << decoded.error().message;
    camdb::Result<camdb::StrictPtpDescription> strict = camdb::readStrictPtp(bytes);
    ASSERT_TRUE(strict.ok()) << what << ": " << strict.error().message;
    departed = !strict->standard();
    EXPECT_EQ(strict->departures, statedDepartures(code, model, bytes.size(), false)) << what;
    if (code != 0xD032) {
        EXPECT_EQ(differingFields(strict->description, *decoded), "") << what;
        return;
    }
    // The name, misread: a standard parser takes 3 + 2 x L bytes for the default,
    // then, from the first field's padding, a count 0 (an empty CurrentValue) and
    // FormFlag 0x00, and stops there with 518 - 2 x L bytes unread.
    EXPECT_EQ(differingFields(strict->description, *decoded), "FactoryDefaultValue, CurrentValue, dataset size")
        << what;
    const std::size_t L = model.size();
    ASSERT_EQ(bytes.size(), 528u) << what;
    EXPECT_EQ(bytes[5], L + 1) << what;
    EXPECT_EQ(bytes[2 * L + 8], 0) << what;
    EXPECT_EQ(bytes[2 * L + 9], 0) << what;
    EXPECT_NE(strict->description.factoryDefault.text, model) << what;
    EXPECT_EQ(strict->description.current.text, "") << what;
    EXPECT_EQ(strict->description.form, camdb::Form::None) << what;
    EXPECT_EQ(strict->description.datasetBytes, 2 * L + 10) << what;
}

void checkValue(const std::string& what, std::string_view model, uint16_t code, const Bytes& bytes, DataType type,
                bool& departed) {
    camdb::Result<camdb::PropertyValue> decoded = camdb::parsePropertyValue(bytes, type);
    ASSERT_TRUE(decoded.ok()) << what << ": " << decoded.error().message;
    camdb::Result<camdb::StrictPtpValue> strict = camdb::readStrictPtpValue(bytes, type);
    ASSERT_TRUE(strict.ok()) << what << ": " << strict.error().message;
    departed = !strict->standard();
    EXPECT_EQ(strict->departures, statedDepartures(code, model, bytes.size(), true)) << what;
    if (code != 0xD032) {
        EXPECT_EQ(strict->value, *decoded) << what;
        return;
    }
    // Misread as in the description; only zeros follow what a standard parser takes.
    EXPECT_NE(strict->value.text, model) << what;
    const std::size_t straight = 3 + 2 * model.size();
    EXPECT_TRUE(camdb::detail::allZeroBytes(std::span<const uint8_t>(bytes).subspan(straight))) << what;
    EXPECT_EQ(bytes.size() - straight, 258 - 2 * model.size()) << what;
}

// What every answer of the library comes to, worked out from the fixture's facts:
// per property code, how many names answer it and in how many of the asked modes.
struct Totals {
    std::map<uint16_t, std::size_t> descriptions, values, departing;
};

// The properties every catalogue model answers: a description in each asked mode and
// a value, for each row key the fixture gives a row; 0xD032 for each listed name.
// The properties of the families with more tables answer the keys of those tables
// only, a fixed part here (tests/api/props_enums_test.cpp and its neighbours hold
// their rows).
Totals expectedTotals() {
    const std::size_t modes = asked::kModes.size();
    std::size_t rows0001 = 0, rowsD046 = 0;
    for (const expected::RowFacts& r : expected::kRowFacts) {
        rows0001 += r.p0001 != expected::kNoRow;
        rowsD046 += r.d046 != expected::kNoRow;
    }
    const std::size_t keys = std::size(expected::kRowFacts), listed = std::size(expected::kModelNames);
    Totals t;
    for (const auto& [code, rows] : std::map<uint16_t, std::size_t>{{0x0001, rows0001}, {0x5A01, keys}, {0x5A02, keys},
                                                                    {0xD02C, keys}, {0xD02D, keys}, {0xD046, rowsD046},
                                                                    {0xD047, keys}, {0xD048, keys}, {0xD049, keys},
                                                                    {0xD032, listed}}) {
        t.descriptions[code] = rows * modes;
        t.values[code] = rows;
    }
    // Departing, as camdb.h states: 0xD02C's arrays and 0xD032's counted names in
    // every mode, and 0xD032's values (0xD01F, a family table, below).
    t.departing = {{0xD02C, keys * modes}, {0xD032, listed * modes + listed}};
    return t;
}

TEST(StrictPtp, OnlyTheThreeStatedLayoutsDepartInAnyAnswer) {
    // The fixture's names (listed, then the other row keys), the library's listed
    // names (so that a name the fixture lacks is read too, and counted), and the keys
    // only the tables of the families with more properties hold.
    std::vector<std::string> models(std::begin(expected::kModelNames), std::end(expected::kModelNames));
    std::vector<std::string> more = camdb::modelNames().value();
    for (const expected::RowFacts& r : expected::kRowFacts) more.emplace_back(r.key);
    for (std::string& key : asked::tableOnlyKeys()) more.push_back(std::move(key));
    for (std::string& key : more)
        if (std::find(models.begin(), models.end(), key) == models.end()) models.push_back(std::move(key));

    Totals found;
    std::map<std::string, std::map<uint16_t, std::size_t>> perName;  // to name what differs
    for (const std::string& model : models)
        for (const uint16_t code : asked::kCodes) {
            for (const std::optional<int32_t>& mode : asked::kModes) {
                camdb::Result<Bytes> bytes = camdb::describePropertyRaw(model, code, mode);
                const std::string what = label(model, code, mode, false);
                if (!bytes) {
                    ASSERT_EQ(bytes.error().kind, camdb::ErrorKind::Status) << what << ": " << bytes.error().message;
                    continue;
                }
                ++found.descriptions[code];
                ++perName[model][code];
                bool departed = false;
                checkDescription(what, model, code, *bytes, departed);
                if (departed) ++found.departing[code];
            }
            camdb::Result<Bytes> bytes = camdb::propertyValueRaw(model, code);
            if (!bytes) continue;
            const std::string what = label(model, code, std::nullopt, true);
            camdb::Result<PropertyDescription> d = camdb::describeProperty(model, code);
            ASSERT_TRUE(d.ok()) << what << ": no description to take the data type from";
            ++found.values[code];
            bool departed = false;
            checkValue(what, model, code, *bytes, d->dataType, departed);
            if (departed) ++found.departing[code];
        }

    // Each name the fixture gives a row answers every every-model property in every
    // mode, and no name it leaves out of a property answers it.
    const std::size_t modes = asked::kModes.size();
    for (const expected::RowFacts& r : expected::kRowFacts) {
        for (const uint16_t code : {0x0001, 0x5A01, 0x5A02, 0xD02C, 0xD02D, 0xD046, 0xD047, 0xD048, 0xD049}) {
            const bool row = (code != 0x0001 || r.p0001 != expected::kNoRow) && (code != 0xD046 || r.d046 != expected::kNoRow);
            EXPECT_EQ(perName[r.key][code], row ? modes : 0u)
                << "\"" << r.key << "\", property 0x" << std::hex << code << ": descriptions in the asked modes";
        }
    }
    for (const char* name : expected::kModelNames)
        EXPECT_EQ(perName[name][0xD032], modes) << "listed name \"" << name << "\", property 0xD032";
    const std::vector<uint16_t> everyModel = {0x0001, 0x5A01, 0x5A02, 0xD02C, 0xD02D, 0xD046, 0xD047, 0xD048, 0xD049};
    for (const std::string& model : models) {
        const bool hasRow = std::any_of(std::begin(expected::kRowFacts), std::end(expected::kRowFacts),
                                        [&](const expected::RowFacts& r) { return model == r.key; });
        const bool isListed = std::find(std::begin(expected::kModelNames), std::end(expected::kModelNames), model) !=
                              std::end(expected::kModelNames);
        if (!hasRow) {
            for (const uint16_t code : everyModel) {
                EXPECT_EQ(perName[model][code], 0u) << "\"" << model << "\" answers 0x" << std::hex << code
                                                    << ", but the fixture has no row for it";
            }
        }
        if (!isListed) {
            EXPECT_EQ(perName[model][0xD032], 0u) << "\"" << model << "\" answers 0xD032, but the fixture does not list it";
        }
    }

    const Totals want = expectedTotals();
    for (const auto& [code, count] : want.descriptions) {
        EXPECT_EQ(found.descriptions[code], count) << "descriptions of 0x" << std::hex << code;
        EXPECT_EQ(found.values[code], want.values.at(code)) << "values of 0x" << std::hex << code;
    }
    // The families' own properties (their rows pinned by their own tests) answer
    // descriptions only, and of them only 0xD01F departs, in every answer (its two
    // trailing zero bytes).
    std::size_t otherValues = 0;
    for (const auto& [code, count] : found.values) otherValues += want.values.count(code) ? 0 : count;
    EXPECT_EQ(otherValues, 0u);
    EXPECT_GT(found.descriptions[0xD01F], 0u);
    EXPECT_EQ(found.departing[0xD01F], found.descriptions[0xD01F]);
    for (const auto& [code, count] : found.departing)
        if (code != 0xD01F && code != 0xD02C && code != 0xD032)
            ADD_FAILURE() << "0x" << std::hex << code << " departs in " << std::dec << count << " answers";
    EXPECT_EQ(found.departing[0xD02C], want.departing.at(0xD02C));
    EXPECT_EQ(found.departing[0xD032], want.departing.at(0xD032));
}

}  // namespace
