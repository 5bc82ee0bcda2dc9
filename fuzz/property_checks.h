// The invariants of the two property functions that hold for every model name,
// code and mode, checked on one call: a refusal writes nothing, the size query
// reports what the call with a buffer writes, every byte of that size is written
// and nothing beyond it, and a description starts with its dataset head.
#pragma once

#include <cstdint>
#include <cstring>

#include "camdb/camdb.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

enum class PropertyFunction { Description, Value };

// A mode pointer that must never be read: the value function ignores its fifth
// argument, so handing it an address that cannot be dereferenced shows a read.
inline const int32_t* unreadablePointer() { return reinterpret_cast<const int32_t*>(uintptr_t(1)); }

inline void checkPropertyCall(PropertyFunction function, const char* model, uint32_t code, const int32_t* mode,
                              bool unaligned) {
    const bool describe = function == PropertyFunction::Description;
    const int32_t* fifth = describe ? mode : unreadablePointer();
    auto call = [&](uint32_t* count, void* buffer) {
        return describe ? CDGetDevicePropDesc(model, code, count, buffer, fifth)
                        : CDGetDevicePropValue(model, code, count, buffer, fifth);
    };
    const uint16_t property = uint16_t(code);
    // With a buffer, these two refuse some modes that their size query accepts.
    const bool refusesOnlyWithBuffer = describe && (property == 0xD040 || property == 0xD01E);

    uint32_t size = kUntouched;
    const int32_t queried = call(&size, nullptr);
    FUZZ_CHECK(queried == StatusOk || queried == StatusNotAvailable);
    if (queried == StatusNotAvailable) {
        FUZZ_CHECK(size == kUntouched);
        ExactBuffer probe(64, unaligned);
        probe.fill(0xA5);
        uint32_t count = kUntouched;
        FUZZ_CHECK(call(&count, probe.data()) == StatusNotAvailable);
        FUZZ_CHECK(count == kUntouched);
        FUZZ_CHECK(probe.all(0xA5));
        return;
    }
    FUZZ_CHECK(size != kUntouched);
    FUZZ_CHECK(size > 0 && size < 0x10000);

    ExactBuffer first(size, unaligned), second(size, unaligned);
    first.fill(0xAA);
    second.fill(0x55);
    uint32_t firstCount = kUntouched, secondCount = kUntouched;
    const int32_t firstStatus = call(&firstCount, first.data());
    const int32_t secondStatus = call(&secondCount, second.data());
    FUZZ_CHECK(firstStatus == secondStatus);
    if (firstStatus == StatusNotAvailable) {
        FUZZ_CHECK(refusesOnlyWithBuffer);
        FUZZ_CHECK(firstCount == kUntouched && secondCount == kUntouched);
        FUZZ_CHECK(first.all(0xAA) && second.all(0x55));
        return;
    }
    FUZZ_CHECK(firstStatus == StatusOk);
    FUZZ_CHECK(firstCount == size && secondCount == size);

    for (uint32_t i = 0; i < size; ++i) {
        FUZZ_CHECK(first.data()[i] == second.data()[i]);
        FUZZ_CHECK(!(first.data()[i] == 0xAA && second.data()[i] == 0x55));
    }
    // A caller that knows the size skips the query and passes a larger buffer:
    // the same bytes, and nothing past them.
    ExactBuffer roomy(size + 256, unaligned);
    roomy.fill(0x3C);
    uint32_t roomyCount = kUntouched;
    FUZZ_CHECK(call(&roomyCount, roomy.data()) == StatusOk);
    FUZZ_CHECK(roomyCount == size);
    FUZZ_CHECK(std::memcmp(roomy.data(), first.data(), size) == 0);
    for (uint32_t i = size; i < size + 256; ++i) FUZZ_CHECK(roomy.data()[i] == 0x3C);
    if (describe) {
        FUZZ_CHECK(size >= 5);
        FUZZ_CHECK(le16(first.data()) == property);
        const uint16_t type = le16(first.data() + 2);
        FUZZ_CHECK(type == 0x0002 || type == 0x0004 || type == 0x0006 || type == 0x4006 || type == 0xFFFF);
        FUZZ_CHECK(first.data()[4] <= 1);
    }
}

}  // namespace fuzz
