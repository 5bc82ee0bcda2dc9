// Records from a connected camera, and the size estimates asked of it.
#pragma once

#include <cstdint>

#include "camdb/camdb.h"

namespace camdb {

int32_t resetByConnection(HostCamera* camera, uint32_t connection, CamData** record) noexcept;

// Items 18 and 19 of a record that keeps a host camera interface.
int32_t liveSizeEstimateCount(const CamData& record, uint32_t* byteCount, void* buffer) noexcept;
int32_t liveSizeEstimates(const CamData& record, uint32_t* byteCount, void* buffer) noexcept;

}  // namespace camdb
