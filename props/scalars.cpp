// Properties 0xD046 and 0xD047 (a 16-bit number per model) and 0xD049 (the model
// ID): read-only, described in the fixed-value form or handed out bare.
#include "props/property.h"

namespace camdb::props {
namespace {

// 0xD046 table: row key and value, in the shared row-key order; "Fennic W7" and
// "Vela Nuvo 70" have no row.
constexpr ShortValueRow kRowsD046[] = {
    {"Fennic K1",              0x0100},
    {"Fennic K1 Plus",         0x0100},
    {"Fennic X3",              0x0100},
    {"Fennic K2",              0x0100},
    {"Fennic W1",              0x0100},
    {"Fennic W2",              0x0100},
    {"Vela Nuvo",              0x0100},
    {"Fennic W5",              0x0100},
    {"Nuvo Orla",              0x0100},
    {"Astra Y3",               0x0100},
    {"Fennic H1",              0x0100},
    {"Fennic X5 ST",           0x0100},
    {"Vela Nuvo 60",           0x0101},
    {"Fennic W6",              0x0101},
    {"Nuvo Orla 60",           0x0101},
    {"Fennic K4",              0x0101},
    {"Fennic K3",              0x0101},
    {"Nuvo Orla 70",           0x0101},
    {"Fennic H2",              0x0101},
    {"Fennic W4",              0x0101},
    {"Fennic W3",              0x0101},
    {"Astra-9X",               0},
    {"Fennic K6",              0x0101},
    {"Fennic K5",              0x0101},
    {"Astra Y6",               0x0100},
    {"Tarn40",                 0},
    {"Wexa60",                 0},
    {"Tarn40, Wexa60",         0},
    {"Wexa55",                 0},
    {"Kiva75i",                0},
    {"Kiva73i",                0},
    {"Vela Kor5",              0},
    {"Selen60",                0},
    {"Vela Kor5, Selen60",     0},
    {"Kiva7i MC",              0},
    {"Fennic K7",              0x0101},
    {kW8Group,                 0x0101},
    {kW9Group,                 0x0101},
    {"Juno4",                  0},
    {"Dace4",                  0},
    {"Juno4, Dace4",           0},
    {"Joro4",                  0},
    {"Fennic K8",              0x0101},
    {"Vela Kor Q",             0},
    {"Pavo300 MC",             0},
    {"Vela Kor Q, Pavo300 MC", 0},
    {"Kivax4i",                0},
};
// The count is of names, not of rows: 45 single-name rows and two groups of seven names give 45 +
// 14 = 59. Splitting a group into single rows, say to give one of its names another number, leaves
// the count unchanged, while a dropped or doubled row stops the build. A row holding 0 is still an
// answer, a description or a bare 0 with StatusOk, whereas a name without a row gets
// StatusNotAvailable, so the zero rows can't be removed as empty.
static_assert(rowCount(kRowsD046) == 59);

// 0xD047 table: row key and value, in the shared row-key order.
constexpr ShortValueRow kRowsD047[] = {
    {"Fennic K1",              1},
    {"Fennic K1 Plus",         1},
    {"Fennic X3",              1},
    {"Fennic K2",              1},
    {"Fennic W1",              1},
    {"Fennic W2",              1},
    {"Vela Nuvo",              0},
    {"Fennic W5",              0},
    {"Nuvo Orla",              0},
    {"Astra Y3",               0},
    {"Fennic H1",              1},
    {"Fennic X5 ST",           1},
    {"Vela Nuvo 60",           0},
    {"Fennic W6",              0},
    {"Nuvo Orla 60",           0},
    {"Fennic K4",              0},
    {"Fennic K3",              0},
    {"Fennic W7",              0},
    {"Vela Nuvo 70",           0},
    {"Nuvo Orla 70",           0},
    {"Fennic H2",              1},
    {"Fennic W4",              1},
    {"Fennic W3",              1},
    {"Astra-9X",               0},
    {"Fennic K6",              0},
    {"Fennic K5",              0},
    {"Astra Y6",               0},
    {"Tarn40",                 0},
    {"Wexa60",                 0},
    {"Tarn40, Wexa60",         0},
    {"Wexa55",                 0},
    {"Kiva75i",                0},
    {"Kiva73i",                0},
    {"Vela Kor5",              0},
    {"Selen60",                0},
    {"Vela Kor5, Selen60",     0},
    {"Kiva7i MC",              0},
    {"Fennic K7",              0},
    {kW8Group,                 2},
    {kW9Group,                 2},
    {"Juno4",                  0},
    {"Dace4",                  0},
    {"Juno4, Dace4",           0},
    {"Joro4",                  0},
    {"Fennic K8",              0},
    {"Vela Kor Q",             0},
    {"Pavo300 MC",             0},
    {"Vela Kor Q, Pavo300 MC", 0},
    {"Kivax4i",                0},
};
// Two more than 0xD046, because "Fennic W7" and "Vela Nuvo 70" have rows here: 47 single names and
// 14 group names. The assertion checks the number of names only; a misspelt key or a wrong value
// passes it.
static_assert(rowCount(kRowsD047) == 61);

// 0xD049 table: row key and the model ID of its catalogue entry (this table's own
// copy); single names of a combined entry carry the combined entry's ID.
constexpr ValueRow kModelIdRows[] = {
    {"Fennic K1",              0x70333031},
    {"Fennic K1 Plus",         0x70333033},
    {"Fennic X3",              0x70333032},
    {"Fennic K2",              0x70333035},
    {"Fennic W1",              0x70333036},
    {"Fennic W2",              0x70333037},
    {"Vela Nuvo",              0x7033303A},
    {"Fennic W5",              0x7033303B},
    {"Nuvo Orla",              0x7033303C},
    {"Astra Y3",               0x70333038},
    {"Fennic H1",              0x7033303D},
    {"Fennic X5 ST",           0x7033303E},
    {"Vela Nuvo 60",           0x7033303F},
    {"Fennic W6",              0x70333040},
    {"Nuvo Orla 60",           0x70333041},
    {"Fennic K4",              0x70333042},
    {"Fennic K3",              0x70333043},
    {"Fennic W7",              0x70333045},
    {"Vela Nuvo 70",           0x70333044},
    {"Nuvo Orla 70",           0x70333046},
    {"Fennic H2",              0x70333047},
    {"Fennic W4",              0x70333048},
    {"Fennic W3",              0x70333049},
    {"Astra-9X",               0x7033304A},
    {"Fennic K6",              0x7033304B},
    {"Fennic K5",              0x7033304C},
    {"Astra Y6",               0x7033304F},
    {"Tarn40",                 0x70333051},
    {"Wexa60",                 0x70333051},
    {"Tarn40, Wexa60",         0x70333051},
    {"Wexa55",                 0x70333052},
    {"Kiva75i",                0x70333055},
    {"Kiva73i",                0x70333056},
    {"Vela Kor5",              0x70333050},
    {"Selen60",                0x70333050},
    {"Vela Kor5, Selen60",     0x70333050},
    {"Kiva7i MC",              0x70333057},
    {"Fennic K7",              0x7033304D},
    {kW8Group,                 0x70333053},
    {kW9Group,                 0x70333054},
    {"Juno4",                  0x70333058},
    {"Dace4",                  0x70333058},
    {"Juno4, Dace4",           0x70333058},
    {"Joro4",                  0x70333059},
    {"Fennic K8",              0x01170000},
    {"Vela Kor Q",             0x7033305A},
    {"Pavo300 MC",             0x7033305A},
    {"Vela Kor Q, Pavo300 MC", 0x7033305A},
    {"Kivax4i",                0x7033305B},
};
// A combined name such as "Tarn40, Wexa60" is one key, compared whole and never split at its
// commas, so each single name needs its own row with the same ID. The groups carry their combined
// name as their last entry, which is why they need no further row. When an ID changes, all rows of
// that combination must change together.
static_assert(rowCount(kModelIdRows) == 61);

// The view is for the check of the keys; the handlers search the prepared table instead. It counts
// a group as one row, so it reports 47 rows where the assertion above counts 59 names. The array
// must stay at namespace scope, since the Property keeps only a span over it.
constexpr TableView kTablesD046[] = {tableOf<kRowsD046>()};
// The view reaches its table through a function pointer made for that table, which lets tables of
// different row types share one span type.
constexpr TableView kTablesD047[] = {tableOf<kRowsD047>()};
// These rows are ValueRow rather than ShortValueRow, yet the view has the same type, as keyOf
// hands out only the key.
constexpr TableView kModelIdTables[] = {tableOf<kModelIdRows>()};

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD046, describeFixedValue<kRowsD046, 0xD046>,    bareFixedValue<kRowsD046, 0xD046>,    kTablesD046);
// The code is written three times and must agree: the first names the Property and selects the
// registry row, the other two go into the dataset head. With equal template arguments both
// handlers also read the same prepared table. For "RK W8" the description is 5 + 2 + 2 + 1 = 10
// bytes, and the value handler copies the 2 bytes at offset 5 of it, holding 2.
CAMDB_PROPS_SERVE(0xD047, describeFixedValue<kRowsD047, 0xD047>,    bareFixedValue<kRowsD047, 0xD047>,    kTablesD047);
// The 32-bit value member selects the UINT32 form, so a description takes 5 + 4 + 4 + 1 = 14 bytes
// and the bare value 4. Names with the same ID share one stored answer: the 61 names have 41
// different IDs, which leaves 41 * 14 = 574 bytes instead of 854.
CAMDB_PROPS_SERVE(0xD049, describeFixedValue<kModelIdRows, 0xD049>, bareFixedValue<kModelIdRows, 0xD049>, kModelIdTables);

}  // namespace camdb::props
