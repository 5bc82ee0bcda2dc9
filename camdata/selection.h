// Listing the catalogue and the model-name list, making records from it, releasing them.
#pragma once

#include <cstdint>

#include "camdb/camdb.h"

namespace camdb {

struct CatalogueEntry;

// The first catalogue entry whose name rule accepts model, or null.
const CatalogueEntry* findByModelName(const char* model) noexcept;

int32_t enumModelId(uint32_t index, uint32_t* modelId) noexcept;
int32_t resetById(uint32_t modelId, CamData** record) noexcept;
int32_t resetByModelName(const char* model, CamData** record) noexcept;
int32_t release(CamData* record) noexcept;
int32_t enumModelNames(uint32_t* count, void* buffer) noexcept;

}  // namespace camdb
