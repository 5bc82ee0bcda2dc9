// Properties with one fixed value per model, from their columns of the model blocks
// (props/model_sheet.h): 0x0001, 0x5A01, 0x5A02 and 0xD049 (the model ID) a 32-bit
// value, 0xD046 and 0xD047 a 16-bit one. Described as a read-only UINT32 or UINT16
// with that value as default and current value; the value function answers the
// bare value. The mode value plays no part.
#include "props/model_sheet.h"
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr const auto& k0001Rows = sheetColumn<k0001Cell>;  // every key but "Kiva73i"
constexpr const auto& k5A01Rows = sheetColumn<k5A01Cell>;
constexpr const auto& k5A02Rows = sheetColumn<k5A02Cell>;
constexpr const auto& kD046Rows = sheetColumn<kD046Cell>;  // no "Fennic W7", "Vela Nuvo 70"
constexpr const auto& kD047Rows = sheetColumn<kD047Cell>;
constexpr const auto& kModelIdRows = sheetColumn<kModelIdCell>;

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0x0001, describeFixedValue<k0001Rows, 0x0001>,    bareFixedValue<k0001Rows, 0x0001>,    tablesOf<k0001Rows>);
CAMDB_PROPS_SERVE(0x5A01, describeFixedValue<k5A01Rows, 0x5A01>,    bareFixedValue<k5A01Rows, 0x5A01>,    tablesOf<k5A01Rows>);
CAMDB_PROPS_SERVE(0x5A02, describeFixedValue<k5A02Rows, 0x5A02>,    bareFixedValue<k5A02Rows, 0x5A02>,    tablesOf<k5A02Rows>);
CAMDB_PROPS_SERVE(0xD046, describeFixedValue<kD046Rows, 0xD046>,    bareFixedValue<kD046Rows, 0xD046>,    tablesOf<kD046Rows>);
CAMDB_PROPS_SERVE(0xD047, describeFixedValue<kD047Rows, 0xD047>,    bareFixedValue<kD047Rows, 0xD047>,    tablesOf<kD047Rows>);
CAMDB_PROPS_SERVE(0xD049, describeFixedValue<kModelIdRows, 0xD049>, bareFixedValue<kModelIdRows, 0xD049>, tablesOf<kModelIdRows>);

}  // namespace camdb::props
