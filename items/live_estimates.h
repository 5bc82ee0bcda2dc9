// Items 18 and 19 of a record that keeps a host camera interface, asked of the
// camera on every call.
#pragma once

#include <cstdint>

#include "camdb/camdb.h"

namespace camdb {

int32_t liveSizeEstimateCount(const CamData& record, uint32_t* byteCount, void* buffer) noexcept;
int32_t liveSizeEstimates(const CamData& record, uint32_t* byteCount, void* buffer) noexcept;

}  // namespace camdb
