// The camera models: one block per catalogue model, in catalogue order. A block
// holds the model's record, which of its names the model-name list holds, and its
// cells of the properties every catalogue model answers that no record field holds.
// Everything else is derived from the blocks when the library builds:
//
// - the catalogue (catalogue()): the blocks' records, in block order;
// - the model-name list (modelNameList()): each block's listed names, in block order;
// - the row keys of the every-model property tables, in the same order: each block's
//   listed names, then the names its combined model name joins, then its model name
//   (each name once); every one of them answers the block's cells;
// - 0xD049 (the model ID), 0xD02D (the thumbnail area, in the camera's order
//   Bottom, Left, Right, Top; the usual area where the record gives none), 0x0001
//   (Item13Nibbles) and 0x5A02 (Item15Flag), taken from the record.
//
// To add a model: a block at the end of kModels (a new list above it if none fits),
// and its lines in tests/support/expected_catalogue.h (CONTRIBUTING.md).
// Header-only, so that the property tables are prepared from it at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "camdata/catalogue.h"
#include "camdata/image_size_slots.h"
#include "camdata/record.h"

namespace camdb::models {

// ---- Record lists, shared by the records that name them.

// An image-size list and item 8's answer for it, written from the list at compile
// time by the slot writer that answers a record built from a camera.
template <std::size_t N>
struct PreparedSizes {
    ImageSizeDef sizes[N];
    uint8_t slots[N * CAMDB_IMAGE_SIZE_SLOT_BYTES];

