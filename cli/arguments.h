// Strict parsing of the numbers the inspector takes on its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inspector {

// A number as typed: "0x" or "0X" and hex digits, or decimal digits, with a leading
// '-' where negative values make sense. Anything else, or a value that does not fit,
// is refused with a message that names what was wrong.
struct ParsedNumber {
    std::optional<int64_t> value;
    std::string problem;  // set when value is empty
};

ParsedNumber parseNumber(std::string_view text, bool allowNegative);

// True when text looks like a number at all ("0x..." or decimal digits only), so a
// record argument is taken as a model ID rather than as a name.
bool looksNumeric(std::string_view text);

// Each returns the value or a message for the user.
struct ModelIdArg { std::optional<uint32_t> value; std::string problem; };
struct CodeArg { std::optional<uint16_t> value; std::string problem; };
struct ModeArg { std::optional<int32_t> value; std::string problem; };

ModelIdArg parseModelId(std::string_view text);
// 0 to 0xFFFF: "0x" and hex digits, decimal digits, or four hex digits alone with a
// letter among them ("D00A", as the labels write codes).
CodeArg parsePropertyCode(std::string_view text);
// Decimal from -2147483648 to 2147483647, or hex up to 0xFFFFFFFF taken as the
// 32-bit pattern (so 0x10004 is the mode value 65540).
ModeArg parseMode(std::string_view text);

}  // namespace inspector
