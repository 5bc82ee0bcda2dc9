// Enumerated exposure properties 0xD01C .. 0xD01F (description only). 0xD01C and
// 0xD01E do not look the model name up directly: they pick one of a few shared
// lists by name and mode value.
#include <cstdint>
#include <string_view>

#include "base/reply.h"
#include "props/forms.h"
#include "props/keys.h"
#include "props/prepared.h"
#include "props/property.h"

namespace camdb::props {
namespace {

// The mode value that selects the "Exp" lists of 0xD01C.
constexpr int32_t kModeM = 4;

// 0xD01C value lists.
constexpr uint16_t kNotK7[] = {0, 0x40, 0x48, 0x50, 0x58};
constexpr uint16_t kNotK7Exp[] = {0x40, 0x48, 0x50, 0x58};
constexpr uint16_t kK7[] = {0, 0x43, 0x48, 0x50, 0x58};
constexpr uint16_t kK7Exp[] = {0x43, 0x48, 0x50, 0x58};

// 0xD01C: reached only through the key mapping below.
constexpr EnumRow kD01cRows[] = {
    {"Not K7",          kNotK7},
    {"Not K7 Exp",      kNotK7Exp},
    {"Fennic K7",       kK7},
    {"K7 Exp",          kK7Exp},
};

struct KeyMapping {
    Key key;
    std::string_view inModeM;
    std::string_view otherwise;
};

// 0xD01C: model name -> row key in mode 4, and in every other mode.
constexpr KeyMapping kD01cKeys[] = {
    {"Fennic K7",   "K7 Exp",       "Fennic K7"},
    {"Fennic K6",   "Not K7 Exp",   "Not K7"},
    {"Fennic K5",   "Not K7 Exp",   "Not K7"},
    {"Fennic K8",   "Not K7 Exp",   "Not K7"},
    {kW8Group,      "Not K7 Exp",   "Not K7"},
    {kW9Group,      "Not K7 Exp",   "Not K7"},
};

// 0xD01D value list: the two mode values that 0xD01E tells apart.
constexpr uint16_t kD01dValues[] = {0x7FFF, 0x7FFE};

// 0xD01D table.
constexpr EnumRow kD01dRows[] = {
    {kW8Group,          kD01dValues},
    {kW9Group,          kD01dValues},
};

// 0xD01E value list "Open"; "Max" is its first 43 values.
constexpr uint16_t kD01eOpen[] = {
    0x18, 0x1B, 0x1D, 0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30,
    0x33, 0x35, 0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B,
    0x4D, 0x50, 0x53, 0x55, 0x58, 0x5B, 0x5D, 0x60, 0x63, 0x65,
    0x68, 0x6B, 0x6D, 0x70, 0x73, 0x75, 0x78, 0x7B, 0x7D, 0x80,
    0x83, 0x85, 0x88, 0x8B, 0x8C,
};
constexpr std::size_t kD01eMaxCount = 43;
constexpr const char* kOpen = "Open";
constexpr const char* kMax = "Max";

// 0xD01E: reached only through the mode mapping below.
constexpr EnumRow kD01eRows[] = {
    {kOpen,             kD01eOpen},
    {kMax,              std::span(kD01eOpen).first<kD01eMaxCount>()},
};

// 0xD01E: the names it answers.
constexpr NameRow kD01eNames[] = {
    {kW8Group},
    {kW9Group},
};

struct ModeKey {
    int32_t mode;
    std::string_view key;
};

// 0xD01E: mode value -> row key.
constexpr ModeKey kD01eModes[] = {
    {0x7FFF,    kOpen},
    {0x7FFE,    kMax},
};

// 0xD01F value list.
constexpr uint16_t kD01fValues[] = {
    0x08, 0x0B, 0x0C, 0x0D, 0x10, 0x13, 0x14, 0x15, 0x18,
    0x1B, 0x1C, 0x1D, 0x20, 0x23, 0x24, 0x25, 0x28,
};

// 0xD01F table.
constexpr EnumRow kD01fRows[] = {
    {"Fennic H1",       kD01fValues},
    {"Fennic W6",       kD01fValues},
    {"Nuvo Orla 60",    kD01fValues},
    {"Vela Nuvo 60",    kD01fValues},
    {"Fennic X5 ST",    kD01fValues},
    {"Fennic K4",       kD01fValues},
    {"Fennic K3",       kD01fValues},
    {"Fennic W7",       kD01fValues},
    {"Nuvo Orla 70",    kD01fValues},
    {"Vela Nuvo 70",    kD01fValues},
    {"Fennic H2",       kD01fValues},
    {"Fennic W4",       kD01fValues},
    {"Fennic W3",       kD01fValues},
    {"Fennic K6",       kD01fValues},
    {"Fennic K5",       kD01fValues},
    {"Fennic K7",       kD01fValues},
    {"Fennic K8",       kD01fValues},
    {kW8Group,          kD01fValues},
    {kW9Group,          kD01fValues},
};

// 0xD01F is read-only, and ends its dataset with two zero bytes counted in the size.
constexpr EnumerationForm kD01fForm{kUint8, kGetOnly, 2};

// The answers, prepared.
constexpr const auto& kD01c = prepared<kD01cRows, enumerationForm<kSettable16>, 0xD01C>;
constexpr const auto& kD01d = prepared<kD01dRows, enumerationForm<kSettable16>, 0xD01D>;
constexpr const auto& kD01e = prepared<kD01eRows, enumerationForm<kSettable16>, 0xD01E>;
constexpr const auto& kD01f = prepared<kD01fRows, enumerationForm<kD01fForm>,   0xD01F>;

int32_t describeD01c(const Query& query, Reply& reply) noexcept {
    const KeyMapping* mapping = findRow<kD01cKeys>(query.model);
    if (mapping == nullptr) return StatusNotAvailable;
    const std::string_view key = query.mode == kModeM ? mapping->inModeM : mapping->otherwise;
    return answerPrepared<kD01c>(key, reply);
}

// A mode without a row of its own (a null mode pointer reads as mode 0) is
// refused, but its size query reports the longer "Open" answer, as hosts that
// size their buffer first expect.
int32_t describeD01e(const Query& query, Reply& reply) noexcept {
    if (findRow<kD01eNames>(query.model) == nullptr) return StatusNotAvailable;
    std::string_view key;
    for (const ModeKey& m : kD01eModes)
        if (m.mode == query.mode) {
            key = m.key;
            break;
        }
    if (key.empty()) {
        if (!query.sizeQuery) return StatusNotAvailable;
        key = kOpen;
    }
    return answerPrepared<kD01e>(key, reply);
}

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD01C, withQuery<describeD01c>, nullptr, (tablesOf<kD01c, flatKeys<kD01cKeys>>));
CAMDB_PROPS_SERVE(0xD01D, describePrepared<kD01d>, nullptr, tablesOf<kD01d>);
CAMDB_PROPS_SERVE(0xD01E, withQuery<describeD01e>, nullptr, (tablesOf<kD01e, flatKeys<kD01eNames>>));
CAMDB_PROPS_SERVE(0xD01F, describePrepared<kD01f>, nullptr, tablesOf<kD01f>);

}  // namespace camdb::props
