// Property 0xD032: the model name in a 261-byte counted name field, for exactly
// the names the library lists as its supported models.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"
#include "support/known_names.h"

namespace camdb_test {
namespace {

constexpr uint32_t kCode = 0xD032;

// The names CDEnumCamModelName hands out, in its order.
std::vector<std::string> enumeratedNames() {
    uint32_t count = 0;
    EXPECT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
    Bytes buffer(4 + 260 * std::size_t(count), 0x00);
    EXPECT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        const char* slot = reinterpret_cast<const char*>(buffer.data() + 4 + 260 * i);
        names.emplace_back(slot, strnlen(slot, 260));
    }
    return names;
}

// The counted name field: L + 1, the characters, zeros to 261 bytes.
Bytes expectedField(const std::string& name) {
    Bytes b(261, 0x00);
    b[0] = uint8_t(name.size() + 1);
    for (std::size_t i = 0; i < name.size() && i < 259; ++i) b[1 + i] = uint8_t(name[i]);
    return b;
}

Bytes expectedDescription(const std::string& name) {
    Bytes b = {0x32, 0xD0, 0xFF, 0xFF, 0x00};
    const Bytes field = expectedField(name);
    b.insert(b.end(), field.begin(), field.end());
    b.insert(b.end(), field.begin(), field.end());
    b.push_back(0x00);
    return b;
}

// Row keys of the other tables that the model-name list does not hold.
TEST(ModelName, FennicK1Field) {
    const Answer v = value("Fennic K1", kCode);
    ASSERT_EQ(v.status, StatusOk);
    ASSERT_EQ(v.bytes.size(), 261u);
    EXPECT_EQ(v.bytes[0], 10);
    EXPECT_EQ(std::string(v.bytes.begin() + 1, v.bytes.begin() + 10), "Fennic K1");
    EXPECT_EQ(Bytes(v.bytes.begin() + 10, v.bytes.end()), Bytes(251, 0x00));

    const Answer d = describe("Fennic K1", kCode);
    ASSERT_EQ(d.status, StatusOk);
    ASSERT_EQ(d.bytes.size(), 528u);
    EXPECT_EQ(Bytes(d.bytes.begin(), d.bytes.begin() + 5), (Bytes{0x32, 0xD0, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(Bytes(d.bytes.begin() + 5, d.bytes.begin() + 266), v.bytes);
    EXPECT_EQ(Bytes(d.bytes.begin() + 266, d.bytes.begin() + 527), v.bytes);
    EXPECT_EQ(d.bytes[527], 0x00);
}

// Every enumerated name is accepted, short or long, with its own field.
TEST(ModelName, AcceptsEveryEnumeratedName) {
    const std::vector<std::string> names = enumeratedNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Answer d = describe(name.c_str(), kCode);
        ASSERT_EQ(d.status, StatusOk);
        EXPECT_EQ(d.bytes, expectedDescription(name));
        const Answer v = value(name.c_str(), kCode);
        ASSERT_EQ(v.status, StatusOk);
        EXPECT_EQ(v.bytes, expectedField(name));
    }
}

// Among the shared row keys, exactly the fixture's listed names are accepted; the
// others (combined names, joined names the list leaves out, "Kiva73i") are refused.
TEST(ModelName, AcceptsNoOtherRowKey) {
    const std::vector<std::string> listed = enumeratedNames();
    const std::set<std::string> fixtureListed(std::begin(expected::kModelNames), std::end(expected::kModelNames));
    std::set<std::string> accepted;
    std::vector<std::string> notListed;
    for (const char* key : kRowKeys) {
        if (fixtureListed.count(key))
            accepted.insert(key);
        else
            notListed.emplace_back(key);
    }
    ASSERT_FALSE(notListed.empty());
    const std::vector<std::string> wanted(accepted.begin(), accepted.end());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), accepted)
        << "the listed names against the row keys:" << nameDifference(listed, wanted);
    for (const std::string& key : notListed) {
        SCOPED_TRACE(key);
        EXPECT_EQ(describe(key.c_str(), kCode).status, StatusNotAvailable);
        EXPECT_EQ(value(key.c_str(), kCode).status, StatusNotAvailable);
    }
}

// A single name of a combined entry is listed; a row key of another property is not.
TEST(ModelName, SingleNameYesOtherPropertyKeyNo) {
    EXPECT_EQ(value("Tarn40", kCode).bytes, expectedField("Tarn40"));
    EXPECT_EQ(describe("ShootingModeM", kCode).status, StatusNotAvailable);
    EXPECT_EQ(value("ShootingModeM", kCode).status, StatusNotAvailable);
}

}  // namespace
}  // namespace camdb_test
