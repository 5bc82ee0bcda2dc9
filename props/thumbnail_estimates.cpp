// Properties 0xD02D (the picture area inside the thumbnail) and 0xD048 (estimated
// file size per image-type code): one fixed AUINT32 per model, described without a
// form, or handed out bare.
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr uint16_t kThumbnailAreaCode = 0xD02D;
constexpr uint16_t kSizeEstimatesCode = 0xD048;

constexpr uint32_t kAreaValues = 4;       // Bottom, Left, Right, Top
constexpr uint32_t kEstimateValues = 16;  // value i for image-type code i + 1

using Area = uint32_t[kAreaValues];
using Estimates = uint32_t[kEstimateValues];

// The thumbnail areas, as Bottom, Left, Right, Top: the camera's own order.
constexpr Area kUsualArea = {0x77, 0, 0x9F, 0};
constexpr Area kAstraArea = {0x70, 0, 0x9F, 7};

struct AreaRow {
    Key key;
    std::span<const uint32_t, kAreaValues> values;
};

// Thumbnail-area table: row key and its area, in the shared row-key order.
constexpr AreaRow kAreaRows[] = {
    {"Fennic K1",              kUsualArea},
    {"Fennic K1 Plus",         kUsualArea},
    {"Fennic X3",              kUsualArea},
    {"Fennic K2",              kUsualArea},
    {"Fennic W1",              kUsualArea},
    {"Fennic W2",              kUsualArea},
    {"Vela Nuvo",              kUsualArea},
    {"Fennic W5",              kUsualArea},
    {"Nuvo Orla",              kUsualArea},
    {"Astra Y3",               kAstraArea},
    {"Fennic H1",              kUsualArea},
    {"Fennic X5 ST",           kUsualArea},
    {"Vela Nuvo 60",           kUsualArea},
    {"Fennic W6",              kUsualArea},
    {"Nuvo Orla 60",           kUsualArea},
    {"Fennic K4",              kUsualArea},
    {"Fennic K3",              kUsualArea},
    {"Fennic W7",              kUsualArea},
    {"Vela Nuvo 70",           kUsualArea},
    {"Nuvo Orla 70",           kUsualArea},
    {"Fennic H2",              kUsualArea},
    {"Fennic W4",              kUsualArea},
    {"Fennic W3",              kUsualArea},
    {"Astra-9X",               kAstraArea},
    {"Fennic K6",              kUsualArea},
    {"Fennic K5",              kUsualArea},
    {"Astra Y6",               kAstraArea},
    {"Tarn40",                 kUsualArea},
    {"Wexa60",                 kUsualArea},
    {"Tarn40, Wexa60",         kUsualArea},
    {"Wexa55",                 kUsualArea},
    {"Kiva75i",                kUsualArea},
    {"Kiva73i",                kUsualArea},
    {"Vela Kor5",              kUsualArea},
    {"Selen60",                kUsualArea},
    {"Vela Kor5, Selen60",     kUsualArea},
    {"Kiva7i MC",              kUsualArea},
    {"Fennic K7",              kUsualArea},
    {kW8Group,                 kUsualArea},
    {kW9Group,                 kUsualArea},
    {"Juno4",                  kUsualArea},
    {"Dace4",                  kUsualArea},
    {"Juno4, Dace4",           kUsualArea},
    {"Joro4",                  kUsualArea},
    {"Fennic K8",              kUsualArea},
    {"Vela Kor Q",             kUsualArea},
    {"Pavo300 MC",             kUsualArea},
    {"Vela Kor Q, Pavo300 MC", kUsualArea},
    {"Kivax4i",                kUsualArea},
};
static_assert(rowCount(kAreaRows) == 61);

