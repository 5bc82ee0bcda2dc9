// Properties 0xD046, 0xD047 (16-bit values) and 0xD049 (the model ID): fixed-value
// descriptions and bare values.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

constexpr uint32_t kD046 = 0xD046;
constexpr uint32_t kD047 = 0xD047;
constexpr uint32_t kD049 = 0xD049;

// Read-only UINT16 whose default and current value are `v`; no form.
Bytes expectedFixed16(uint16_t code, uint16_t v) {
    // The description is ten bytes: code (2), type (2, where 0x0004 is UINT16), a zero access byte
    // for read-only, default (2), current (2) and a zero form byte. For 0xD046 and 0x0101 that
    // gives 46 D0 04 00 00 01 01 01 01 00.
    Bytes b;
    expect::put16(b, code);
    expect::put16(b, 0x0004);
    b.push_back(0x00);
    expect::put16(b, v);
    expect::put16(b, v);
    b.push_back(0x00);
    return b;
}

// Low byte first, so 0x0100 becomes 00 01. The casts are needed because braces refuse the
// narrowing from the int that the shift yields.
Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

struct ValueGroup {
    uint16_t value;
    std::vector<const char*> rows;
};

// 0xD046 by value; "Fennic W7" and "Vela Nuvo 70" have no row.
const std::vector<ValueGroup>& d046Groups() {
    // Built on the first call and kept for the whole run, so callers may hold the reference. The
    // rows with value 0 are written out too, because the test compares the names listed here with
    // the full key list; a key left out fails instead of passing as 0.
    static const std::vector<ValueGroup> groups = {
        {0x0100,
         {"Fennic K1", "Fennic K1 Plus", "Fennic X3", "Fennic K2", "Fennic W1", "Fennic W2", "Vela Nuvo", "Fennic W5",
          "Nuvo Orla", "Astra Y3", "Fennic H1", "Fennic X5 ST", "Astra Y6"}},
        {0x0101,
         names({{"Vela Nuvo 60", "Fennic W6", "Nuvo Orla 60", "Fennic K4", "Fennic K3", "Nuvo Orla 70", "Fennic H2",
                 "Fennic W4", "Fennic W3", "Fennic K6", "Fennic K5", "Fennic K7", "Fennic K8"},
                {std::begin(kW8Names), std::end(kW8Names)},
                {std::begin(kW9Names), std::end(kW9Names)}})},
        {0,
         {"Astra-9X", "Tarn40", "Wexa60", "Tarn40, Wexa60", "Wexa55", "Kiva75i", "Kiva73i", "Vela Kor5", "Selen60",
          "Vela Kor5, Selen60", "Kiva7i MC", "Juno4", "Dace4", "Juno4, Dace4", "Joro4", "Vela Kor Q", "Pavo300 MC",
          "Vela Kor Q, Pavo300 MC", "Kivax4i"}},
    };
    return groups;
}

// 0xD047: these rows hold 1 or 2, every other row 0.
const std::vector<ValueGroup>& d047Groups() {
    // Rows that hold 0 are not listed here; the test that uses these groups starts every key at 0
    // and overwrites only these.
    static const std::vector<ValueGroup> groups = {
        {1,
         {"Fennic K1", "Fennic K1 Plus", "Fennic X3", "Fennic K2", "Fennic W1", "Fennic W2", "Fennic H1",
          "Fennic X5 ST", "Fennic H2", "Fennic W4", "Fennic W3"}},
        {2, names({{std::begin(kW8Names), std::end(kW8Names)}, {std::begin(kW9Names), std::end(kW9Names)}})},
    };
    return groups;
}

// Checks one row through both functions against the same number. A failed ASSERT leaves only this
// helper, so the caller's loop still goes on to the next row.
void expectShortRow(const char* key, uint32_t code, uint16_t v) {
    SCOPED_TRACE(key);
    const Answer d = describe(key, code);
    ASSERT_EQ(d.status, StatusOk);
    EXPECT_EQ(d.bytes, expectedFixed16(uint16_t(code), v));
    const Answer b = value(key, code);
    ASSERT_EQ(b.status, StatusOk);
    EXPECT_EQ(b.bytes, le16(v));
}

TEST(Scalars, D046EveryRowByValue) {
    std::set<std::string> covered;
    for (const ValueGroup& group : d046Groups())
        for (const char* row : group.rows) {
            // insert reports false in its second member when the name is already there, which
            // catches a row placed in two value groups.
            EXPECT_TRUE(covered.insert(row).second) << row << " listed twice";
            expectShortRow(row, kD046, group.value);
        }
    // Comparing whole sets works in both directions: a row key missing from the groups fails, and
    // so does a listed name that is no row key.
    std::set<std::string> expected(std::begin(kRowKeys), std::end(kRowKeys));
    expected.erase("Fennic W7");
    expected.erase("Vela Nuvo 70");
    EXPECT_EQ(covered, expected);
}

TEST(Scalars, D046LacksTwoModelsThatTheOthersAnswer) {
    // Asking 0xD047 and 0xD049 for the same names shows that the refusal belongs to the 0xD046
    // table and not to an unknown name.
    for (const char* model : {"Fennic W7", "Vela Nuvo 70"}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(describe(model, kD046).status, StatusNotAvailable);
        EXPECT_EQ(value(model, kD046).status, StatusNotAvailable);
        EXPECT_EQ(describe(model, kD047).status, StatusOk);
        EXPECT_EQ(describe(model, kD049).status, StatusOk);
    }
    for (uint32_t code : {kD046, kD047, kD049}) EXPECT_EQ(value("Nuvo Orla 70", code).status, StatusOk);
}

