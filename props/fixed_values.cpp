// Properties with one fixed 32-bit value per model: 0x0001, 0x5A01, 0x5A02, from
// their columns of the model sheet. Described as a read-only UINT32 with that
// value as default and current value; the value function answers the bare value.
// The mode value plays no part.
#include "props/model_sheet.h"
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr const auto& k0001Rows = sheetColumn<&SheetRow::p0001>;  // every key but "Kiva73i"
constexpr const auto& k5A01Rows = sheetColumn<&SheetRow::p5A01>;
constexpr const auto& k5A02Rows = sheetColumn<&SheetRow::p5A02>;

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0x0001, describeFixedValue<k0001Rows, 0x0001>, bareFixedValue<k0001Rows, 0x0001>, tablesOf<k0001Rows>);
CAMDB_PROPS_SERVE(0x5A01, describeFixedValue<k5A01Rows, 0x5A01>, bareFixedValue<k5A01Rows, 0x5A01>, tablesOf<k5A01Rows>);
CAMDB_PROPS_SERVE(0x5A02, describeFixedValue<k5A02Rows, 0x5A02>, bareFixedValue<k5A02Rows, 0x5A02>, tablesOf<k5A02Rows>);

}  // namespace camdb::props
