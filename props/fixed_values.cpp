// Properties with one fixed 32-bit value per model: 0x0001, 0x5A01, 0x5A02.
// Described as a read-only UINT32 with that value as default and current value;
// the value function answers the bare value. The mode value plays no part.
#include "props/property.h"

namespace camdb::props {
namespace {

// Holds the one number that both the description and the bare value are built from. The two
// answers agree for a model as long as a property names the same table twice in kProperties.
struct ValueRow {
    // A key can stand for several model names: kW8Group and kW9Group together cover 14, so the 48
    // entries of k0001Rows, 46 plain keys and these two, come to 60 rows. A joined key such as
    // "Tarn40, Wexa60" counts as one row of its own.
    Key key;
    // Zero is a real answer, not a mark for an unsupported model; a model is unsupported when no
    // row matches it. The top bit is in use too, as 0x80000000 in k5A01Rows shows, so the type
    // must stay unsigned.
    uint32_t value;
};

// 0x0001: 60 rows (no "Kiva73i").
constexpr ValueRow k0001Rows[] = {
    {"Fennic K1",               0},
    {"Fennic K1 Plus",          0},
    {"Fennic X3",               0},
    {"Fennic K2",               0},
    {"Fennic W1",               0},
    {"Fennic W2",               0},
    {"Vela Nuvo",               0},
    {"Fennic W5",               0},
    {"Nuvo Orla",               0},
    {"Astra Y3",                0x11011},
    {"Fennic H1",               0x11},
    {"Fennic X5 ST",            0x11},
    {"Vela Nuvo 60",            0},
    {"Fennic W6",               0},
    {"Nuvo Orla 60",            0},
    {"Fennic K4",               0},
    {"Fennic K3",               0},
    {"Fennic W7",               0},
    {"Vela Nuvo 70",            0},
    {"Nuvo Orla 70",            0},
    {"Fennic H2",               0x11111},
    {"Fennic W4",               0x11111},
    {"Fennic W3",               0x11111},
    {"Astra-9X",                0x10020},
    {"Fennic K6",               0},
    {"Fennic K5",               0},
    {"Astra Y6",                0x11041},
    {"Tarn40",                  0},
    {"Wexa60",                  0},
    {"Tarn40, Wexa60",          0},
    {"Wexa55",                  0},
    {"Kiva75i",                 0},
    {"Vela Kor5",               0},
    {"Selen60",                 0},
    {"Vela Kor5, Selen60",      0},
    {"Kiva7i MC",               0},
    {"Fennic K7",               0},
    {kW8Group,                  0},
    {kW9Group,                  0},
    {"Juno4",                   0},
    {"Dace4",                   0},
    {"Juno4, Dace4",            0},
    {"Joro4",                   0},
    {"Fennic K8",               0},
    {"Vela Kor Q",              0},
    {"Pavo300 MC",              0},
    {"Vela Kor Q, Pavo300 MC",  0},
    {"Kivax4i",                 0},
};

// 0x5A01: 61 rows.
constexpr ValueRow k5A01Rows[] = {
    {"Fennic K1",               0},
    {"Fennic K1 Plus",          0},
    {"Fennic X3",               0},
    {"Fennic K2",               0},
    {"Fennic W1",               0},
    {"Fennic W2",               0},
    {"Vela Nuvo",               0x80000000},
    {"Fennic W5",               0x80000000},
    {"Nuvo Orla",               0x80000000},
    {"Astra Y3",                0},
    {"Fennic H1",               3},
    {"Fennic X5 ST",            3},
    {"Vela Nuvo 60",            3},
    {"Fennic W6",               3},
    {"Nuvo Orla 60",            3},
    {"Fennic K4",               3},
    {"Fennic K3",               3},
    {"Fennic W7",               3},
    {"Vela Nuvo 70",            3},
    {"Nuvo Orla 70",            3},
    {"Fennic H2",               7},
    {"Fennic W4",               7},
    {"Fennic W3",               7},
    {"Astra-9X",                0},
    {"Fennic K6",               3},
    {"Fennic K5",               3},
    {"Astra Y6",                0},
    {"Tarn40",                  0},
    {"Wexa60",                  0},
    {"Tarn40, Wexa60",          0},
    {"Wexa55",                  0},
    {"Kiva75i",                 0},
    {"Kiva73i",                 0},
    {"Vela Kor5",               0},
    {"Selen60",                 0},
    {"Vela Kor5, Selen60",      0},
    {"Kiva7i MC",               0},
    {"Fennic K7",               3},
    {kW8Group,                  0xF},
    {kW9Group,                  0xF},
    {"Juno4",                   0},
    {"Dace4",                   0},
    {"Juno4, Dace4",            0},
    {"Joro4",                   0},
    {"Fennic K8",               3},
    {"Vela Kor Q",              0},
    {"Pavo300 MC",              0},
    {"Vela Kor Q, Pavo300 MC",  0},
    {"Kivax4i",                 0},
};

// 0x5A02: 61 rows.
constexpr ValueRow k5A02Rows[] = {
    {"Fennic K1",               0},
    {"Fennic K1 Plus",          0},
    {"Fennic X3",               0},
    {"Fennic K2",               0},
    {"Fennic W1",               0},
    {"Fennic W2",               0},
    {"Vela Nuvo",               0},
    {"Fennic W5",               0},
    {"Nuvo Orla",               0},
    {"Astra Y3",                0},
    {"Fennic H1",               0},
    {"Fennic X5 ST",            0},
    {"Vela Nuvo 60",            0},
    {"Fennic W6",               0},
    {"Nuvo Orla 60",            0},
    {"Fennic K4",               0},
    {"Fennic K3",               0},
    {"Fennic W7",               0},
    {"Vela Nuvo 70",            0},
    {"Nuvo Orla 70",            0},
    {"Fennic H2",               0},
    {"Fennic W4",               0},
    {"Fennic W3",               0},
    {"Astra-9X",                1},
    {"Fennic K6",               0},
    {"Fennic K5",               0},
    {"Astra Y6",                0},
    {"Tarn40",                  0},
    {"Wexa60",                  0},
    {"Tarn40, Wexa60",          0},
    {"Wexa55",                  0},
    {"Kiva75i",                 0},
    {"Kiva73i",                 0},
    {"Vela Kor5",               0},
    {"Selen60",                 0},
    {"Vela Kor5, Selen60",      0},
    {"Kiva7i MC",               0},
    {"Fennic K7",               0},
    {kW8Group,                  0},
    {kW9Group,                  0},
    {"Juno4",                   0},
    {"Dace4",                   0},
    {"Juno4, Dace4",            0},
    {"Joro4",                   0},
    {"Fennic K8",               0},
    {"Vela Kor Q",              0},
    {"Pavo300 MC",              0},
    {"Vela Kor Q, Pavo300 MC",  0},
    {"Kivax4i",                 0},
};

// The table is a template argument so that each instance is a plain function of a Query and a
// Reply, which can be named in a Property entry. It is bound by reference and so must have static
// storage, as the constexpr arrays above do.
template <const auto& Rows>
int32_t describe(const Query& query, Reply& reply) noexcept {
    const ValueRow* row = findRow(std::span<const ValueRow>(Rows), query.model);
    // A refusal leaves reply untouched. "Kiva73i" takes this path for 0x0001, whose table lacks
    // that key, yet gets a description holding 0 for 0x5A01 and 0x5A02.
    if (row == nullptr) return StatusNotAvailable;
    // The code comes from the query, not from the table, so the entry in kProperties is what ties
    // a table to its code. For "Fennic H2" and 0x0001 the answer is 14 bytes in which 0x11111
    // stands twice.
    return fixedValue32(reply, query.code, row->value);
}

// Looks in the same kind of table as describe and refuses on the same condition, so a model with a
// description also has a value.
template <const auto& Rows>
int32_t value(const Query& query, Reply& reply) noexcept {
    const ValueRow* row = findRow(std::span<const ValueRow>(Rows), query.model);
    if (row == nullptr) return StatusNotAvailable;
    // Only the number goes out, with no code or type in front: "Fennic H2" and 0x5A01 give the
    // four bytes of 7.
    return bareValue32(reply, row->value);
}

// The codes of this unit.
constexpr Property kProperties[] = {
    {0x0001, describe<k0001Rows>, value<k0001Rows>},
    {0x5A01, describe<k5A01Rows>, value<k5A01Rows>},
    {0x5A02, describe<k5A02Rows>, value<k5A02Rows>},
};

}  // namespace

// The span is only a view, but kProperties has static storage, so it stays valid for the whole
// run. constinit rejects an initializer that would have to run at start-up, so static objects in
// other units can read the span while they are being constructed.
constinit const std::span<const Property> fixedValueProperties = kProperties;

}  // namespace camdb::props