// Size-estimate value sets 1 to 15, values 0 to 15 in image-type-code order.
// clang-format off
constexpr Estimates kEstimateSet1 = {0, 0, 0, 0, 0, 1048576, 0, 0, 0, 409600, 462080, 0, 0, 0, 204800, 3145728};
constexpr Estimates kEstimateSet2 = {1603584, 0, 0, 0, 0, 616448, 0, 0, 0, 166912, 0, 0, 0, 0, 0, 0};
constexpr Estimates kEstimateSet3 = {0, 0, 0, 0, 0, 1363148, 0, 0, 0, 734003, 734003, 0, 0, 0, 419430, 3565158};
constexpr Estimates kEstimateSet4 = {2206720, 0, 0, 919552, 436224, 984064, 0, 0, 355328, 173056, 501760, 0, 0, 197632, 90112, 3297280};
constexpr Estimates kEstimateSet5 = {1538048, 0, 0, 605184, 279552, 857088, 0, 0, 336896, 159744, 427008, 0, 0, 178176, 90112, 2198528};
constexpr Estimates kEstimateSet6 = {979968, 0, 0, 460800, 212992, 625664, 0, 0, 301056, 144384, 309248, 0, 0, 158720, 80896, 0};
constexpr Estimates kEstimateSet7 = {709632, 0, 0, 460800, 212992, 460800, 0, 0, 301056, 144384, 233472, 0, 0, 158720, 80896, 0};
constexpr Estimates kEstimateSet8 = {2050048, 1026048, 583680, 0, 254976, 1142784, 571392, 327680, 0, 153600, 569344, 284672, 174080, 0, 86016, 2930688};
constexpr Estimates kEstimateSet9 = {1640448, 1026048, 583680, 0, 254976, 914432, 571392, 327680, 0, 153600, 455680, 284672, 174080, 0, 86016, 2528256};
constexpr Estimates kEstimateSet10 = {0, 0, 0, 0, 0, 2516582, 0, 0, 0, 1153433, 1363148, 0, 0, 0, 0, 5033164};
constexpr Estimates kEstimateSet11 = {0, 0, 0, 0, 0, 2726297, 0, 0, 1363148, 629145, 1468006, 0, 0, 734003, 314572, 8388608};
constexpr Estimates kEstimateSet12 = {0, 0, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Estimates kEstimateSet13 = {194560, 0, 0, 0, 71680, 174080, 0, 0, 0, 61440, 153600, 0, 0, 0, 51200, 0};
constexpr Estimates kEstimateSet14 = {0, 0, 0, 0, 0, 204800, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0};
constexpr Estimates kEstimateSet15 = {709632, 0, 0, 0, 71680, 460800, 0, 0, 0, 61440, 233472, 0, 0, 0, 51200, 0};
// clang-format on

struct EstimateRow {
    Key key;
    std::span<const uint32_t, kEstimateValues> values;
};

// Size-estimate table: row key and its value set, in the shared row-key order.
constexpr EstimateRow kEstimateRows[] = {
    {"Fennic K1",              kEstimateSet1},
    {"Fennic K1 Plus",         kEstimateSet1},
    {"Fennic X3",              kEstimateSet1},
    {"Fennic K2",              kEstimateSet1},
    {"Fennic W1",              kEstimateSet1},
    {"Fennic W2",              kEstimateSet1},
    {"Vela Nuvo",              kEstimateSet2},
    {"Fennic W5",              kEstimateSet2},
    {"Nuvo Orla",              kEstimateSet2},
    {"Astra Y3",               kEstimateSet3},
    {"Fennic H1",              kEstimateSet4},
    {"Fennic X5 ST",           kEstimateSet5},
    {"Vela Nuvo 60",           kEstimateSet6},
    {"Fennic W6",              kEstimateSet6},
    {"Nuvo Orla 60",           kEstimateSet6},
    {"Fennic K4",              kEstimateSet6},
    {"Fennic K3",              kEstimateSet7},
    {"Fennic W7",              kEstimateSet6},
    {"Vela Nuvo 70",           kEstimateSet6},
    {"Nuvo Orla 70",           kEstimateSet6},
    {"Fennic H2",              kEstimateSet8},
    {"Fennic W4",              kEstimateSet8},
    {"Fennic W3",              kEstimateSet9},
    {"Astra-9X",               kEstimateSet10},
    {"Fennic K6",              kEstimateSet6},
    {"Fennic K5",              kEstimateSet7},
    {"Astra Y6",               kEstimateSet11},
    {"Tarn40",                 kEstimateSet12},
    {"Wexa60",                 kEstimateSet12},
    {"Tarn40, Wexa60",         kEstimateSet12},
    {"Wexa55",                 kEstimateSet12},
    {"Kiva75i",                kEstimateSet12},
    {"Kiva73i",                kEstimateSet12},
    {"Vela Kor5",              kEstimateSet13},
    {"Selen60",                kEstimateSet13},
    {"Vela Kor5, Selen60",     kEstimateSet13},
    {"Kiva7i MC",              kEstimateSet13},
    {"Fennic K7",              kEstimateSet7},
    {kW8Group,                 kEstimateSet6},
    {kW9Group,                 kEstimateSet6},
    {"Juno4",                  kEstimateSet14},
    {"Dace4",                  kEstimateSet14},
    {"Juno4, Dace4",           kEstimateSet14},
    {"Joro4",                  kEstimateSet14},
    {"Fennic K8",              kEstimateSet6},
    {"Vela Kor Q",             kEstimateSet15},
    {"Pavo300 MC",             kEstimateSet15},
    {"Vela Kor Q, Pavo300 MC", kEstimateSet15},
    {"Kivax4i",                kEstimateSet15},
};
static_assert(rowCount(kEstimateRows) == 61);

// An AUINT32: the element count, then the elements.
constexpr void writeArray(DatasetWriter& w, std::span<const uint32_t> values) noexcept {
    w.u32(static_cast<uint32_t>(values.size()));
    w.u32s(values);
}

constexpr uint32_t arrayBytes(std::size_t n) noexcept { return 4 + 4 * static_cast<uint32_t>(n); }

// Read-only AUINT32 whose default and current value are both the array; no form.
template <uint16_t Code>
constexpr auto kArrayForm = [](const auto& row, std::string_view, auto& out) {
    const std::span<const uint32_t> values = row.values;
    return out.answer(kHeadBytes + 2 * arrayBytes(values.size()) + 1, [&](DatasetWriter& w) {
        writeHead(w, Code, kAuint32, kGetOnly);
        writeArray(w, values);  // FactoryDefaultValue
        writeArray(w, values);  // CurrentValue
        w.u8(kNoForm);
    });
};

constexpr auto kBareArrayForm = [](const auto& row, std::string_view, auto& out) {
    const std::span<const uint32_t> values = row.values;
    return out.answer(arrayBytes(values.size()), [&](DatasetWriter& w) { writeArray(w, values); });
};

constexpr const auto& kAreas = prepared<kAreaRows, kArrayForm<kThumbnailAreaCode>>;
constexpr const auto& kEstimates = prepared<kEstimateRows, kArrayForm<kSizeEstimatesCode>>;

constexpr TableView kAreaTables[] = {tableOf<kAreaRows>()};
constexpr TableView kEstimateTables[] = {tableOf<kEstimateRows>()};

}  // namespace

// The codes of this unit.
CAMDB_PROPS_SERVE(0xD02D, describePrepared<kAreas>, (valuePrepared<kAreaRows, kBareArrayForm, kAreas>), kAreaTables);
CAMDB_PROPS_SERVE(0xD048, describePrepared<kEstimates>, (valuePrepared<kEstimateRows, kBareArrayForm, kEstimates>),
                  kEstimateTables);

}  // namespace camdb::props
