// Placeholder until the query and live units land.
#include "camdata/queries.h"
#include "live/connection.h"

namespace camdb {
int32_t getCamData(CamData*, uint32_t, uint32_t*, void*) noexcept { return StatusNotAvailable; }
int32_t resetByConnection(HostCamera*, uint32_t, CamData**) noexcept { return StatusNotAvailable; }
}
