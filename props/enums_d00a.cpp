// Enumerated capture properties 0xD00A .. 0xD013 (description only). Each table
// maps a model name to its list of allowed values; 0xD00D answers a constant
// dataset for the models it lists, and 0xD00A gives some models a separate list in
// mode 4.
#include "props/property.h"

namespace camdb::props {
namespace {

// The mode value that selects the "ShootingModeM" list of 0xD00A, and its key.
constexpr int32_t kModeM = 4;
constexpr const char* kShootingModeM = "ShootingModeM";

// 0xD00A value lists.
constexpr uint16_t kD00aFive[] = {0, 1, 2, 5, 6};
constexpr uint16_t kD00aFour[] = {0, 1, 2, 5};
constexpr uint16_t kD00aModeM[] = {0, 2, 6};

// 0xD00A table.
constexpr EnumRow kD00aRows[] = {
    {"Fennic H1",       kD00aFive},
    {"Fennic X5 ST",    kD00aFive},
    {"Fennic H2",       kD00aFive},
    {"Fennic W4",       kD00aFive},
    {"Fennic W3",       kD00aFive},
    {"Fennic K6",       kD00aFive},
    {"Fennic K5",       kD00aFive},
    {"Fennic K7",       kD00aFive},
    {"Fennic K8",       kD00aFive},
    {kW8Group,          kD00aFive},
    {kW9Group,          kD00aFive},
    {"Fennic W6",       kD00aFour},
    {"Nuvo Orla 60",    kD00aFour},
    {"Vela Nuvo 60",    kD00aFour},
    {"Fennic K4",       kD00aFour},
    {"Fennic K3",       kD00aFour},
    {"Fennic W7",       kD00aFour},
    {"Nuvo Orla 70",    kD00aFour},
    {"Vela Nuvo 70",    kD00aFour},
    {kShootingModeM,    kD00aModeM},
};

// 0xD00A: names whose mode-4 lookup key is "ShootingModeM".
constexpr NameRow kD00aModeMNames[] = {
    {"Fennic K6"},
    {"Fennic K5"},
    {kW8Group},
    {kW9Group},
};

// 0xD00C value lists (8-bit elements).
constexpr uint8_t kD00cThree[] = {0, 1, 4};
constexpr uint8_t kD00cZero[] = {0};

// 0xD00C table.
constexpr EnumRow8 kD00cRows[] = {
    {"Fennic K6",       kD00cThree},
    {"Fennic K5",       kD00cThree},
    {kW8Group,          kD00cThree},
    {kW9Group,          kD00cThree},
    {"Fennic K7",       kD00cZero},
    {"Fennic K8",       kD00cZero},
};

// 0xD00D: only the presence of a row counts.
constexpr NameRow kD00dRows[] = {
    {"Fennic K6"},
    {"Fennic K5"},
    {"Fennic K7"},
    {"Fennic K8"},
    {kW8Group},
    {kW9Group},
};

// 0xD010 and 0xD011 value list.
constexpr uint16_t kOneThree[] = {1, 3};

// 0xD010 table.
constexpr EnumRow kD010Rows[] = {
    {"Fennic K6",       kOneThree},
    {"Fennic K5",       kOneThree},
    {kW8Group,          kOneThree},
    {kW9Group,          kOneThree},
};

// 0xD011 table.
constexpr EnumRow kD011Rows[] = {
    {"Fennic H1",       kOneThree},
    {"Fennic W6",       kOneThree},
    {"Nuvo Orla 60",    kOneThree},
    {"Vela Nuvo 60",    kOneThree},
    {"Fennic K4",       kOneThree},
    {"Fennic K3",       kOneThree},
    {"Fennic W7",       kOneThree},
    {"Nuvo Orla 70",    kOneThree},
    {"Vela Nuvo 70",    kOneThree},
    {"Fennic H2",       kOneThree},
    {"Fennic W4",       kOneThree},
    {"Fennic W3",       kOneThree},
    {"Fennic K6",       kOneThree},
    {"Fennic K5",       kOneThree},
    {"Fennic K7",       kOneThree},
    {"Fennic K8",       kOneThree},
    {kW8Group,          kOneThree},
    {kW9Group,          kOneThree},
};

// 0xD012 value list.
constexpr uint16_t kD012Values[] = {0x3001, 0x3003};

// 0xD012 table.
constexpr EnumRow kD012Rows[] = {
    {"Fennic K6",       kD012Values},
    {"Fennic K5",       kD012Values},
    {"Fennic K7",       kD012Values},
    {"Fennic K8",       kD012Values},
    {kW8Group,          kD012Values},
    {kW9Group,          kD012Values},
};

// 0xD013 value lists.
constexpr uint16_t kD013Six[] = {0, 1, 2, 3, 4, 5};
constexpr uint16_t kD013Five[] = {0, 1, 2, 3, 4};
constexpr uint16_t kD013SixE[] = {0, 1, 2, 3, 4, 5, 0x0E};
constexpr uint16_t kD013FiveE[] = {0, 1, 2, 3, 4, 0x0E};

// 0xD013 table.
constexpr EnumRow kD013Rows[] = {
    {"Fennic H1",       kD013Six},
    {"Fennic X5 ST",    kD013Six},
    {"Fennic W6",       kD013Five},
    {"Nuvo Orla 60",    kD013Five},
    {"Vela Nuvo 60",    kD013Five},
    {"Fennic K4",       kD013Five},
    {"Fennic K3",       kD013Five},
    {"Fennic W7",       kD013Five},
    {"Nuvo Orla 70",    kD013Five},
    {"Vela Nuvo 70",    kD013Five},
    {"Fennic H2",       kD013SixE},
    {"Fennic W4",       kD013SixE},
    {"Fennic W3",       kD013SixE},
    {"Fennic K6",       kD013FiveE},
    {"Fennic K5",       kD013FiveE},
    {"Fennic K7",       kD013FiveE},
    {"Fennic K8",       kD013FiveE},
    {kW8Group,          kD013FiveE},
    {kW9Group,          kD013FiveE},
};

int32_t describeD00a(const Query& query, Reply& reply) noexcept {
    std::string_view key = query.model;
    if (query.mode == kModeM && findRow<kD00aModeMNames>(key) != nullptr)
        key = kShootingModeM;
    return describeEnumerationFor<kD00aRows, 0xD00A, kSettable8>(key, reply);
}

// A read-only UINT8 without a form: default 0xFF, current 0x00.
constexpr auto kD00dForm = [](const NameRow&, std::string_view, auto& out) {
    return out.answer(8, [&](DatasetWriter& w) {
        writeHead(w, 0xD00D, kUint8, kGetOnly);
        w.u8(0xFF);  // FactoryDefaultValue
        w.u8(0x00);  // CurrentValue
        w.u8(kNoForm);
    });
};

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD00A, withQuery<describeD00a>, nullptr, (tablesOf<kD00aRows, kD00aModeMNames>));
CAMDB_PROPS_SERVE(0xD00C, describeEnumeration<kD00cRows, 0xD00C, kSettable8>,  nullptr, tablesOf<kD00cRows>);
CAMDB_PROPS_SERVE(0xD00D, describePrepared<prepared<kD00dRows, kD00dForm>>, nullptr, tablesOf<kD00dRows>);
CAMDB_PROPS_SERVE(0xD010, describeEnumeration<kD010Rows, 0xD010, kSettable8>,  nullptr, tablesOf<kD010Rows>);
CAMDB_PROPS_SERVE(0xD011, describeEnumeration<kD011Rows, 0xD011, kSettable8>,  nullptr, tablesOf<kD011Rows>);
CAMDB_PROPS_SERVE(0xD012, describeEnumeration<kD012Rows, 0xD012, kSettable16>, nullptr, tablesOf<kD012Rows>);
CAMDB_PROPS_SERVE(0xD013, describeEnumeration<kD013Rows, 0xD013, kSettable8>,  nullptr, tablesOf<kD013Rows>);

}  // namespace camdb::props
