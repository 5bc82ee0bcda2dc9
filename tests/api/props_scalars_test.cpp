// Properties 0xD046, 0xD047 (16-bit values) and 0xD049 (the model ID): fixed-value
// descriptions and bare values.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"
#include "support/known_names.h"

namespace camdb_test {
namespace {

// Holds three fixed-value properties to exact bytes in both query functions. The 16-bit tests walk
// the fixture rows through expectShortRow, which compares the description with expectedFixed16 and
// the bare value with le16. The model ID test takes its expectation from a second source:
// catalogueNames reads every enumerated record through RKGetCamData and maps each known name to
// its ID, and each fixture key must then lead to one entry whose ID agrees with the fixture and
// with both property answers.
constexpr uint32_t kD046 = 0xD046;
constexpr uint32_t kD047 = 0xD047;
constexpr uint32_t kD049 = 0xD049;

// Read-only UINT16 whose default and current value are `v`; no form.
Bytes expectedFixed16(uint16_t code, uint16_t v) {
    // Ten bytes: code, type, access flag, default, current, form flag. For 0xD047 with v = 2 that
    // is 47 D0 04 00 00 02 00 02 00 00.
    Bytes b;
    expect::put16(b, code);
    expect::put16(b, 0x0004);
    b.push_back(0x00);
    expect::put16(b, v);
    expect::put16(b, v);
    b.push_back(0x00);
    return b;
}

Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so the
// caller's loop goes on to the next row.
void expectShortRow(const char* key, uint32_t code, uint16_t v) {
    SCOPED_TRACE(std::string("\"") + key + "\", property " + hex4(code));
    const Answer d = describe(key, code);
    ASSERT_EQ(d.status, StatusOk);
    EXPECT_EQ(d.bytes, expectedFixed16(uint16_t(code), v));
    const Answer b = value(key, code);
    ASSERT_EQ(b.status, StatusOk);
    EXPECT_EQ(b.bytes, le16(v));
}

// Every row key of the fixture (support/expected_catalogue.h) answers its value, or
// is refused by both functions where the fixture says the property has no row.
TEST(Scalars, D046EveryRowByValue) {
    for (const expected::RowFacts& facts : expected::kRowFacts) {
        // The no-row marker is compared before the cast to uint16_t, since after narrowing it
        // could pass for an ordinary value.
        if (facts.d046 != expected::kNoRow) {
            expectShortRow(facts.key, kD046, uint16_t(facts.d046));
            continue;
        }
        EXPECT_EQ(describe(facts.key, kD046).status, StatusNotAvailable) << "\"" << facts.key << "\", 0xD046";
        EXPECT_EQ(value(facts.key, kD046).status, StatusNotAvailable) << "\"" << facts.key << "\", 0xD046";
    }
}

TEST(Scalars, D046LacksTwoModelsThatTheOthersAnswer) {
    for (const char* model : {"Fennic W7", "Vela Nuvo 70"}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(describe(model, kD046).status, StatusNotAvailable);
        EXPECT_EQ(value(model, kD046).status, StatusNotAvailable);
        EXPECT_EQ(describe(model, kD047).status, StatusOk);
        EXPECT_EQ(describe(model, kD049).status, StatusOk);
    }
    // A similar name that does answer all three codes, so the gap belongs to the two exact names
    // above.
    for (uint32_t code : {kD046, kD047, kD049}) EXPECT_EQ(value("Nuvo Orla 70", code).status, StatusOk);
}

// A stored zero is an answer, not an absence: the value call still yields two bytes.
TEST(Scalars, D046ZeroStillAnswers) {
    EXPECT_EQ(describe("Astra-9X", kD046).bytes, (Bytes{0x46, 0xD0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(value("Astra-9X", kD046).bytes, (Bytes{0x00, 0x00}));
}

TEST(Scalars, D047EveryRowByValue) {
    for (const expected::RowFacts& facts : expected::kRowFacts) expectShortRow(facts.key, kD047, facts.d047);
}

TEST(Scalars, D049FennicK1Bytes) {
    // The ID 0x70333031 goes out low byte first as 31 30 33 70, once as default and once as
    // current value.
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

// The first call learns the size, the second fills exactly that many bytes. The 0xCD fill keeps an
// unwritten byte from passing as a zero.
Bytes readItem(CamData* record, uint32_t item) {
    uint32_t count = 0;
    EXPECT_EQ(RKGetCamData(record, item, &count, nullptr), StatusOk);
    Bytes buffer(count, 0xCD);
    EXPECT_EQ(RKGetCamData(record, item, &count, buffer.data()), StatusOk);
    return buffer;
}

std::string textOf(const Bytes& item) {
    const std::string text(item.begin(), item.end());
    return text.substr(0, text.find('\0'));
}

// Empty text yields one empty part, not none, so callers must test for empty text themselves.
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
    // A multimap keeps a name that two entries share as two elements, which the uniqueness check
    // in the test below relies on.
    std::multimap<std::string, uint32_t> ids;
    uint32_t id = 0;
    for (uint32_t position = 0; RKEnumCamModelID(position, &id) == StatusOk; ++position) {
        CamData* record = nullptr;
        EXPECT_EQ(RKCamDataResetByID(id, &record), StatusOk);
        // The EXPECT above does not stop the loop, so a record that was not delivered is skipped
        // here before it is read.
        if (record == nullptr) continue;
        const Bytes idItem = readItem(record, 1);
        EXPECT_EQ(idItem, expect::le32(id)) << "item 1 at position " << position;
        const std::string modelName = textOf(readItem(record, 2));
        const std::string aliases = textOf(readItem(record, 3));
        // Both texts are copies by now, so the record can go before they are split.
        RKCamDataRelease(record);
        // A set, because a name without ", " is both the whole name and its own single part. Added
        // twice, it would look like two catalogue entries.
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
    for (const expected::RowFacts& facts : expected::kRowFacts) {
        const char* key = facts.key;
        SCOPED_TRACE(std::string("\"") + key + "\", property 0xD049");
        const auto [first, last] = ids.equal_range(key);
        // With no entry or several there is no single ID to compare, so either case ends the whole
        // test at this row.
        ASSERT_NE(first, last) << "no catalogue entry is known by this name";
        ASSERT_EQ(std::distance(first, last), 1) << "several catalogue entries are known by this name";
        const uint32_t catalogueId = first->second;
        EXPECT_EQ(catalogueId, facts.modelId) << "the fixture's model ID";
        EXPECT_EQ(describe(key, kD049).bytes, expect::fixed32(0xD049, catalogueId));
        EXPECT_EQ(value(key, kD049).bytes, expect::le32(catalogueId));
        // Where the selection by name finds a record, it is the same model.
        CamData* record = nullptr;
        if (RKCamDataResetByModelName(key, &record) == StatusOk) {
            EXPECT_EQ(readItem(record, 1), expect::le32(catalogueId));
            RKCamDataRelease(record);
        }
    }
}

}  // namespace
}  // namespace camdb_test
