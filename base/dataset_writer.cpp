/*
 * Forwards to memset and memcpy, so the blocks given to copyBlock must not overlap.
 */
#include "base/dataset_writer.h"

#include <cstring>

namespace camdb {

void clearBlock(uint8_t* block, uint32_t size) noexcept { std::memset(block, 0, size); }

void copyBlock(void* to, const void* from, uint32_t size) noexcept { std::memcpy(to, from, size); }

}  // namespace camdb
