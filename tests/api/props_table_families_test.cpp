// The tables' contract in camdb/property_tables.hpp, held against the library's
// answers: every catalogue model, under its model name and each alias name, answers
// exactly the properties of its families, but for the gaps listed there. The
// catalogue is read through the API, so a model added to it without its rows fails
// here, named with each property it lacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/property_tables.hpp"
#include "prop_calls.h"
#include "support/known_names.h"

namespace camdb_test {
namespace {

// A full call (size query, then the fill) answered: the description with no mode or
// some mode of the registry; the value, which takes none.
bool fills(PropFn fn, const std::string& name, uint16_t code, const int32_t* mode) {
    uint32_t size = 0;
    if (callProp(fn, name.c_str(), code, &size, nullptr, mode) != StatusOk) return false;
    std::vector<uint8_t> buffer(size);
    return callProp(fn, name.c_str(), code, &size, buffer.data(), mode) == StatusOk;
}

bool described(const std::string& name, uint16_t code) {
    if (fills(PropFn::Desc, name, code, nullptr)) return true;
    for (const int32_t& mode : camdb::propertyModes)
        if (fills(PropFn::Desc, name, code, &mode)) return true;
    return false;
}

bool holds(std::span<const uint16_t> codes, uint16_t code) {
    for (uint16_t c : codes)
        if (c == code) return true;
    return false;
}

bool holds(std::span<const std::string_view> names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

bool memberOf(const camdb::TableFamily& family, std::string_view model) {
    return family.models.empty() || holds(family.models, model);
}

const camdb::TableGap* gapOf(std::string_view name, uint16_t code) {
    for (const camdb::TableGap& gap : camdb::tableGaps)
        if (gap.name == name && holds(gap.codes, code)) return &gap;
    return nullptr;
}

// The family of the model that covers the code, if any.
const camdb::TableFamily* coveringFamily(std::string_view model, uint16_t code) {
    for (const camdb::TableFamily& family : camdb::tableFamilies)
        if (memberOf(family, model) && holds(family.codes, code)) return &family;
    return nullptr;
}

TEST(PropertyTableFamilies, EveryModelAnswersTheTablesOfItsFamiliesAndNoOthers) {
    const std::vector<CatalogueNames> catalogue = catalogueNames();
    ASSERT_FALSE(catalogue.empty());
    for (const CatalogueNames& entry : catalogue) {
        std::vector<std::string> names{entry.modelName};
        names.insert(names.end(), entry.aliases.begin(), entry.aliases.end());
        for (const std::string& name : names) {
            const std::string who = name == entry.modelName
                                        ? "catalogue model \"" + name + "\""
                                        : "alias \"" + name + "\" of catalogue model \"" + entry.modelName + "\"";
            for (const camdb::PropertyInfo& property : camdb::properties) {
                const camdb::TableFamily* family = coveringFamily(entry.modelName, property.code);
                const camdb::TableGap* gap = gapOf(name, property.code);
                const bool description = described(name, property.code);
                const bool value = fills(PropFn::Value, name, property.code, nullptr);
                if (family != nullptr && gap == nullptr) {
                    if (property.described) {
                        EXPECT_TRUE(description) << who << " has no " << hex4(property.code)
                                                 << " description, which its family \"" << family->name
                                                 << "\" covers";
                    }
                    if (property.valued) {
                        EXPECT_TRUE(value) << who << " has no " << hex4(property.code) << " value, which its family \""
                                           << family->name << "\" covers";
                    }
                } else if (gap != nullptr) {
                    EXPECT_FALSE(description || value)
                        << who << " answers " << hex4(property.code) << ", listed as a gap: " << gap->reason;
                } else {
                    EXPECT_FALSE(description || value)
                        << who << " answers " << hex4(property.code) << ", which none of its families covers";
                }
            }
        }
    }
}

// The families and gaps name the catalogue as it is: no stale model, and no gap a
// family does not promise.
TEST(PropertyTableFamilies, FamiliesAndGapsNameCatalogueModels) {
    const std::vector<CatalogueNames> catalogue = catalogueNames();
    auto modelOf = [&](std::string_view name) -> const CatalogueNames* {
        for (const CatalogueNames& entry : catalogue) {
            if (entry.modelName == name) return &entry;
            for (const std::string& alias : entry.aliases)
                if (alias == name) return &entry;
        }
        return nullptr;
    };
    for (const camdb::TableFamily& family : camdb::tableFamilies)
        for (std::string_view model : family.models) {
            const CatalogueNames* entry = modelOf(model);
            EXPECT_TRUE(entry != nullptr && entry->modelName == model)
                << family.name << ": \"" << model << "\" is no catalogue model name";
        }
    for (const camdb::TableGap& gap : camdb::tableGaps) {
        const CatalogueNames* entry = modelOf(gap.name);
        ASSERT_NE(entry, nullptr) << "gap \"" << gap.name << "\": neither a catalogue model name nor an alias";
        for (uint16_t code : gap.codes)
            EXPECT_NE(coveringFamily(entry->modelName, code), nullptr)
                << "gap \"" << gap.name << "\" at " << hex4(code) << ": none of its families covers the code";
    }
}

}  // namespace
}  // namespace camdb_test
