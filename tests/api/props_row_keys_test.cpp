// The property tables that share the 61 row keys answer exactly those keys, in both
// functions, and every name-keyed property refuses names that only resemble a key.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

// Codes whose tables have exactly the 61 shared row keys; both functions answer them.
constexpr uint32_t kSharedKeyCodes[] = {0x5A01, 0xD02C, 0xD02D, 0xD048, 0xD047, 0xD049};

// Every code served by the tables of this family, with the functions that answer it.
struct CodeCase {
    uint32_t code;
    bool value;
};
constexpr CodeCase kNameKeyedCodes[] = {
    {0xD02C, true}, {0xD02D, true}, {0xD032, true}, {0xD040, false},
    {0xD041, false}, {0xD046, true}, {0xD047, true}, {0xD048, true}, {0xD049, true},
};

// A mode under which 0xD040 answers; the others ignore it.
constexpr int32_t kMode = 1;

bool isMissingFromD046(const std::string& key) { return key == "Fennic W7" || key == "Vela Nuvo 70"; }

TEST(SharedRowKeys, EveryKeyAnswersInBothFunctions) {
    for (uint32_t code : kSharedKeyCodes)
        for (const char* key : kRowKeys) {
            SCOPED_TRACE(testing::Message() << std::hex << code << " " << key);
            EXPECT_EQ(describe(key, code, &kMode).status, StatusOk);
            EXPECT_EQ(value(key, code).status, StatusOk);
        }
}

TEST(SharedRowKeys, D046AnswersAllButTwo) {
    for (const char* key : kRowKeys) {
        SCOPED_TRACE(key);
        const int32_t expected = isMissingFromD046(key) ? StatusNotAvailable : StatusOk;
        EXPECT_EQ(describe(key, 0xD046).status, expected);
        EXPECT_EQ(value(key, 0xD046).status, expected);
    }
}

// Names that are no row key: other spellings of the alias lists, parts of names, a
// key of another property.
TEST(SharedRowKeys, NamesBesideTheKeysAreRefused) {
    const char* const others[] = {
        "ShootingModeM", "Vela Kor 5", "Selen60 MC", "Vela Kor 5,Selen60 MC", "Vela Nuvo 80,Fennic W8,Nuvo Orla 80",
        "Fennic",        "W8",         "80",         "Tarn40,Wexa60",         "Kiva73",
    };
    for (uint32_t code : kSharedKeyCodes)
        for (const char* name : others) {
            SCOPED_TRACE(testing::Message() << std::hex << code << " " << name);
            EXPECT_EQ(describe(name, code, &kMode).status, StatusNotAvailable);
            EXPECT_EQ(value(name, code).status, StatusNotAvailable);
        }
}

// Variants of every row key that differ by letter case or by a blank.
std::vector<std::string> nearMisses(const std::string& key) {
    std::string lower = key, upper = key;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return {lower, upper, key + " ", " " + key, key.substr(0, key.size() - 1)};
}

TEST(NameKeyedProperties, NearMissesOfEveryKeyAreRefused) {
    for (const CodeCase& c : kNameKeyedCodes)
        for (const char* key : kRowKeys)
            for (const std::string& name : nearMisses(key)) {
                if (name == key) continue;  // a key without letters to fold
                SCOPED_TRACE(testing::Message() << std::hex << c.code << " \"" << name << "\"");
                EXPECT_EQ(describe(name.c_str(), c.code, &kMode).status, StatusNotAvailable);
                if (c.value) {
                    EXPECT_EQ(value(name.c_str(), c.code).status, StatusNotAvailable);
                }
            }
}

TEST(NameKeyedProperties, EmptyAndOverlongNamesAreRefused) {
    const std::string overlong = std::string("Fennic K1") + std::string(291, ' ');
    const std::string letters(300, 'A');
    for (const CodeCase& c : kNameKeyedCodes)
        for (const std::string& name : {std::string(), overlong, letters}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.code << " name of " << std::dec << name.size());
            EXPECT_EQ(describe(name.c_str(), c.code, &kMode).status, StatusNotAvailable);
            EXPECT_EQ(value(name.c_str(), c.code).status, StatusNotAvailable);
        }
}

// Only the low 16 bits of the code select the property.
TEST(NameKeyedProperties, HighCodeBitsAreIgnored) {
    for (const CodeCase& c : kNameKeyedCodes) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const Answer plain = describe("Fennic K6", c.code, &kMode);
        ASSERT_EQ(plain.status, StatusOk);
        EXPECT_EQ(describe("Fennic K6", c.code | 0xABCD0000u, &kMode).bytes, plain.bytes);
        if (c.value) {
            EXPECT_EQ(value("Fennic K6", 0x10000u | c.code).bytes, value("Fennic K6", c.code).bytes);
        }
    }
}

}  // namespace
}  // namespace camdb_test
