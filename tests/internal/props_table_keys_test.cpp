// Every row key of every property table is a name the library knows otherwise (the
// contract in camdb/property_tables.hpp): a misspelt key cannot hide in a table, and
// the registry scan (tests/api/props_registry_scan_test.cpp), which asks exactly
// these names, reaches every row a handler has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/property_keys.h"
#include "camdb/properties.h"
#include "camdb/property_tables.hpp"
#include "props/property.h"
#include "support/known_names.h"

namespace {

namespace props = camdb::props;
using camdb_test::hex4;

struct Served {
    uint16_t code;
    const props::Property* property;
};

#define CAMDB_TEST_SERVED(code, label, answers, modes) {code, &props::property_##code},
constexpr Served kServed[] = {CAMDB_PROPERTIES(CAMDB_TEST_SERVED)};
#undef CAMDB_TEST_SERVED

// The names a table keys its rows with, in table order.
std::vector<std::string_view> keysOf(const props::TableKeys& table) { return {table.begin(), table.end()}; }

// Every name a table of the code keys a row with.
std::vector<std::string_view> tableKeys(const props::Property& property) {
    std::vector<std::string_view> keys;
    for (const props::TableKeys& table : property.tables)
        for (std::string_view key : table) keys.push_back(key);
    return keys;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& known : names)
        if (known == name) return true;
    return false;
}

TEST(PropertyTableKeys, EveryKeyIsAKnownName) {
    const std::vector<std::string> known = camdb_test::rowKeyNames();
    ASSERT_FALSE(known.empty());
    for (const Served& served : kServed)
        for (std::string_view key : tableKeys(*served.property))
            EXPECT_TRUE(contains(known, key))
                << hex4(served.code) << ": a row keyed \"" << key
                << "\", which is no catalogue model name, alias name, listed name, name joined in a combined "
                   "model name or internal row key (camdb/property_tables.hpp)";
}

// A property that names no tables would escape the check above; 0xD032 alone has
// none, its keys being the model-name list.
TEST(PropertyTableKeys, EveryPropertyNamesItsTables) {
    for (const Served& served : kServed)
        EXPECT_EQ(served.property->tables.empty(), served.code == 0xD032)
            << hex4(served.code) << (served.property->tables.empty() ? ": names no table" : ": names tables");
}

// The keys that name no camera are documented where they are used, and nowhere else.
TEST(PropertyTableKeys, InternalRowKeysAreKeysOfTheirPropertyAndNameNoCamera) {
    std::vector<std::string> cameraNames = camdb_test::listedNames();
    for (const camdb_test::CatalogueNames& entry : camdb_test::catalogueNames()) {
        cameraNames.push_back(entry.modelName);
        for (const std::string& alias : entry.aliases) cameraNames.push_back(alias);
        for (const std::string& joined : camdb_test::split(entry.modelName, ", ")) cameraNames.push_back(joined);
    }
    for (const camdb::InternalRowKey& internal : camdb::internalRowKeys) {
        EXPECT_FALSE(contains(cameraNames, internal.key)) << "\"" << internal.key << "\" names a camera";
        for (const Served& served : kServed) {
            bool keyed = false;
            for (std::string_view key : tableKeys(*served.property)) keyed = keyed || key == internal.key;
            EXPECT_EQ(keyed, served.code == internal.code)
                << "\"" << internal.key << "\", documented for " << hex4(internal.code) << ", "
                << (keyed ? "is a key of " : "is no key of ") << hex4(served.code);
        }
    }
}

// The benchmarks' floors scan their own copy of each table's keys
// (bench/property_keys.h), so that they scan as many rows as the library, in the
// same order: the copy is the library's, table for table (0xD032's keys are the
// model-name list, which the bench asks the library for).
TEST(PropertyTableKeys, TheBenchFloorsScanTheLibrarysKeysInTableOrder) {
    using namespace bench;
    struct FloorTables {
        uint16_t code;
        std::vector<std::vector<std::string_view>> tables;  // in the order the Property names them
    };
    const FloorTables floors[] = {
        {0x0001, {flatten(kRowKeys, k0001Omits)}},
        {0x5A01, {flatten(kRowKeys)}},
        {0x5A02, {flatten(kRowKeys)}},
        {0xD00A, {flatten(kD00aKeys), flatten(kD00aModeMNames)}},
        {0xD00C, {flatten(kD00cKeys)}},
        {0xD00D, {flatten(kK6K5K7K8Groups)}},
        {0xD010, {flatten(kD010Keys)}},
        {0xD011, {flatten(kD011Keys)}},
        {0xD012, {flatten(kK6K5K7K8Groups)}},
        {0xD013, {flatten(kD013Keys)}},
        {0xD01C, {flatten(kD01cRows), flatten(kD01cNames)}},
        {0xD01D, {flatten(kGroupKeys)}},
        {0xD01E, {flatten(kD01eRows), flatten(kGroupKeys)}},
        {0xD01F, {flatten(kD01fKeys)}},
        {0xD02C, {flatten(kRowKeys)}},
        {0xD02D, {flatten(kRowKeys)}},
        {0xD032, {}},
        {0xD040, {flatten(kD040Keys)}},
        {0xD041, {flatten(kD041Keys)}},
        {0xD046, {flatten(kRowKeys, kD046Omits)}},
        {0xD047, {flatten(kRowKeys)}},
        {0xD048, {flatten(kRowKeys)}},
        {0xD049, {flatten(kRowKeys)}},
    };
    ASSERT_EQ(std::size(floors), std::size(kServed));
    for (std::size_t i = 0; i < std::size(floors); ++i) {
        const Served& served = kServed[i];
        ASSERT_EQ(floors[i].code, served.code) << "bench: no floor tables for " << hex4(served.code);
        ASSERT_EQ(floors[i].tables.size(), served.property->tables.size()) << hex4(served.code) << ": tables";
        for (std::size_t t = 0; t < floors[i].tables.size(); ++t) {
            const std::vector<std::string_view> library = keysOf(served.property->tables[t]);
            const std::vector<std::string_view>& floor = floors[i].tables[t];
            for (std::size_t k = 0; k < std::max(library.size(), floor.size()); ++k) {
                const std::string_view want = k < library.size() ? library[k] : "(none)";
                const std::string_view got = k < floor.size() ? floor[k] : "(none)";
                if (want != got) {
                    ADD_FAILURE() << hex4(served.code) << ", table " << t << ", key " << k << ": the library's is \""
                                  << want << "\", bench/property_keys.h gives \"" << got << "\"";
                    break;
                }
            }
        }
    }
}

}  // namespace
