#include "props/dispatch.h"

#include "camdb/camdb.h"
#include "camdb/properties.h"
#include "props/property.h"

namespace camdb {

// A switch over the registry's codes (camdb/properties.h): the dispatch answers
// exactly the registered codes, and jumps to a code's handler.

int32_t getDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount, void* buffer,
                          const int32_t* mode) noexcept {
    switch (static_cast<uint16_t>(code)) {
#define CAMDB_DISPATCH_DESCRIBE(code, label, answers, modes) \
    case code:                                               \
        return props::describe_##code(model, mode, byteCount, buffer);
        CAMDB_PROPERTIES(CAMDB_DISPATCH_DESCRIBE)
#undef CAMDB_DISPATCH_DESCRIBE
        default:
            return StatusNotAvailable;
    }
}

int32_t getDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount, void* buffer) noexcept {
    switch (static_cast<uint16_t>(code)) {
#define CAMDB_DISPATCH_VALUE(code, label, answers, modes) \
    case code:                                            \
        return props::value_##code(model, byteCount, buffer);
        CAMDB_PROPERTIES(CAMDB_DISPATCH_VALUE)
#undef CAMDB_DISPATCH_VALUE
        default:
            return StatusNotAvailable;
    }
}

}  // namespace camdb
