// Fuzz target: the two property functions with any code, mode and model name.
//
// Input: u8 options (bit 0 value function instead of description, bit 1 no mode
// pointer, bit 2 unaligned buffer), u32 property code, i32 mode value, then the
// model name (up to the first zero byte or the end of the input).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/property_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Script script(data, size);
    const uint8_t options = script.u8();
    const uint32_t code = script.u32();
    const int32_t modeValue = int32_t(script.u32());
    fuzz::ExactText model(script.restAsText());

    const auto function = (options & 1) ? fuzz::PropertyFunction::Value : fuzz::PropertyFunction::Description;
    const int32_t* mode = (options & 2) ? nullptr : &modeValue;
    fuzz::checkPropertyCall(function, model.c_str(), code, mode, (options & 4) != 0);
    return 0;
}
