// The size-query convention of the answers counted in bytes (items and
// properties): the size is always stored, the buffer filled only when given.
#pragma once

#include <cstdint>

#include "base/dataset_writer.h"
#include "camdb/camdb.h"

namespace camdb {

// Where an answer goes: stores its size, and for a call with a buffer hands a
// writer over exactly that many bytes of it to `fill`.
class Reply {
public:
    Reply(uint32_t* byteCount, void* buffer) noexcept : byteCount_(byteCount), buffer_(buffer) {}
    template <class Fill>
    int32_t answer(uint32_t size, Fill&& fill) noexcept {
        *byteCount_ = size;
        if (buffer_ == nullptr) return StatusOk;
        DatasetWriter writer(buffer_, size);
        fill(writer);
        return StatusOk;
    }

    // An answer prepared beforehand: its size, and for a call with a buffer its bytes.
    int32_t copy(const uint8_t* bytes, uint32_t size) noexcept {
        *byteCount_ = size;
        if (buffer_ != nullptr) copyBlock(buffer_, bytes, size);
        return StatusOk;
    }

private:
    uint32_t* byteCount_;
    void* buffer_;
};

}  // namespace camdb
