// Records from a connected camera.
#pragma once

#include <cstdint>

#include "camdb/camdb.h"

namespace camdb {

int32_t resetByConnection(HostCamera* camera, uint32_t connection, CamData** record) noexcept;

}  // namespace camdb
