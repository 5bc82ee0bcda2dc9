// The model sheet: what every row key answers in the properties every catalogue
// model has, one line per key and one column per property. Each of these
// properties prepares its answers from its column (props/fixed_values.cpp,
// scalars.cpp, image_types.cpp, thumbnail_estimates.cpp). A key's line stands where
// its first match is looked for: the order is the scan's. kNoRow marks a property
// that does not answer the key (camdb/property_tables.hpp gives the reasons).
//
// 0xD049 and 0xD02D are this sheet's own copies of the catalogue's model ID and
// thumbnail area; props/model_sheet.cpp holds them to the catalogue when it builds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "props/property.h"

namespace camdb::props {

// Not constexpr: reached in constant evaluation, it stops the build, naming itself.
inline void aSheetValueDoesNotFitItsColumn() noexcept {}

// The "no row" marker of a cell.
struct NoRow {};
inline constexpr NoRow kNoRow{};

// One cell of the sheet: a value of its column's type, or no row. Written only in
// the sheet (consteval): an integer that does not fit its column stops the build.
template <class T>
class Cell {
public:
    consteval Cell(NoRow) noexcept {}
    template <class U>
    consteval Cell(const U& value) noexcept : value_(T(value)) {
        if constexpr (std::is_integral_v<U>)
            if (!std::in_range<T>(value)) aSheetValueDoesNotFitItsColumn();
    }
    constexpr bool present() const noexcept { return value_.has_value(); }
    constexpr const T& operator*() const noexcept { return *value_; }

private:
    std::optional<T> value_;
};

// An image type: height and width in pixels, and its image-type code.
struct ImageType {
    uint32_t height;
    uint32_t width;
    uint32_t code;
};

// Image-type lists A to T, entries as (height, width, code) in enumeration order.
// clang-format off
inline constexpr ImageType kListA[] = {{768, 1024, 6}, {768, 1024, 11}, {384, 512, 10}, {384, 512, 15}, {768, 1024, 16}};
inline constexpr ImageType kListB[] = {{1024, 1536, 6}, {1024, 1536, 11}, {512, 768, 10}, {512, 768, 15}, {1024, 1536, 16}};
inline constexpr ImageType kListC[] = {{960, 1280, 6}, {960, 1280, 11}, {480, 640, 10}, {480, 640, 15}, {960, 1280, 16}};
inline constexpr ImageType kListD[] = {{1200, 1600, 6}, {1200, 1600, 11}, {600, 800, 10}, {600, 800, 15}, {1200, 1600, 16}};
inline constexpr ImageType kListE[] = {{1536, 2048, 6}, {1536, 2048, 11}, {480, 640, 10}, {480, 640, 15}, {1536, 2048, 16}};
inline constexpr ImageType kListF[] = {{1200, 1600, 1}, {1200, 1600, 6}, {480, 640, 5}};
inline constexpr ImageType kListG[] = {{1440, 2160, 6}, {1440, 2160, 11}, {960, 1440, 10}, {960, 1440, 15}, {1440, 2160, 16}};
inline constexpr ImageType kListH[] = {{1536, 2048, 1}, {768, 1024, 4}, {480, 640, 5}, {1536, 2048, 6}, {768, 1024, 9}, {480, 640, 10}, {1536, 2048, 11}, {768, 1024, 14}, {480, 640, 15}, {1536, 2048, 16}};
inline constexpr ImageType kListI[] = {{1392, 1892, 1}, {768, 1024, 4}, {480, 640, 5}, {1392, 1892, 6}, {768, 1024, 9}, {480, 640, 10}, {1392, 1892, 11}, {768, 1024, 14}, {480, 640, 15}, {1392, 1892, 16}};
inline constexpr ImageType kListJ[] = {{1200, 1600, 1}, {768, 1024, 4}, {480, 640, 5}, {1200, 1600, 6}, {768, 1024, 9}, {480, 640, 10}, {1200, 1600, 11}, {768, 1024, 14}, {480, 640, 15}};
inline constexpr ImageType kListK[] = {{960, 1280, 1}, {768, 1024, 4}, {480, 640, 5}, {960, 1280, 6}, {768, 1024, 9}, {480, 640, 10}, {960, 1280, 11}, {768, 1024, 14}, {480, 640, 15}};
inline constexpr ImageType kListL[] = {{1704, 2272, 1}, {1200, 1600, 2}, {768, 1024, 3}, {480, 640, 5}, {1704, 2272, 6}, {1200, 1600, 7}, {768, 1024, 8}, {480, 640, 10}, {1704, 2272, 11}, {1200, 1600, 12}, {768, 1024, 13}, {480, 640, 15}, {1704, 2272, 16}};
inline constexpr ImageType kListM[] = {{1536, 2048, 1}, {1200, 1600, 2}, {768, 1024, 3}, {480, 640, 5}, {1536, 2048, 6}, {1200, 1600, 7}, {768, 1024, 8}, {480, 640, 10}, {1536, 2048, 11}, {1200, 1600, 12}, {768, 1024, 13}, {480, 640, 15}, {1536, 2048, 16}};
inline constexpr ImageType kListN[] = {{1648, 2464, 6}, {824, 1232, 10}, {1648, 2464, 11}, {824, 1232, 15}, {1648, 2464, 16}};
inline constexpr ImageType kListO[] = {{2048, 3072, 6}, {1360, 2048, 9}, {1024, 1536, 10}, {2048, 3072, 11}, {1360, 2048, 14}, {1024, 1536, 15}, {2048, 3072, 16}};
inline constexpr ImageType kListP[] = {{480, 640, 0x106}};
inline constexpr ImageType kListQ[] = {{576, 768, 0x106}};
inline constexpr ImageType kListR[] = {{768, 1024, 1}, {480, 640, 5}, {768, 1024, 6}, {480, 640, 10}, {768, 1024, 11}, {480, 640, 15}};
inline constexpr ImageType kListS[] = {{1128, 1488, 0x106}, {480, 640, 0x10A}};
inline constexpr ImageType kListT[] = {{960, 1280, 1}, {480, 640, 5}, {960, 1280, 6}, {480, 640, 10}, {960, 1280, 11}, {480, 640, 15}};
// clang-format on

inline constexpr uint32_t kAreaValues = 4;       // Bottom, Left, Right, Top
inline constexpr uint32_t kEstimateValues = 16;  // value i for image-type code i + 1

using Area = uint32_t[kAreaValues];
using Estimates = uint32_t[kEstimateValues];

// The thumbnail areas, as Bottom, Left, Right, Top: the camera's own order.
inline constexpr Area kUsualArea = {0x77, 0, 0x9F, 0};
inline constexpr Area kAstraArea = {0x70, 0, 0x9F, 7};

// Size-estimate value sets 1 to 15, values 0 to 15 in image-type-code order.
// clang-format off
inline constexpr Estimates kEstimateSet1 = {0, 0, 0, 0, 0, 1048576, 0, 0, 0, 409600, 462080, 0, 0, 0, 204800, 3145728};
inline constexpr Estimates kEstimateSet2 = {1603584, 0, 0, 0, 0, 616448, 0, 0, 0, 166912, 0, 0, 0, 0, 0, 0};
inline constexpr Estimates kEstimateSet3 = {0, 0, 0, 0, 0, 1363148, 0, 0, 0, 734003, 734003, 0, 0, 0, 419430, 3565158};
inline constexpr Estimates kEstimateSet4 = {2206720, 0, 0, 919552, 436224, 984064, 0, 0, 355328, 173056, 501760, 0, 0, 197632, 90112, 3297280};
inline constexpr Estimates kEstimateSet5 = {1538048, 0, 0, 605184, 279552, 857088, 0, 0, 336896, 159744, 427008, 0, 0, 178176, 90112, 2198528};
inline constexpr Estimates kEstimateSet6 = {979968, 0, 0, 460800, 212992, 625664, 0, 0, 301056, 144384, 309248, 0, 0, 158720, 80896, 0};
inline constexpr Estimates kEstimateSet7 = {709632, 0, 0, 460800, 212992, 460800, 0, 0, 301056, 144384, 233472, 0, 0, 158720, 80896, 0};
inline constexpr Estimates kEstimateSet8 = {2050048, 1026048, 583680, 0, 254976, 1142784, 571392, 327680, 0, 153600, 569344, 284672, 174080, 0, 86016, 2930688};
inline constexpr Estimates kEstimateSet9 = {1640448, 1026048, 583680, 0, 254976, 914432, 571392, 327680, 0, 153600, 455680, 284672, 174080, 0, 86016, 2528256};
inline constexpr Estimates kEstimateSet10 = {0, 0, 0, 0, 0, 2516582, 0, 0, 0, 1153433, 1363148, 0, 0, 0, 0, 5033164};
inline constexpr Estimates kEstimateSet11 = {0, 0, 0, 0, 0, 2726297, 0, 0, 1363148, 629145, 1468006, 0, 0, 734003, 314572, 8388608};
inline constexpr Estimates kEstimateSet12 = {0, 0, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr Estimates kEstimateSet13 = {194560, 0, 0, 0, 71680, 174080, 0, 0, 0, 61440, 153600, 0, 0, 0, 51200, 0};
inline constexpr Estimates kEstimateSet14 = {0, 0, 0, 0, 0, 204800, 0, 0, 0, 51200, 0, 0, 0, 0, 0, 0};
inline constexpr Estimates kEstimateSet15 = {709632, 0, 0, 0, 71680, 460800, 0, 0, 0, 61440, 233472, 0, 0, 0, 51200, 0};
// clang-format on

// One line of the sheet; the columns in code order.
struct SheetRow {
    Key key;
    Cell<uint32_t> p0001;                                  // fixed value
    Cell<uint32_t> p5A01;                                  // fixed value
    Cell<uint32_t> p5A02;                                  // fixed value
    Cell<std::span<const ImageType>> pD02C;                // image types
    Cell<std::span<const uint32_t, kAreaValues>> pD02D;    // thumbnail area: Bottom, Left, Right, Top
    Cell<uint16_t> pD046;                                  // fixed value
    Cell<uint16_t> pD047;                                  // fixed value
    Cell<std::span<const uint32_t, kEstimateValues>> pD048;  // size estimates
    Cell<uint32_t> pD049;                                  // model ID of the key's catalogue entry
};

// The sheet. Single names of a combined catalogue entry carry the combined entry's
// model ID and area.
// clang-format off
inline constexpr SheetRow kModelSheet[] = {
//    key                      0x0001   0x5A01      0x5A02  0xD02C  0xD02D      0xD046  0xD047  0xD048          0xD049
    {"Fennic K1",              0,       0,          0,      kListA, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333031},
    {"Fennic K1 Plus",         0,       0,          0,      kListA, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333033},
    {"Fennic X3",              0,       0,          0,      kListB, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333032},
    {"Fennic K2",              0,       0,          0,      kListC, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333035},
    {"Fennic W1",              0,       0,          0,      kListD, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333036},
    {"Fennic W2",              0,       0,          0,      kListE, kUsualArea, 0x0100, 1,      kEstimateSet1,  0x70333037},
    {"Vela Nuvo",              0,       0x80000000, 0,      kListF, kUsualArea, 0x0100, 0,      kEstimateSet2,  0x7033303A},
    {"Fennic W5",              0,       0x80000000, 0,      kListF, kUsualArea, 0x0100, 0,      kEstimateSet2,  0x7033303B},
    {"Nuvo Orla",              0,       0x80000000, 0,      kListF, kUsualArea, 0x0100, 0,      kEstimateSet2,  0x7033303C},
    {"Astra Y3",               0x11011, 0,          0,      kListG, kAstraArea, 0x0100, 0,      kEstimateSet3,  0x70333038},
    {"Fennic H1",              0x11,    3,          0,      kListH, kUsualArea, 0x0100, 1,      kEstimateSet4,  0x7033303D},
    {"Fennic X5 ST",           0x11,    3,          0,      kListI, kUsualArea, 0x0100, 1,      kEstimateSet5,  0x7033303E},
    {"Vela Nuvo 60",           0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x7033303F},
    {"Fennic W6",              0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x70333040},
    {"Nuvo Orla 60",           0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x70333041},
    {"Fennic K4",              0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x70333042},
    {"Fennic K3",              0,       3,          0,      kListK, kUsualArea, 0x0101, 0,      kEstimateSet7,  0x70333043},
    {"Fennic W7",              0,       3,          0,      kListJ, kUsualArea, kNoRow, 0,      kEstimateSet6,  0x70333045},
    {"Vela Nuvo 70",           0,       3,          0,      kListJ, kUsualArea, kNoRow, 0,      kEstimateSet6,  0x70333044},
    {"Nuvo Orla 70",           0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x70333046},
    {"Fennic H2",              0x11111, 7,          0,      kListL, kUsualArea, 0x0101, 1,      kEstimateSet8,  0x70333047},
    {"Fennic W4",              0x11111, 7,          0,      kListL, kUsualArea, 0x0101, 1,      kEstimateSet8,  0x70333048},
    {"Fennic W3",              0x11111, 7,          0,      kListM, kUsualArea, 0x0101, 1,      kEstimateSet9,  0x70333049},
    {"Astra-9X",               0x10020, 0,          1,      kListN, kAstraArea, 0,      0,      kEstimateSet10, 0x7033304A},
    {"Fennic K6",              0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x7033304B},
    {"Fennic K5",              0,       3,          0,      kListK, kUsualArea, 0x0101, 0,      kEstimateSet7,  0x7033304C},
    {"Astra Y6",               0x11041, 0,          0,      kListO, kAstraArea, 0x0100, 0,      kEstimateSet11, 0x7033304F},
    {"Tarn40",                 0,       0,          0,      kListP, kUsualArea, 0,      0,      kEstimateSet12, 0x70333051},
    {"Wexa60",                 0,       0,          0,      kListP, kUsualArea, 0,      0,      kEstimateSet12, 0x70333051},
    {"Tarn40, Wexa60",         0,       0,          0,      kListP, kUsualArea, 0,      0,      kEstimateSet12, 0x70333051},
    {"Wexa55",                 0,       0,          0,      kListP, kUsualArea, 0,      0,      kEstimateSet12, 0x70333052},
    {"Kiva75i",                0,       0,          0,      kListQ, kUsualArea, 0,      0,      kEstimateSet12, 0x70333055},
    {"Kiva73i",                kNoRow,  0,          0,      kListQ, kUsualArea, 0,      0,      kEstimateSet12, 0x70333056},
    {"Vela Kor5",              0,       0,          0,      kListR, kUsualArea, 0,      0,      kEstimateSet13, 0x70333050},
    {"Selen60",                0,       0,          0,      kListR, kUsualArea, 0,      0,      kEstimateSet13, 0x70333050},
    {"Vela Kor5, Selen60",     0,       0,          0,      kListR, kUsualArea, 0,      0,      kEstimateSet13, 0x70333050},
    {"Kiva7i MC",              0,       0,          0,      kListR, kUsualArea, 0,      0,      kEstimateSet13, 0x70333057},
    {"Fennic K7",              0,       3,          0,      kListK, kUsualArea, 0x0101, 0,      kEstimateSet7,  0x7033304D},
    {kW8Group,                 0,       0xF,        0,      kListJ, kUsualArea, 0x0101, 2,      kEstimateSet6,  0x70333053},
    {kW9Group,                 0,       0xF,        0,      kListJ, kUsualArea, 0x0101, 2,      kEstimateSet6,  0x70333054},
    {"Juno4",                  0,       0,          0,      kListS, kUsualArea, 0,      0,      kEstimateSet14, 0x70333058},
    {"Dace4",                  0,       0,          0,      kListS, kUsualArea, 0,      0,      kEstimateSet14, 0x70333058},
    {"Juno4, Dace4",           0,       0,          0,      kListS, kUsualArea, 0,      0,      kEstimateSet14, 0x70333058},
    {"Joro4",                  0,       0,          0,      kListS, kUsualArea, 0,      0,      kEstimateSet14, 0x70333059},
    {"Fennic K8",              0,       3,          0,      kListJ, kUsualArea, 0x0101, 0,      kEstimateSet6,  0x01170000},
    {"Vela Kor Q",             0,       0,          0,      kListT, kUsualArea, 0,      0,      kEstimateSet15, 0x7033305A},
    {"Pavo300 MC",             0,       0,          0,      kListT, kUsualArea, 0,      0,      kEstimateSet15, 0x7033305A},
    {"Vela Kor Q, Pavo300 MC", 0,       0,          0,      kListT, kUsualArea, 0,      0,      kEstimateSet15, 0x7033305A},
    {"Kivax4i",                0,       0,          0,      kListT, kUsualArea, 0,      0,      kEstimateSet15, 0x7033305B},
};
// clang-format on

// A column of the sheet as a table of its own: the keys that have a cell in it, in
// sheet order, each with its value (a span of any extent as a plain span).
template <class T>
struct ColumnValue {
    using type = T;
};
template <class E, std::size_t N>
struct ColumnValue<std::span<E, N>> {
    using type = std::span<E>;
};

template <class T>
struct ColumnRow {
    Key key;
    typename ColumnValue<T>::type value;
};

template <auto Column>
inline constexpr std::size_t cellsIn() noexcept {
    std::size_t n = 0;
    for (const SheetRow& row : kModelSheet) n += (row.*Column).present() ? 1 : 0;
    return n;
}

template <auto Column>
inline constexpr auto sheetColumn = [] {
    using T = std::remove_cvref_t<decltype(*(kModelSheet[0].*Column))>;
    std::array<ColumnRow<T>, cellsIn<Column>()> rows{};
    std::size_t k = 0;
    for (const SheetRow& row : kModelSheet)
        if ((row.*Column).present()) rows[k++] = {row.key, *(row.*Column)};
    return rows;
}();

}  // namespace camdb::props
