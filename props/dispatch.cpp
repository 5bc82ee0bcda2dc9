#include "props/dispatch.h"

#include <cstring>

#include "props/property.h"

namespace camdb {
namespace {

using props::Property;

// Every unit's codes; a code is served by the first unit that lists it.
constexpr const std::span<const Property>* kUnits[] = {
    &props::fixedValueProperties,
    &props::captureEnumProperties,
    &props::exposureEnumProperties,
    &props::imageTypeProperties,
    &props::arrayProperties,
    &props::modelNameProperties,
    &props::settingEnumProperties,
    &props::scalarProperties,
};

const Property* findProperty(uint16_t code) noexcept {
    for (const std::span<const Property>* unit : kUnits)
        for (const Property& property : *unit)
            if (property.code == code) return &property;
    return nullptr;
}

}  // namespace

int32_t getDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount, void* buffer,
                          const int32_t* mode) noexcept {
    const Property* property = findProperty(static_cast<uint16_t>(code));
    if (property == nullptr || property->describe == nullptr) return StatusNotAvailable;
    const props::Query query{model, static_cast<uint16_t>(code), mode != nullptr ? *mode : 0, mode != nullptr,
                             buffer == nullptr};
    Reply reply(byteCount, buffer);
    return property->describe(query, reply);
}

int32_t getDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount, void* buffer) noexcept {
    const Property* property = findProperty(static_cast<uint16_t>(code));
    if (property == nullptr || property->value == nullptr) return StatusNotAvailable;
    const props::Query query{model, static_cast<uint16_t>(code), 0, false, buffer == nullptr};
    Reply reply(byteCount, buffer);
    return property->value(query, reply);
}

}  // namespace camdb
