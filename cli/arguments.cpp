/*
 * Turns command-line text into checked integers and reports failure as a message in the result,
 * without throwing or exiting. parseNumber does the digit work in int64 for every caller. The
 * model ID, property code and mode parsers pass its message on unchanged, then test the range
 * before they narrow the value, because a cast done first would hide an overflow. Nothing is
 * shared between calls.
 */
#include "arguments.h"

#include <limits>

#include <fmt/format.h>

namespace inspector {

namespace {

// Gives -1 both for a character that is no digit and for a digit too large for the base: 'A' is 10
// in base 16 but -1 in base 10.
int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

bool hasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

bool looksNumeric(std::string_view text) {
    // The prefix alone is enough, so "0x" or "0xZZ" is later refused as a malformed number instead
    // of being looked up as a name.
    if (hasHexPrefix(text)) return true;
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

ParsedNumber parseNumber(std::string_view text, bool allowNegative) {
    const std::string quoted = fmt::format("\"{}\"", text);
    bool negative = false;
    std::string_view digits = text;
    // The sign goes before the prefix test, so "-0x10" gives -16. Where negatives are not allowed
    // the '-' stays and fails as a digit.
    if (allowNegative && !digits.empty() && digits[0] == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (hasHexPrefix(digits)) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return {std::nullopt, fmt::format("malformed number {}", quoted)};
    // Hex and decimal both stop well before int64 can overflow: a 32-bit value is
    // the most any argument takes.
    constexpr int64_t kLimit = int64_t{1} << 40;
    int64_t value = 0;
    for (char c : digits) {
        const int d = digitValue(c, base);
        if (d < 0) return {std::nullopt, fmt::format("malformed number {}", quoted)};
        // value is at most 2^40 here, so one more hex digit stays below 2^45.
        value = value * base + d;
        if (value > kLimit) return {std::nullopt, fmt::format("number out of range {}", quoted)};
    }
    return {negative ? -value : value, {}};
}

ModelIdArg parseModelId(std::string_view text) {
    const ParsedNumber n = parseNumber(text, false);
    if (!n.value) return {std::nullopt, n.problem};
    if (*n.value > std::numeric_limits<uint32_t>::max())
        return {std::nullopt, fmt::format("model ID out of range \"{}\" (a model ID has 32 bits)", text)};
    return {static_cast<uint32_t>(*n.value), {}};
}

// Four hex digits with a letter among them ("D00A", as the labels write codes) are
// hex; four decimal digits stay decimal.
bool isBareHexCode(std::string_view text) {
    if (text.size() != 4) return false;
    bool letter = false;
    for (char c : text) {
        if (digitValue(c, 16) < 0) return false;
        letter = letter || digitValue(c, 10) < 0;
    }
    return letter;
}

CodeArg parsePropertyCode(std::string_view text) {
    // "D00A" is parsed as "0xD00A" and gives 53258, while "1234" stays decimal.
    const ParsedNumber n = isBareHexCode(text) ? parseNumber(fmt::format("0x{}", text), false) : parseNumber(text, false);
    if (!n.value) return {std::nullopt, n.problem};
    if (*n.value > 0xFFFF)
        return {std::nullopt, fmt::format("property code out of range \"{}\" (0 to 0xFFFF)", text)};
    return {static_cast<uint16_t>(*n.value), {}};
}

ModeArg parseMode(std::string_view text) {
    const bool hex = hasHexPrefix(text);
    const ParsedNumber n = parseNumber(text, !hex);
    if (!n.value) return {std::nullopt, n.problem};
    const std::string range =
        fmt::format("mode out of range \"{}\" (-2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF)", text);
    if (hex) {
        if (*n.value > std::numeric_limits<uint32_t>::max()) return {std::nullopt, range};
        // Going through uint32_t keeps the bit pattern: 0xFFFFFFFF becomes -1.
        return {static_cast<int32_t>(static_cast<uint32_t>(*n.value)), {}};
    }
    if (*n.value < std::numeric_limits<int32_t>::min() || *n.value > std::numeric_limits<int32_t>::max())
        return {std::nullopt, range};
    return {static_cast<int32_t>(*n.value), {}};
}

}  // namespace inspector
