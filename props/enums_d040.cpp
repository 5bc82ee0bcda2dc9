// Properties 0xD040 and 0xD041: settable UINT16 enumerations for a few compact
// models. Description only; 0xD040 answers only for certain mode values.
#include <cstdint>
#include <string_view>

#include "base/reply.h"
#include "props/forms.h"
#include "props/keys.h"
#include "props/prepared.h"
#include "props/property.h"

namespace camdb::props {
namespace {

// Mode values under which 0xD040 answers; mode 0 (also no mode) answers a size query only.
constexpr int32_t kModeD040First = 1;
constexpr int32_t kModeD040Second = 4;
constexpr int32_t kModeD040SizeOnly = 0;

// Value lists, each shared by every row of its table.
constexpr uint16_t kValuesD040[] = {0, 1, 2, 3, 4, 5};
constexpr uint16_t kValuesD041[] = {0, 1};

// 0xD040 table: row key and its value list.
constexpr EnumRow kRowsD040[] = {
    {"Fennic K6",              kValuesD040},
    {"Fennic K5",              kValuesD040},
    {"Fennic K7",              kValuesD040},
    {"Fennic K8",              kValuesD040},
    {kW8Group,                 kValuesD040},
    {kW9Group,                 kValuesD040},
};

// 0xD041 table: row key and its value list.
constexpr EnumRow kRowsD041[] = {
    {"Fennic K6",              kValuesD041},
    {"Fennic K5",              kValuesD041},
    {"Fennic K7",              kValuesD041},
    {kW8Group,                 kValuesD041},
    {"Fennic K8",              kValuesD041},
    {kW9Group,                 kValuesD041},
};

// The answers, prepared.
constexpr const auto& kD040 = prepared<kRowsD040, enumerationForm<kSettable16>, 0xD040>;
constexpr const auto& kD041 = prepared<kRowsD041, enumerationForm<kSettable16>, 0xD041>;

bool modeAcceptedD040(const Query& query) noexcept {
    if (query.mode == kModeD040First || query.mode == kModeD040Second) return true;
    return query.mode == kModeD040SizeOnly && query.sizeQuery;
}

int32_t describeD040(const Query& query, Reply& reply) noexcept {
    if (!modeAcceptedD040(query)) return StatusNotAvailable;
    return answerPrepared<kD040>(query.model, reply);
}

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD040, withQuery<describeD040>, nullptr, tablesOf<kD040>);
CAMDB_PROPS_SERVE(0xD041, describePrepared<kD041>, nullptr, tablesOf<kD041>);

}  // namespace camdb::props
