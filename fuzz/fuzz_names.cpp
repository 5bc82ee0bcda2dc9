// Fuzz target: arbitrary model names into RKCamDataResetByModelName and the
// property functions.
//
// Input: the model name (up to the first zero byte or the end of the input).
//
// The record lookup is checked against the name rule written out here on its own,
// applied to the catalogue as the library lists it (model ID, model name and alias
// list of every position); the model-name property against the model-name list
// that CDEnumCamModelName hands out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "fuzz/fuzz_support.h"
#include "fuzz/property_checks.h"

namespace {

struct Entry {
    uint32_t modelId;
    std::string modelName;
    std::string aliasNames;
};

std::string textItem(CamData* record, uint32_t item) {
    uint32_t size = 0;
    FUZZ_CHECK(RKGetCamData(record, item, &size, nullptr) == StatusOk);
    FUZZ_CHECK(size >= 1);
    std::vector<char> text(size);
    FUZZ_CHECK(RKGetCamData(record, item, &size, text.data()) == StatusOk);
    FUZZ_CHECK(text[size - 1] == '\0');
    return std::string(text.data());
}

std::vector<Entry> readCatalogue() {
    std::vector<Entry> entries;
    uint32_t modelId = 0;
    for (uint32_t index = 0; RKEnumCamModelID(index, &modelId) == StatusOk; ++index) {
        CamData* record = nullptr;
        FUZZ_CHECK(RKCamDataResetByID(modelId, &record) == StatusOk);
        entries.push_back({modelId, textItem(record, 2), textItem(record, 3)});
        FUZZ_CHECK(RKCamDataRelease(record) == StatusOk);
    }
    return entries;
}

std::vector<std::string> readModelNameList() {
    uint32_t count = 0;
    FUZZ_CHECK(CDEnumCamModelName(&count, nullptr) == StatusOk);
    std::vector<std::string> names;
    if (count == 0) return names;
    std::vector<char> buffer(4 + 260 * std::size_t(count), '\0');
    FUZZ_CHECK(CDEnumCamModelName(&count, buffer.data()) == StatusOk);
    for (uint32_t i = 0; i < count; ++i) names.emplace_back(buffer.data() + 4 + 260 * std::size_t(i));
    return names;
}

// An entry without aliases matches its whole model name; an entry with aliases
// matches when the text from the input's first occurrence up to the next comma is
// the input itself.
bool nameRuleMatches(const Entry& entry, const std::string& input) {
    if (entry.aliasNames.empty()) return input == entry.modelName;
    const std::size_t start = entry.aliasNames.find(input);
    if (start == std::string::npos) return false;
    const std::size_t comma = entry.aliasNames.find(',', start);
    const std::size_t end = comma == std::string::npos ? entry.aliasNames.size() : comma;
    return entry.aliasNames.substr(start, end - start) == input;
}

// Besides the registered codes, two the library does not answer (one between two
// answered ones).
constexpr uint32_t kUnregisteredCodes[] = {0xD00B, 0xFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::vector<Entry> catalogue = readCatalogue();
    static const std::vector<std::string> modelNames = readModelNameList();

    fuzz::Script script(data, size);
    const std::string input = script.restAsText();
    fuzz::ExactText model(input);

    const Entry* expected = nullptr;
    for (const Entry& entry : catalogue)
        if (nameRuleMatches(entry, input)) {
            expected = &entry;
            break;
        }
    auto* const untouched = reinterpret_cast<CamData*>(uintptr_t(0x5EED));
    CamData* record = untouched;
    const int32_t status = RKCamDataResetByModelName(model.c_str(), &record);
    if (expected == nullptr) {
        FUZZ_CHECK(status == StatusNotAvailable);
        FUZZ_CHECK(record == untouched);
    } else {
        FUZZ_CHECK(status == StatusOk);
        FUZZ_CHECK(record != untouched && record != nullptr);
        uint32_t modelId = 0, count = 0;
        FUZZ_CHECK(RKGetCamData(record, 1, &count, &modelId) == StatusOk);
        FUZZ_CHECK(modelId == expected->modelId);
        FUZZ_CHECK(RKCamDataRelease(record) == StatusOk);
    }

    bool listed = false;
    for (const std::string& name : modelNames) listed = listed || name == input;
    for (const auto function : {fuzz::PropertyFunction::Description, fuzz::PropertyFunction::Value}) {
        uint32_t count = fuzz::kUntouched;
        const int32_t described = function == fuzz::PropertyFunction::Description
                                      ? CDGetDevicePropDesc(model.c_str(), 0xD032, &count, nullptr, nullptr)
                                      : CDGetDevicePropValue(model.c_str(), 0xD032, &count, nullptr, nullptr);
        FUZZ_CHECK(described == (listed ? StatusOk : StatusNotAvailable));
    }

    auto checkCode = [&](uint32_t code) {
        fuzz::checkPropertyCall(fuzz::PropertyFunction::Value, model.c_str(), code, nullptr, false);
        fuzz::checkPropertyCall(fuzz::PropertyFunction::Description, model.c_str(), code, nullptr, false);
        for (const int32_t mode : camdb::propertyModes)
            fuzz::checkPropertyCall(fuzz::PropertyFunction::Description, model.c_str(), code, &mode, false);
    };
    for (const uint16_t code : camdb::propertyCodes) checkCode(code);
    for (const uint32_t code : kUnregisteredCodes) checkCode(code);
    return 0;
}
