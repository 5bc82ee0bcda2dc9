// The two vendor-property functions: dispatch on the property code.
#pragma once

#include <cstdint>

namespace camdb {

int32_t getDevicePropDesc(const char* model, uint32_t code, uint32_t* byteCount, void* buffer,
                          const int32_t* mode) noexcept;
int32_t getDevicePropValue(const char* model, uint32_t code, uint32_t* byteCount, void* buffer) noexcept;

}  // namespace camdb
