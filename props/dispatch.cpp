#include "props/dispatch.h"

#include <cstring>

#include "props/property.h"

namespace camdb {
namespace {

using props::Property;

struct Slot {
    uint16_t code;
    const Property* property;
};

// One slot per registry row (camdb/properties.h), in its order; the dispatch answers
// exactly the registered codes.
#define CAMDB_DISPATCH_SLOT(code, label, answers, modes) {code, &props::property_##code},
constexpr Slot kSlots[] = {CAMDB_PROPERTIES(CAMDB_DISPATCH_SLOT)};
#undef CAMDB_DISPATCH_SLOT

const Property* findProperty(uint16_t code) noexcept {
    for (const Slot& slot : kSlots)
        if (slot.code == code) return slot.property;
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
