// Enumerated capture properties 0xD00A .. 0xD013 (description only). Each table
// maps a model name to its list of allowed values; 0xD00D answers a constant
// dataset for the models it lists, and 0xD00A gives some models a separate list in
// mode 4.
#include <cstdint>
#include <string_view>

#include "base/reply.h"
#include "props/forms.h"
#include "props/keys.h"
#include "props/prepared.h"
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

// A read-only UINT8 without a form: default 0xFF, current 0x00.
constexpr auto kD00dForm = [](const NameRow&, std::string_view, uint16_t code, auto& out) {
    return out.answer(8, [&](DatasetWriter& w) {
        writeHead(w, code, kUint8, kGetOnly);
        w.u8(0xFF);  // FactoryDefaultValue
        w.u8(0x00);  // CurrentValue
        w.u8(kNoForm);
    });
};

// The answers, prepared.
constexpr const auto& kD00a = prepared<kD00aRows, enumerationForm<kSettable8>,  0xD00A>;
constexpr const auto& kD00c = prepared<kD00cRows, enumerationForm<kSettable8>,  0xD00C>;
constexpr const auto& kD00d = prepared<kD00dRows, kD00dForm,                    0xD00D>;
constexpr const auto& kD010 = prepared<kD010Rows, enumerationForm<kSettable8>,  0xD010>;
constexpr const auto& kD011 = prepared<kD011Rows, enumerationForm<kSettable8>,  0xD011>;
constexpr const auto& kD012 = prepared<kD012Rows, enumerationForm<kSettable16>, 0xD012>;
constexpr const auto& kD013 = prepared<kD013Rows, enumerationForm<kSettable8>,  0xD013>;

int32_t describeD00a(const Query& query, Reply& reply) noexcept {
    std::string_view key = query.model;
    if (query.mode == kModeM && findRow<kD00aModeMNames>(key) != nullptr)
        key = kShootingModeM;
    return answerPrepared<kD00a>(key, reply);
}

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD00A, withQuery<describeD00a>, nullptr, (tablesOf<kD00a, flatKeys<kD00aModeMNames>>));
CAMDB_PROPS_SERVE(0xD00C, describePrepared<kD00c>, nullptr, tablesOf<kD00c>);
CAMDB_PROPS_SERVE(0xD00D, describePrepared<kD00d>, nullptr, tablesOf<kD00d>);
CAMDB_PROPS_SERVE(0xD010, describePrepared<kD010>, nullptr, tablesOf<kD010>);
CAMDB_PROPS_SERVE(0xD011, describePrepared<kD011>, nullptr, tablesOf<kD011>);
CAMDB_PROPS_SERVE(0xD012, describePrepared<kD012>, nullptr, tablesOf<kD012>);
CAMDB_PROPS_SERVE(0xD013, describePrepared<kD013>, nullptr, tablesOf<kD013>);

}  // namespace camdb::props
