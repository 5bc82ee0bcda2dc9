// Placeholder until the selection unit lands.
#include "camdata/selection.h"
#include "camdata/record.h"
#include "camdata/catalogue.h"

namespace camdb {
const CatalogueEntry* findByModelName(const char*) noexcept { return nullptr; }
// Ends the list at index 0, so a caller that counts up until StatusNoMoreItems sees an empty
// catalogue.
int32_t enumModelId(uint32_t, uint32_t*) noexcept { return StatusNoMoreItems; }
// The caller's record pointer is left unwritten, as in the by-name call.
int32_t resetById(uint32_t, CamData**) noexcept { return StatusNotAvailable; }
int32_t resetByModelName(const char*, CamData**) noexcept { return StatusNotAvailable; }
int32_t release(CamData*) noexcept { return StatusOk; }
int32_t enumModelNames(uint32_t*, void*) noexcept { return StatusNotAvailable; }
}
