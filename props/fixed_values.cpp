// Properties with one fixed value per model, from their columns of the model blocks
// (props/model_sheet.h): 0x0001, 0x5A01, 0x5A02 and 0xD049 (the model ID) a 32-bit
// value, 0xD046 and 0xD047 a 16-bit one. Described as a read-only UINT32 or UINT16
// with that value as default and current value; the value function answers the
// bare value. The mode value plays no part.
#include "props/forms.h"
#include "props/model_sheet.h"
#include "props/prepared.h"
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr const auto& k0001 = prepared<sheetColumn<k0001Cell>, fixedValueForm, 0x0001>;  // every key but "Kiva73i"
constexpr const auto& k5A01 = prepared<sheetColumn<k5A01Cell>, fixedValueForm, 0x5A01>;
constexpr const auto& k5A02 = prepared<sheetColumn<k5A02Cell>, fixedValueForm, 0x5A02>;
constexpr const auto& kD046 = prepared<sheetColumn<kD046Cell>, fixedValueForm, 0xD046>;  // no "Fennic W7", "Vela Nuvo 70"
constexpr const auto& kD047 = prepared<sheetColumn<kD047Cell>, fixedValueForm, 0xD047>;
constexpr const auto& kD049 = prepared<sheetColumn<kModelIdCell>, fixedValueForm, 0xD049>;

}  // namespace

// The codes of this unit: the value is the description's 4 or 2 value bytes.
CAMDB_PROPS_SERVE(0x0001, describePrepared<k0001>, (valuePrepared<k0001, 4>), tablesOf<k0001>);
CAMDB_PROPS_SERVE(0x5A01, describePrepared<k5A01>, (valuePrepared<k5A01, 4>), tablesOf<k5A01>);
CAMDB_PROPS_SERVE(0x5A02, describePrepared<k5A02>, (valuePrepared<k5A02, 4>), tablesOf<k5A02>);
CAMDB_PROPS_SERVE(0xD046, describePrepared<kD046>, (valuePrepared<kD046, 2>), tablesOf<kD046>);
CAMDB_PROPS_SERVE(0xD047, describePrepared<kD047>, (valuePrepared<kD047, 2>), tablesOf<kD047>);
CAMDB_PROPS_SERVE(0xD049, describePrepared<kD049>, (valuePrepared<kD049, 4>), tablesOf<kD049>);

}  // namespace camdb::props
