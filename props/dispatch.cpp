#include "props/dispatch.h"

#include "props/property.h"

namespace camdb {
namespace {

using props::Property;

// A switch over the registry's codes (camdb/properties.h): the dispatch answers
// exactly the registered codes, and picks a code's Property with one jump.
[[gnu::always_inline]] inline const Property* findProperty(uint16_t code) noexcept {
    switch (code) {
#define CAMDB_DISPATCH_CASE(code, label, answers, modes) \
    case code:                                           \
        return &props::property_##code;
        CAMDB_PROPERTIES(CAMDB_DISPATCH_CASE)
#undef CAMDB_DISPATCH_CASE
        default:
            return nullptr;
    }
}

}  // namespace

int32_t getDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount, void* buffer,
                          const int32_t* mode) noexcept {
    const Property* property = findProperty(static_cast<uint16_t>(code));
    if (property == nullptr || property->describe == nullptr) return StatusNotAvailable;
    return property->describe(model, mode, byteCount, buffer);
}

int32_t getDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount, void* buffer) noexcept {
    const Property* property = findProperty(static_cast<uint16_t>(code));
    if (property == nullptr || property->value == nullptr) return StatusNotAvailable;
    return property->value(model, nullptr, byteCount, buffer);
}

}  // namespace camdb
