// Properties 0xD046 and 0xD047 (a 16-bit number per model) and 0xD049 (the model
// ID), from their columns of the model sheet: read-only, described in the
// fixed-value form or handed out bare.
#include "props/model_sheet.h"
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr const auto& kRowsD046 = sheetColumn<&SheetRow::pD046>;  // no "Fennic W7", "Vela Nuvo 70"
constexpr const auto& kRowsD047 = sheetColumn<&SheetRow::pD047>;
constexpr const auto& kModelIdRows = sheetColumn<&SheetRow::pD049>;

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD046, describeFixedValue<kRowsD046, 0xD046>,    bareFixedValue<kRowsD046, 0xD046>,    tablesOf<kRowsD046>);
CAMDB_PROPS_SERVE(0xD047, describeFixedValue<kRowsD047, 0xD047>,    bareFixedValue<kRowsD047, 0xD047>,    tablesOf<kRowsD047>);
CAMDB_PROPS_SERVE(0xD049, describeFixedValue<kModelIdRows, 0xD049>, bareFixedValue<kModelIdRows, 0xD049>, tablesOf<kModelIdRows>);

}  // namespace camdb::props
