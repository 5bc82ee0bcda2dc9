// The library answers exactly the codes of the registry (camdb/properties.h), in
// exactly the functions it names. Every code from 0 to 0xFFFF is asked for every
// name a row key may be: every table is keyed by such names (held by
// tests/internal/props_table_keys_test.cpp), so a handler the registry lacks answers
// one of them, whichever table it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "prop_calls.h"
#include "row_keys.h"
#include "support/known_names.h"

namespace camdb_test {
namespace {

std::string modeName(const int32_t* mode) { return mode == nullptr ? "none" : hex4(uint32_t(*mode)); }

// The scan's names: the row-key list of the tests, and every name a row key may be.
std::vector<std::string> scanNames() {
    std::vector<std::string> names(std::begin(kRowKeys), std::end(kRowKeys));
    for (const std::string& name : rowKeyNames()) addOnce(names, name);
    return names;
}

// A null mode, then every mode some property tells apart.
std::vector<const int32_t*> scanModes() {
    std::vector<const int32_t*> modes{nullptr};
    for (const int32_t& mode : camdb::propertyModes) modes.push_back(&mode);
    return modes;
}

// The first call that a function answers for a code, if any.
struct Found {
    bool any = false;
    std::string name;
    const int32_t* mode = nullptr;
};

struct CodeAnswers {
    Found description, value;
};

// Size queries only: each asks the dispatch and the handler's lookup, and stays
// cheap enough to ask every code (a few seconds under AddressSanitizer; one thread,
// as threads sharing the coverage build's counters take longer). The loop runs on
// plain arrays, which the unoptimised sanitizer build walks faster.
std::vector<CodeAnswers> scanEveryCode() {
    const std::vector<std::string> names = scanNames();
    const std::vector<const int32_t*> modes = scanModes();
    std::vector<const char*> texts;
    for (const std::string& name : names) texts.push_back(name.c_str());
    const char* const* const firstName = texts.data();
    const std::size_t nameCount = texts.size(), modeCount = modes.size();
    const int32_t* const* const modeList = modes.data();

    std::vector<CodeAnswers> answers(0x10000);
    for (uint32_t code = 0; code < 0x10000; ++code) {
        int describedBy = -1, describedIn = -1, valuedBy = -1;
        for (std::size_t n = 0; n < nameCount && (describedBy < 0 || valuedBy < 0); ++n) {
            uint32_t size = 0;
            if (valuedBy < 0 && CDGetDevicePropValue(firstName[n], code, &size, nullptr, nullptr) == StatusOk)
                valuedBy = int(n);
            for (std::size_t m = 0; m < modeCount && describedBy < 0; ++m)
                if (CDGetDevicePropDesc(firstName[n], code, &size, nullptr, modeList[m]) == StatusOk) {
                    describedBy = int(n);
                    describedIn = int(m);
                }
        }
        if (describedBy >= 0) answers[code].description = {true, names[describedBy], modes[describedIn]};
        if (valuedBy >= 0) answers[code].value = {true, names[valuedBy], nullptr};
    }
    return answers;
}

std::string where(const Found& found) { return "\"" + found.name + "\", mode " + modeName(found.mode); }

TEST(PropertyRegistry, EveryCodeTheLibraryAnswersIsRegisteredForThatFunction) {
    const std::vector<CodeAnswers> answers = scanEveryCode();
    for (uint32_t code = 0; code < answers.size(); ++code) {
        const camdb::PropertyInfo* row = camdb::findProperty(code);
        const CodeAnswers& found = answers[code];
        if (row == nullptr) {
            EXPECT_FALSE(found.description.any) << hex4(code) << ": CDGetDevicePropDesc answers it (for "
                                                << where(found.description)
                                                << "), but camdb/properties.h has no row for it";
            EXPECT_FALSE(found.value.any) << hex4(code) << ": CDGetDevicePropValue answers it (for \""
                                          << found.value.name << "\"), but camdb/properties.h has no row for it";
            continue;
        }
        EXPECT_EQ(found.description.any, row->described)
            << hex4(code) << ": camdb/properties.h says CDGetDevicePropDesc " << (row->described ? "answers" : "refuses")
            << " it, but " << (found.description.any ? "it answers " + where(found.description) : "no name answers it");
        EXPECT_EQ(found.value.any, row->valued)
            << hex4(code) << ": camdb/properties.h says CDGetDevicePropValue " << (row->valued ? "answers" : "refuses")
            << " it, but " << (found.value.any ? "it answers \"" + found.value.name + "\"" : "no name answers it");
    }
}

// A size query, then the fill into a buffer of exactly that size.
bool fills(PropFn fn, const std::string& name, uint16_t code, const int32_t* mode) {
    uint32_t size = 0;
    if (callProp(fn, name.c_str(), code, &size, nullptr, mode) != StatusOk) return false;
    std::vector<uint8_t> buffer(size);
    return callProp(fn, name.c_str(), code, &size, buffer.data(), mode) == StatusOk;
}

// A size query is not the whole answer (0xD01E and 0xD040 answer some that their
// fill refuses): every registered function also fills a buffer for some name and
// mode.
TEST(PropertyRegistry, EveryRegisteredFunctionFillsABuffer) {
    const std::vector<std::string> names = scanNames();
    const std::vector<const int32_t*> modes = scanModes();
    for (const camdb::PropertyInfo& row : camdb::properties) {
        bool described = false, valued = false;
        for (const std::string& name : names) {
            valued = valued || fills(PropFn::Value, name, row.code, nullptr);
            for (const int32_t* mode : modes) described = described || fills(PropFn::Desc, name, row.code, mode);
        }
        if (row.described) {
            EXPECT_TRUE(described) << hex4(row.code) << ": CDGetDevicePropDesc fills no buffer for any name and mode";
        }
        if (row.valued) {
            EXPECT_TRUE(valued) << hex4(row.code) << ": CDGetDevicePropValue fills no buffer for any name";
        }
    }
}

}  // namespace
}  // namespace camdb_test