    constexpr PreparedSizes(const ImageSizeDef (&list)[N]) noexcept : sizes{}, slots{} {
        DatasetWriter out(slots, sizeof slots);
        for (std::size_t i = 0; i < N; ++i) {
            sizes[i] = list[i];
            writeImageSizeSlot(out, list[i].label, list[i].width, list[i].height);
        }
    }
    constexpr operator ImageSizeList() const noexcept { return {{sizes}, slots}; }
};

// Image-size lists S1..S18: label, width, height, largest first.
// clang-format off
inline constexpr PreparedSizes kS1({{"Large", 1024, 768}, {"Small", 512, 384}});
inline constexpr PreparedSizes kS2({{"Large", 1536, 1024}, {"Small", 768, 512}});
inline constexpr PreparedSizes kS3({{"Large", 1280, 960}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS4({{"Large", 1600, 1200}, {"Middle", 1280, 960}, {"Small", 800, 600}});
inline constexpr PreparedSizes kS5({{"Large", 2048, 1536}, {"Middle", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS6({{"Large", 1600, 1200}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS7({{"Large", 2160, 1440}, {"Small", 1440, 960}});
inline constexpr PreparedSizes kS8({{"Large", 1856, 1392}, {"Middle", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS9({{"Large", 1600, 1200}, {"Middle", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS10({{"Large", 1280, 960}, {"Middle", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS11({{"Large", 2272, 1704}, {"Medium1", 1600, 1200}, {"Medium2", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS12({{"Large", 2048, 1536}, {"Medium1", 1600, 1200}, {"Medium2", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS13({{"Large", 2464, 1648}, {"Small", 1232, 824}});
inline constexpr PreparedSizes kS14({{"Large", 3072, 2048}, {"Middle", 2048, 1360}, {"Small", 1536, 1024}});
inline constexpr PreparedSizes kS15({{"640X480", 640, 480}});
inline constexpr PreparedSizes kS16({{"768X576", 768, 576}});
inline constexpr PreparedSizes kS17({{"Large", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS18({{"1488X1128", 1488, 1128}, {"640X480", 640, 480}});

// Size-estimate arrays E1..E15: quality, format, size code, estimated bytes, in hand-out order.
inline constexpr SizeEstimateDef kE1[] = {{3, 1, 0, 1'048'576}, {2, 1, 0, 512'000}, {3, 1, 2, 409'600}, {2, 1, 2, 204'800}, {0, 2, 0, 3'145'728}};
inline constexpr SizeEstimateDef kE2[] = {{5, 1, 0, 1'603'584}, {3, 1, 0, 616'448}, {3, 1, 2, 166'912}};
inline constexpr SizeEstimateDef kE3[] = {{3, 1, 0, 1'363'148}, {2, 1, 0, 734'003}, {3, 1, 2, 734'003}, {2, 1, 2, 419'430}, {0, 2, 0, 3'565'158}};
inline constexpr SizeEstimateDef kE4[] = {{5, 1, 0, 2'206'720}, {3, 1, 0, 984'064}, {2, 1, 0, 501'760}, {5, 1, 1, 919'552}, {3, 1, 1, 355'328}, {2, 1, 1, 197'632}, {5, 1, 2, 436'224}, {3, 1, 2, 173'056}, {2, 1, 2, 90'112}, {0, 2, 0, 3'297'280}};
inline constexpr SizeEstimateDef kE5[] = {{5, 1, 0, 1'538'048}, {3, 1, 0, 857'088}, {2, 1, 0, 427'008}, {5, 1, 1, 605'184}, {3, 1, 1, 336'896}, {2, 1, 1, 178'176}, {5, 1, 2, 279'552}, {3, 1, 2, 159'744}, {2, 1, 2, 90'112}, {0, 2, 0, 2'198'528}};
inline constexpr SizeEstimateDef kE6[] = {{5, 1, 0, 979'968}, {3, 1, 0, 625'664}, {2, 1, 0, 309'248}, {5, 1, 1, 460'800}, {3, 1, 1, 301'056}, {2, 1, 1, 158'720}, {5, 1, 2, 212'992}, {3, 1, 2, 144'384}, {2, 1, 2, 80'896}};
inline constexpr SizeEstimateDef kE7[] = {{5, 1, 0, 709'632}, {3, 1, 0, 460'800}, {2, 1, 0, 233'472}, {5, 1, 1, 460'800}, {3, 1, 1, 301'056}, {2, 1, 1, 158'720}, {5, 1, 2, 212'992}, {3, 1, 2, 144'384}, {2, 1, 2, 80'896}};
inline constexpr SizeEstimateDef kE8[] = {{5, 1, 0, 2'050'048}, {3, 1, 0, 1'142'784}, {2, 1, 0, 569'344}, {5, 1, 1, 1'026'048}, {3, 1, 1, 571'392}, {2, 1, 1, 284'672}, {5, 1, 3, 583'680}, {3, 1, 3, 327'680}, {2, 1, 3, 174'080}, {5, 1, 2, 254'976}, {3, 1, 2, 153'600}, {2, 1, 2, 86'016}, {0, 2, 0, 2'930'688}};
inline constexpr SizeEstimateDef kE9[] = {{5, 1, 0, 1'640'448}, {3, 1, 0, 914'432}, {2, 1, 0, 455'680}, {5, 1, 1, 1'026'048}, {3, 1, 1, 571'392}, {2, 1, 1, 284'672}, {5, 1, 3, 583'680}, {3, 1, 3, 327'680}, {2, 1, 3, 174'080}, {5, 1, 2, 254'976}, {3, 1, 2, 153'600}, {2, 1, 2, 86'016}, {0, 2, 0, 2'528'256}};
inline constexpr SizeEstimateDef kE10[] = {{3, 1, 0, 2'516'582}, {2, 1, 0, 1'363'148}, {3, 1, 2, 1'153'433}, {0, 2, 0, 5'033'164}};
inline constexpr SizeEstimateDef kE11[] = {{3, 1, 0, 2'726'297}, {2, 1, 0, 1'468'006}, {3, 1, 1, 1'363'148}, {2, 1, 1, 734'003}, {3, 1, 2, 629'145}, {2, 1, 2, 314'572}, {0, 2, 0, 8'388'608}};
inline constexpr SizeEstimateDef kE12[] = {{3, 1, 0, 51'200}};
inline constexpr SizeEstimateDef kE13[] = {{2, 1, 2, 51'200}, {3, 1, 2, 61'440}, {5, 1, 2, 71'680}, {2, 1, 0, 153'600}, {3, 1, 0, 174'080}, {5, 1, 0, 194'560}};
inline constexpr SizeEstimateDef kE14[] = {{3, 1, 0, 204'800}, {3, 1, 2, 51'200}};
inline constexpr SizeEstimateDef kE15[] = {{5, 1, 0, 709'632}, {3, 1, 0, 460'800}, {2, 1, 0, 233'472}, {5, 1, 2, 71'680}, {3, 1, 2, 61'440}, {2, 1, 2, 51'200}};
// clang-format on

// Thumbnail areas (Left, Right, Top, Bottom): none given, and the picture area of
// the interchangeable-lens line.
inline constexpr ThumbnailAreaDef kNoArea = {0, 0, 0, 0};
inline constexpr ThumbnailAreaDef kLensArea = {0, 159, 7, 112};

// ---- Property lists, shared by the blocks that name them.

// An image type of 0xD02C: height and width in pixels, and its image-type code.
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

inline constexpr uint32_t kEstimateValues = 16;  // 0xD048: value i for image-type code i + 1
using Estimates = uint32_t[kEstimateValues];

// 0xD048's value sets 1 to 15, values 0 to 15 in image-type-code order. Their own
// figures: they are not the records' size estimates.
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

// ---- The block.

// Not constexpr: reached in constant evaluation, it stops the build, naming itself.
inline void aBlockValueDoesNotFitItsCell() noexcept {}

// The "no row" marker of a cell: the property's table leaves the model out.
struct NoRow {};
inline constexpr NoRow kNoRow{};

// A cell: a value of its property's type, or no row. Written only in the blocks
// (consteval): an integer that does not fit the cell stops the build.
template <class T>
class Cell {
public:
    consteval Cell(NoRow) noexcept {}
    template <class U>
    consteval Cell(const U& value) noexcept : value_(T(value)) {
        if constexpr (std::is_integral_v<U>)
            if (!std::in_range<T>(value)) aBlockValueDoesNotFitItsCell();
    }
    constexpr const std::optional<T>& value() const noexcept { return value_; }

private:
    std::optional<T> value_;
};

// Which of a model's names the model-name list holds.
enum class Listed : uint8_t {
    kModelName,           // its model name
    kJoinedNames,         // each name its combined model name joins with ", "
    kAliasNames,          // each of its alias names
    kModelAndAliasNames,  // its model name, then each of its alias names
    kNotListed,           // none
};
using enum Listed;

// The few places where the list and the tables depart from what the blocks give.
enum Exception : uint8_t {
    kNoException = 0,
    kNo0001Row = 1,            // 0x0001's table leaves the model out
    kNamedBeforePrevious = 2,  // the list and the tables name it before the block above it
};

// The cells of the every-model properties that no record field holds.
struct Cells {
    Cell<uint32_t> p5A01;
    Cell<std::span<const ImageType>> imageTypes;                 // 0xD02C
    Cell<uint16_t> pD046;
    Cell<uint16_t> pD047;
    Cell<std::span<const uint32_t, kEstimateValues>> estimates;  // 0xD048
};

struct Model {
    CatalogueEntry record;
    Listed listed;
    Cells cells;
    Exception exception = kNoException;
};

// The catalogue, in catalogue order (a block's index is its catalogue position,
// which hosts enumerate). The first line of a block is the record, its fields in
// the order of the items that answer them (item numbers above the columns; 16, the
// thumbnail size, is not held per model), then the product code, which no item
// answers; the second its listed names and its cells.
// clang-format off
inline constexpr Model kModels[] = {
//     1           2                          3                                       4  5  6   7,8    9  10       11          12          13       14   15 17  18,19  product
//     listed        0x5A01      0xD02C  0xD046  0xD047 0xD048
    {{0x70333031, "Fennic K1",               "",                                     1, 1, 1,  kS1,   0, 0x1F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "300"},
     kModelName,     0,          kListA, 0x0100, 1,     kEstimateSet1},
    {{0x70333033, "Fennic K1 Plus",          "",                                     1, 1, 1,  kS1,   1, 0x1F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "300E"},
     kModelName,     0,          kListA, 0x0100, 1,     kEstimateSet1},
    {{0x70333032, "Fennic X3",               "",                                     1, 1, 1,  kS2,   0, 0x0F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "302"},
     kModelName,     0,          kListB, 0x0100, 1,     kEstimateSet1},
    {{0x70333035, "Fennic K2",               "",                                     3, 1, 1,  kS3,   1, 0x0F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "305"},
     kModelName,     0,          kListC, 0x0100, 1,     kEstimateSet1},
    {{0x70333036, "Fennic W1",               "",                                     3, 1, 1,  kS4,   1, 0x1F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "306"},
     kModelName,     0,          kListD, 0x0100, 1,     kEstimateSet1},
    {{0x70333037, "Fennic W2",               "",                                     3, 1, 1,  kS5,   1, 0x1F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "307"},
     kModelName,     0,          kListE, 0x0100, 1,     kEstimateSet1},
    {{0x7033303A, "Vela Nuvo",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310J"},
     kModelName,     0x80000000, kListF, 0x0100, 0,     kEstimateSet2},
    {{0x7033303B, "Fennic W5",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310E"},
     kModelName,     0x80000000, kListF, 0x0100, 0,     kEstimateSet2},
    {{0x7033303C, "Nuvo Orla",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310U"},
     kModelName,     0x80000000, kListF, 0x0100, 0,     kEstimateSet2},
    {{0x70333038, "Astra Y3",                "",                                     2, 0, 1,  kS7,   1, 0x1F00,  kLensArea,  0x0,        0x11011, 100, 0, 0,  kE3,   "308"},
     kModelName,     0,          kListG, 0x0100, 0,     kEstimateSet3},
    {{0x7033303D, "Fennic H1",               "",                                     2, 1, 1,  kS5,   1, 0x1F00,  kNoArea,    0x3,        0x11,    100, 0, 0,  kE4,   "313"},
     kModelName,     3,          kListH, 0x0100, 1,     kEstimateSet4},
    {{0x7033303E, "Fennic X5 ST",            "",                                     2, 1, 1,  kS8,   1, 0x1F00,  kNoArea,    0x3,        0x11,    100, 0, 0,  kE5,   "314"},
     kModelName,     3,          kListI, 0x0100, 1,     kEstimateSet5},
    {{0x7033303F, "Vela Nuvo 60",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315J"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x70333040, "Fennic W6",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315E"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x70333041, "Nuvo Orla 60",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315U"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x70333042, "Fennic K4",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "316"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x70333043, "Fennic K3",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "317"},
     kModelName,     3,          kListK, 0x0101, 0,     kEstimateSet7},
    // 0xD046's table has no row for the Vela Nuvo 70 (nor for the Fennic W7 below), although
    // it answers the Nuvo Orla 70.
    {{0x70333044, "Vela Nuvo 70",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318J"},
     kModelName,     3,          kListJ, kNoRow, 0,     kEstimateSet6},
    // The model-name list (at 17 and 18) and the every-model tables name the Fennic W7 before
    // the Vela Nuvo 70, the reverse of their catalogue positions. 0xD046's table has no row
    // for it.
    {{0x70333045, "Fennic W7",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318E"},
     kModelName,     3,          kListJ, kNoRow, 0,     kEstimateSet6, kNamedBeforePrevious},
    {{0x70333046, "Nuvo Orla 70",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318U"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x70333047, "Fennic H2",               "",                                     2, 1, 1,  kS11,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE8,   "321"},
     kModelName,     7,          kListL, 0x0101, 1,     kEstimateSet8},
    {{0x70333048, "Fennic W4",               "",                                     2, 1, 1,  kS11,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE8,   "322"},
     kModelName,     7,          kListL, 0x0101, 1,     kEstimateSet8},
    {{0x70333049, "Fennic W3",               "",                                     2, 1, 1,  kS12,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE9,   "323"},
     kModelName,     7,          kListM, 0x0101, 1,     kEstimateSet9},
    {{0x7033304A, "Astra-9X",                "",                                     2, 0, 0,  kS13,  0, 0x1F00,  kLensArea,  0x0,        0x10020, 0,   1, 0,  kE10,  "DS324"},
     kModelName,     0,          kListN, 0,      0,     kEstimateSet10},
    {{0x7033304B, "Fennic K6",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "325"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x7033304C, "Fennic K5",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "326"},
     kModelName,     3,          kListK, 0x0101, 0,     kEstimateSet7},
    {{0x7033304F, "Astra Y6",                "",                                     2, 0, 1,  kS14,  1, 0x1F00,  kLensArea,  0x0,        0x11041, 100, 0, 0,  kE11,  "327"},
     kModelName,     0,          kListO, 0x0100, 0,     kEstimateSet11},
    {{0x70333051, "Tarn40, Wexa60",          "",                                     2, 0, 1,  kS15,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "T41 NTSC"},
     kJoinedNames,   0,          kListP, 0,      0,     kEstimateSet12},
    {{0x70333052, "Wexa55",                  "",                                     2, 0, 1,  kS15,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "T42 PAL"},
     kModelName,     0,          kListP, 0,      0,     kEstimateSet12},
    {{0x70333055, "Kiva75i",                 "",                                     2, 0, 1,  kS16,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "K43 NTSC"},
     kModelName,     0,          kListQ, 0,      0,     kEstimateSet12},
    // The one single camera that the model-name list leaves out (so 0xD032 does not answer
    // it); 0x0001's table, otherwise keyed as 0x5A01's, leaves it out too.
    {{0x70333056, "Kiva73i",                 "",                                     2, 0, 1,  kS16,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "K44 PAL"},
     kNotListed,     0,          kListQ, 0,      0,     kEstimateSet12, kNo0001Row},
    // Its alias names are spelled otherwise than the list's and the tables' "Vela Kor5" and
    // "Selen60": no property answers them.
    {{0x70333050, "Vela Kor5, Selen60",      "Vela Kor 5,Selen60 MC",                2, 0, 1,  kS17,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE13,  "V45a NTSC"},
     kJoinedNames,   0,          kListR, 0,      0,     kEstimateSet13},
    {{0x70333057, "Kiva7i MC",               "",                                     2, 0, 1,  kS17,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE13,  "K46 PAL"},
     kModelName,     0,          kListR, 0,      0,     kEstimateSet13},
    {{0x7033304D, "Fennic K7",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "328"},
     kModelName,     3,          kListK, 0x0101, 0,     kEstimateSet7},
    {{0x70333053, "Vela 80, RK W8, Orla 80", "Vela Nuvo 80,Fennic W8,Nuvo Orla 80",  2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x7,        0x0,     110, 0, 1,  kE6,   "330"},
     kAliasNames,    0xF,        kListJ, 0x0101, 2,     kEstimateSet6},
    {{0x70333054, "Vela 90, RK W9, Orla 90", "Vela Nuvo 90,Fennic W9,Nuvo Orla 90",  2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x7,        0x0,     110, 0, 1,  kE6,   "331"},
     kAliasNames,    0xF,        kListJ, 0x0101, 2,     kEstimateSet6},
    {{0x70333058, "Juno4, Dace4",            "",                                     2, 0, 1,  kS18,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE14,  "J47 NTSC"},
     kJoinedNames,   0,          kListS, 0,      0,     kEstimateSet14},
    {{0x70333059, "Joro4",                   "",                                     2, 0, 1,  kS18,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE14,  "J48 PAL"},
     kModelName,     0,          kListS, 0,      0,     kEstimateSet14},
    {{0x01170000, "Fennic K8",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "332"},
     kModelName,     3,          kListJ, 0x0101, 0,     kEstimateSet6},
    {{0x7033305A, "Vela Kor Q, Pavo300 MC",  "Vela Kor Q,Pavo300 MC",                2, 0, 1,  kS3,   0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE15,  "V49 NTSC"},
     kJoinedNames,   0,          kListT, 0,      0,     kEstimateSet15},
    {{0x7033305B, "Kivax4i",                 "",                                     2, 0, 1,  kS3,   0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE15,  "K50b PAL"},
     kModelName,     0,          kListT, 0,      0,     kEstimateSet15},
};
// clang-format on

// ---- What the blocks give.

inline constexpr std::size_t kModelCount = std::size(kModels);

// A record holds at most four image sizes, and item 8 reports each label in a
// 64-byte field; a block that broke either would be cut short silently.
constexpr bool imageSizesFit() {
    for (const Model& model : kModels) {
        if (model.record.imageSizes.size() > kMaxImageSizes) return false;
        for (const ImageSizeDef& size : model.record.imageSizes)
            if (std::char_traits<char>::length(size.label) > kImageSizeLabelMax) return false;
    }
    return true;
}
static_assert(imageSizesFit(), "a block has more than four image sizes, or a label longer than item 8's field");

template <std::size_t... I>
constexpr std::array<CatalogueEntry, kModelCount> recordsOf(std::index_sequence<I...>) noexcept {
    return {kModels[I].record...};
}

// The catalogue: the records in block order.
inline constexpr std::array<CatalogueEntry, kModelCount> kCatalogue =
    recordsOf(std::make_index_sequence<kModelCount>());

// The order in which the list and the tables name the blocks: block order, but a
// block named before the previous one swaps places with it.
inline constexpr std::array<std::size_t, kModelCount> kNamingOrder = [] {
    std::array<std::size_t, kModelCount> order{};
    for (std::size_t i = 0; i < kModelCount; ++i) order[i] = i;
    for (std::size_t i = 1; i < kModelCount; ++i)
        if (kModels[order[i]].exception & kNamedBeforePrevious) std::swap(order[i - 1], order[i]);
    return order;
}();

// The parts of a text that `separator` joins, one by one.
template <class Visit>
constexpr void forEachPart(std::string_view text, std::string_view separator, Visit&& visit) {
    while (true) {
        const std::size_t end = text.find(separator);
        visit(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + separator.size());
    }
}

inline constexpr std::string_view kJoiner = ", ";     // between the names of a combined model name
inline constexpr std::string_view kAliasComma = ",";  // between alias names

constexpr bool isCombined(const CatalogueEntry& record) noexcept {
    return record.modelNameText.find(kJoiner) != std::string_view::npos;
}

// The names of a block that the model-name list holds, in order.
template <class Visit>
constexpr void forEachListedName(const Model& model, Visit&& visit) {
    switch (model.listed) {
        case kModelName: visit(model.record.modelNameText); return;
        case kJoinedNames: forEachPart(model.record.modelNameText, kJoiner, visit); return;
        case kAliasNames: forEachPart(model.record.aliasNamesText, kAliasComma, visit); return;
        case kModelAndAliasNames:
            visit(model.record.modelNameText);
            forEachPart(model.record.aliasNamesText, kAliasComma, visit);
            return;
        case kNotListed: return;
    }
}

// The names of a block that the every-model tables key, in table order: its
// listed names, the names its combined model name joins, its model name; each once.
template <class Visit>
constexpr void forEachRowKey(const Model& model, Visit&& visit) {
    std::string_view seen[16] = {};
    std::size_t count = 0;
    auto once = [&](std::string_view name) {
        for (std::size_t i = 0; i < count; ++i)
            if (seen[i] == name) return;
        seen[count++] = name;
        visit(name);
    };
    forEachListedName(model, once);
    if (isCombined(model.record)) forEachPart(model.record.modelNameText, kJoiner, once);
    once(model.record.modelNameText);
}

// A block's names, and where its keys lie among the tables' keys.
struct KeyRange {
    std::size_t first;
    std::size_t count;
};

template <bool Listed>
constexpr std::size_t nameCount() {
    std::size_t n = 0;
    for (const Model& model : kModels) {
        if constexpr (Listed)
            forEachListedName(model, [&](std::string_view) { ++n; });
        else
            forEachRowKey(model, [&](std::string_view) { ++n; });
    }
    return n;
}

template <bool Listed>
constexpr auto namesInNamingOrder() {
    std::array<std::string_view, nameCount<Listed>()> names{};
    std::size_t k = 0;
    for (std::size_t block : kNamingOrder) {
        if constexpr (Listed)
            forEachListedName(kModels[block], [&](std::string_view name) { names[k++] = name; });
        else
            forEachRowKey(kModels[block], [&](std::string_view name) { names[k++] = name; });
    }
    return names;
}

// The model-name list, in the order hosts receive it.
inline constexpr auto kModelNames = namesInNamingOrder<true>();

// The row keys of the every-model tables, in table order, and each block's share.
inline constexpr auto kRowKeys = namesInNamingOrder<false>();

inline constexpr std::array<KeyRange, kModelCount> kKeyRanges = [] {
    std::array<KeyRange, kModelCount> ranges{};
    std::size_t k = 0;
    for (std::size_t block : kNamingOrder) {
        std::size_t n = 0;
        forEachRowKey(kModels[block], [&](std::string_view) { ++n; });
        ranges[block] = {k, n};
        k += n;
    }
    return ranges;
}();

// A key that two blocks give would make the later block's row unreachable.
constexpr bool keysAreUnique() {
    for (std::size_t i = 0; i < kRowKeys.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kRowKeys[i] == kRowKeys[j]) return false;
    return true;
}
static_assert(keysAreUnique(), "two blocks give the same name (kModels)");

// No two records share a model ID: RKCamDataResetByID finds the first.
constexpr bool modelIdsAreUnique() {
    for (std::size_t i = 0; i < kModelCount; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kModels[i].record.modelId == kModels[j].record.modelId) return false;
    return true;
}
static_assert(modelIdsAreUnique(), "two blocks have the same model ID (kModels)");

}  // namespace camdb::models
