// Reading single items of a record.
#pragma once

#include <cstdint>

#include "camdb/camdb.h"

namespace camdb {

int32_t getCamData(CamData* record, uint32_t item, uint32_t* byteCount, void* buffer) noexcept;

}  // namespace camdb
