// The names the library knows, read through the C API as a host reads them: the
// catalogue's model names and alias names, the model-name list, and from them every
// name a property table's row key may be (the contract in camdb/property_tables.hpp).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/property_tables.hpp"
#include "tests/support/expected_catalogue.h"

namespace camdb_test {

// A property code or mode as the failure messages name it, "0xD00A".
inline std::string hex4(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

struct CatalogueNames {
    std::string modelName;             // item 2
    std::vector<std::string> aliases;  // item 3, split at its commas
};

inline std::string textItem(CamData* record, uint32_t item) {
    uint32_t size = 0;
    if (RKGetCamData(record, item, &size, nullptr) != StatusOk || size == 0) {
        ADD_FAILURE() << "item " << item << " refused";
        return {};
    }
    std::vector<char> text(size);
    EXPECT_EQ(RKGetCamData(record, item, &size, text.data()), StatusOk);
    return std::string(text.data());
}

inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + separator.size();
    }
}

// Every catalogue position, in catalogue order.
inline std::vector<CatalogueNames> catalogueNames() {
    std::vector<CatalogueNames> entries;
    uint32_t modelId = 0;
    for (uint32_t index = 0; RKEnumCamModelID(index, &modelId) == StatusOk; ++index) {
        CamData* record = nullptr;
        if (RKCamDataResetByID(modelId, &record) != StatusOk) {
            ADD_FAILURE() << "no record for the model ID at position " << index;
            continue;
        }
        entries.push_back({textItem(record, RKItemModelName), split(textItem(record, RKItemAliasNames), ",")});
        RKCamDataRelease(record);
    }
    return entries;
}

inline std::vector<std::string> listedNames() {
    uint32_t count = 0;
    EXPECT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
    std::vector<char> buffer(CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * std::size_t(count));
    EXPECT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(buffer.data() + CAMDB_NAME_LIST_SLOTS_AT + CAMDB_NAME_LIST_SLOT_BYTES * std::size_t(i));
    return names;
}

inline void addOnce(std::vector<std::string>& names, const std::string& name) {
    for (const std::string& known : names)
        if (known == name) return;
    names.push_back(name);
}

// The names a row key may be, each once: catalogue model names, alias names, the
// names a combined model name joins, listed names, internal row keys.
inline std::vector<std::string> rowKeyNames() {
    std::vector<std::string> names;
    for (const CatalogueNames& entry : catalogueNames()) {
        addOnce(names, entry.modelName);
        for (const std::string& alias : entry.aliases) addOnce(names, alias);
        for (const std::string& joined : split(entry.modelName, ", ")) addOnce(names, joined);
    }
    for (const std::string& name : listedNames()) addOnce(names, name);
    for (const camdb::InternalRowKey& key : camdb::internalRowKeys) addOnce(names, std::string(key.key));
    return names;
}

// The names one list holds and the other does not, each named, for the message of
// two lists that should hold the same names (GoogleTest prints no more than 32
// elements of a container).
inline std::string nameDifference(const std::vector<std::string>& actual, const std::vector<std::string>& wanted) {
    std::string text;
    for (const std::string& name : actual)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) text += " \"" + name + "\" unexpected;";
    for (const std::string& name : wanted)
        if (std::find(actual.begin(), actual.end(), name) == actual.end()) text += " \"" + name + "\" missing;";
    return text;
}

// Where the library and the tests' fixture (support/expected_catalogue.h) differ,
// by name: the catalogue models and listed names one has and the other has not. For
// the message of a count that differs, so that it names the model.
inline std::string fixtureDifference() {
    std::string text;
    auto compare = [&text](const char* what, const std::vector<std::string>& library,
                           const std::vector<std::string>& fixture) {
        for (const std::string& name : library)
            if (std::find(fixture.begin(), fixture.end(), name) == fixture.end())
                text += std::string("; ") + what + " \"" + name + "\" is the library's, not the fixture's";
        for (const std::string& name : fixture)
            if (std::find(library.begin(), library.end(), name) == library.end())
                text += std::string("; ") + what + " \"" + name + "\" is the fixture's, not the library's";
    };
    std::vector<std::string> models, expectedModels, expectedNames;
    for (const CatalogueNames& entry : catalogueNames()) models.push_back(entry.modelName);
    for (const expected::Model& model : expected::kCatalogue) expectedModels.push_back(model.modelName);
    for (const char* name : expected::kModelNames) expectedNames.push_back(name);
    compare("catalogue model", models, expectedModels);
    compare("listed name", listedNames(), expectedNames);
    return text.empty() ? "; the library and support/expected_catalogue.h hold the same models and names"
                        : text;
}

}  // namespace camdb_test