TEST(Scalars, D046ZeroStillAnswers) {
    // A stored 0 is an answer with its full length, ten bytes described and two bytes bare, and
    // must not be confused with a missing row.
    EXPECT_EQ(describe("Astra-9X", kD046).bytes, (Bytes{0x46, 0xD0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(value("Astra-9X", kD046).bytes, (Bytes{0x00, 0x00}));
}

TEST(Scalars, D047EveryRowByValue) {
    std::map<std::string, uint16_t> expected;
    for (const char* key : kRowKeys) expected[key] = 0;
    for (const ValueGroup& group : d047Groups())
        for (const char* row : group.rows) {
            // Checked before the assignment below, since operator[] would quietly add a misspelled
            // name to the map as a new key.
            ASSERT_TRUE(expected.count(row)) << row << " is no row key";
            expected[row] = group.value;
        }
    for (const auto& [key, v] : expected) expectShortRow(key.c_str(), kD047, v);
}

TEST(Scalars, D049FennicK1Bytes) {
    // The ID 0x70333031 appears twice, as default and as current value, each time as 31 30 33 70.
    // Type 0x0006 is UINT32, which makes the description 14 bytes long.
    EXPECT_EQ(describe("Fennic K1", kD049).bytes, (Bytes{0x49, 0xD0, 0x06, 0x00, 0x00, 0x31, 0x30, 0x33, 0x70, 0x31,
                                                         0x30, 0x33, 0x70, 0x00}));
    EXPECT_EQ(value("Fennic K1", kD049).bytes, (Bytes{0x31, 0x30, 0x33, 0x70}));
    EXPECT_EQ(value("Fennic K8", kD049).bytes, expect::le32(0x01170000));
}

TEST(Scalars, W8NamesShareOneModelId) {
    for (const char* name : {"Fennic W8", "RK W8", "Vela 80, RK W8, Orla 80"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(describe(name, kD049).bytes, expect::fixed32(0xD049, 0x70333053));
        EXPECT_EQ(value(name, kD047).bytes, le16(2));
    }
}

Bytes readItem(CamData* record, uint32_t item) {
    uint32_t count = 0;
    EXPECT_EQ(RKGetCamData(record, item, &count, nullptr), StatusOk);
    // The filler is not zero, so a byte the library counts but does not write shows up in the
    // comparison.
    Bytes buffer(count, 0xCD);
    EXPECT_EQ(RKGetCamData(record, item, &count, buffer.data()), StatusOk);
    return buffer;
}

std::string textOf(const Bytes& item) {
    const std::string text(item.begin(), item.end());
    return text.substr(0, text.find('\0'));
}

// "Tarn40, Wexa60" split at ", " gives "Tarn40" and "Wexa60". Text without the separator comes
// back as one part, and empty text as one empty part, which is why an empty alias list is tested
// for before splitting.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Every name under which a catalogue entry is known, with the entry's model ID:
// the whole model name, the single names a combined one joins with ", ", and the
// names of the alias list.
std::multimap<std::string, uint32_t> catalogueNames() {
    std::multimap<std::string, uint32_t> ids;
    uint32_t id = 0;
    for (uint32_t position = 0; RKEnumCamModelID(position, &id) == StatusOk; ++position) {
        CamData* record = nullptr;
        EXPECT_EQ(RKCamDataResetByID(id, &record), StatusOk);
        if (record == nullptr) continue;
        const Bytes idItem = readItem(record, 1);
        EXPECT_EQ(idItem, expect::le32(id)) << "item 1 at position " << position;
        const std::string modelName = textOf(readItem(record, 2));
        const std::string aliases = textOf(readItem(record, 3));
        RKCamDataRelease(record);
        // A set, because splitting a plain model name returns that same name. Entered twice, it
        // would look like two catalogue entries to the uniqueness check in the test below.
        std::set<std::string> known = {modelName};
        for (const std::string& single : split(modelName, ", ")) known.insert(single);
        if (!aliases.empty())
            for (const std::string& alias : split(aliases, ",")) known.insert(alias);
        for (const std::string& name : known) ids.emplace(name, id);
    }
    return ids;
}

TEST(Scalars, D049EveryRowIsItsCatalogueModelId) {
    const std::multimap<std::string, uint32_t> ids = catalogueNames();
    ASSERT_FALSE(ids.empty());
    for (const char* key : kRowKeys) {
        SCOPED_TRACE(key);
        // Both checks that follow must be fatal: first may be dereferenced only when the range is
        // not empty, and the ID is meaningful only when exactly one entry has the name.
        const auto [first, last] = ids.equal_range(key);
        ASSERT_NE(first, last) << "no catalogue entry is known by this name";
        ASSERT_EQ(std::distance(first, last), 1) << "several catalogue entries are known by this name";
        const uint32_t catalogueId = first->second;
        EXPECT_EQ(describe(key, kD049).bytes, expect::fixed32(0xD049, catalogueId));
        EXPECT_EQ(value(key, kD049).bytes, expect::le32(catalogueId));
        // Where the selection by name finds a record, it is the same model.
        CamData* record = nullptr;
        // A key that this lookup refuses is passed over without failing, and the record is
        // released only where one was handed out.
        if (RKCamDataResetByModelName(key, &record) == StatusOk) {
            EXPECT_EQ(readItem(record, 1), expect::le32(catalogueId));
            RKCamDataRelease(record);
        }
    }
}

}  // namespace
}  // namespace camdb_test
