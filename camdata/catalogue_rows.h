// The built-in model catalogue as constant rows, in a header so that what other
// tables repeat of it (the model sheet's model IDs and areas) is checked against it
// when they build. Entries share their image-size lists and size-estimate arrays,
// so each list is written once and named after its column value in the catalogue
// table. Read at run time only through catalogue() (camdata/catalogue.h).
#pragma once

#include <iterator>
#include <string>

#include "camdata/catalogue.h"
#include "camdata/image_size_slots.h"
#include "camdata/record.h"

namespace camdb::catalogue_rows {

// An image-size list and item 8's answer for it, written from the list at compile
// time by the slot writer that answers a record built from a camera.
template <std::size_t N>
struct PreparedSizes {
    // The list's own copy, because the constructor's argument is a temporary array while the span
    // handed to a catalogue entry must point at storage that lasts as long as the table.
    ImageSizeDef sizes[N];
    // Slots lie back to back in the order of sizes, so slot i starts at byte i *
    // CAMDB_IMAGE_SIZE_SLOT_BYTES.
    uint8_t slots[N * CAMDB_IMAGE_SIZE_SLOT_BYTES];

    // Taking the array by reference lets N be deduced from the braces: kS1 becomes
    // PreparedSizes<2> and kS11 PreparedSizes<4>, with no count to keep in step by hand. Both
    // members start zeroed and are then filled in the body.
    constexpr PreparedSizes(const ImageSizeDef (&list)[N]) noexcept : sizes{}, slots{} {
        // Here sizeof gives the whole member array, N slots, not the size of a pointer, so the
        // writer's room matches what the loop puts into it.
        DatasetWriter out(slots, sizeof slots);
        // One loop fills both arrays, which keeps them aligned: sizes[i] and slot i describe the
        // same image size.
        for (std::size_t i = 0; i < N; ++i) {
            // Only the label's pointer is copied, so sizes keeps the full text even if the slot
            // below has to cut it. imageSizesFit() depends on that to see a label's real length.
            sizes[i] = list[i];
            // The writer moves on by one slot per call. For the second size of kS4 it puts down
            // the 6 characters of "Middle", 58 zeros to fill the 64-byte field, then 1280 and 960.
            writeImageSizeSlot(out, list[i].label, list[i].width, list[i].height);
        }
    }
    // Left implicit so that a catalogue row can simply name kS1. The inner braces set the span
    // base of ImageSizeList, the second value its slots. Both spans point into this object, so
    // convert only objects with static storage, like the constants below; a converted temporary
    // would leave them dangling.
    constexpr operator ImageSizeList() const noexcept { return {{sizes}, slots}; }
};

// Image-size lists S1..S18: label, width, height, largest first.
inline constexpr PreparedSizes kS1({{"Large", 1024, 768}, {"Small", 512, 384}});
// Both sizes are 3:2 (1536 / 1024 = 1.5), unlike the 4:3 sizes of kS1.
inline constexpr PreparedSizes kS2({{"Large", 1536, 1024}, {"Small", 768, 512}});
// Shared by rows that pair it with different size estimates (kE1 and kE15), so an image-size list
// does not settle which estimate array a row takes.
inline constexpr PreparedSizes kS3({{"Large", 1280, 960}, {"Small", 640, 480}});
// Small is 800 by 600 here, not the 640 by 480 of the other three-size 4:3 lists.
inline constexpr PreparedSizes kS4({{"Large", 1600, 1200}, {"Middle", 1280, 960}, {"Small", 800, 600}});
inline constexpr PreparedSizes kS5({{"Large", 2048, 1536}, {"Middle", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS6({{"Large", 1600, 1200}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS7({{"Large", 2160, 1440}, {"Small", 1440, 960}});
inline constexpr PreparedSizes kS8({{"Large", 1856, 1392}, {"Middle", 1024, 768}, {"Small", 640, 480}});
// Eleven catalogue rows name this list, more than any other; an edit here changes the answers of
// all of them. For a single model, add a new list instead.
inline constexpr PreparedSizes kS9({{"Large", 1600, 1200}, {"Middle", 1024, 768}, {"Small", 640, 480}});
// Differs from kS9 in Large only, just as kE7, the estimates its rows use, differs from kE6 in
// size code 0 only.
inline constexpr PreparedSizes kS10({{"Large", 1280, 960}, {"Middle", 1024, 768}, {"Small", 640, 480}});
// Four sizes, the most a record holds: a fifth would fail imageSizesFit() and stop the build.
inline constexpr PreparedSizes kS11({{"Large", 2272, 1704}, {"Medium1", 1600, 1200}, {"Medium2", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS12({{"Large", 2048, 1536}, {"Medium1", 1600, 1200}, {"Medium2", 1024, 768}, {"Small", 640, 480}});
inline constexpr PreparedSizes kS13({{"Large", 2464, 1648}, {"Small", 1232, 824}});
// Middle is not an exact 3:2 reduction (2048 / 1.5 is about 1365, not 1360), so these numbers have
// to be written out and not computed from Large.
inline constexpr PreparedSizes kS14({{"Large", 3072, 2048}, {"Middle", 2048, 1360}, {"Small", 1536, 1024}});
// With a single size the label is the dimensions themselves, with a capital X. The inner braces
// are still needed, as they delimit the one array element.
inline constexpr PreparedSizes kS15({{"640X480", 640, 480}});
inline constexpr PreparedSizes kS16({{"768X576", 768, 576}});
inline constexpr PreparedSizes kS17({{"Large", 1024, 768}, {"Small", 640, 480}});
// "1488X1128" is the longest label in these lists, 9 characters against a limit of 63.
inline constexpr PreparedSizes kS18({{"1488X1128", 1488, 1128}, {"640X480", 640, 480}});

// Size-estimate arrays E1..E15: quality, format, size code, estimated bytes, in hand-out order.
inline constexpr SizeEstimateDef kE1[] = {{3, 1, 0, 1'048'576}, {2, 1, 0, 512'000}, {3, 1, 2, 409'600}, {2, 1, 2, 204'800}, {0, 2, 0, 3'145'728}};
// Has no entry for quality 2 and none for format 2: the arrays need not cover the same
// combinations, so look an entry up by its codes and not by its position.
inline constexpr SizeEstimateDef kE2[] = {{5, 1, 0, 1'603'584}, {3, 1, 0, 616'448}, {3, 1, 2, 166'912}};
// The byte counts are tenths of 1,048,576 rounded down: 1.3 * 1,048,576 = 1,363,148.8 gives
// 1,363,148. Two entries share 734,003, so a byte count does not identify an entry.
inline constexpr SizeEstimateDef kE3[] = {{3, 1, 0, 1'363'148}, {2, 1, 0, 734'003}, {3, 1, 2, 734'003}, {2, 1, 2, 419'430}, {0, 2, 0, 3'565'158}};
// Three qualities for each of three size codes, then one format 2 entry, make ten entries, which
// is the count item 18 answers.
inline constexpr SizeEstimateDef kE4[] = {{5, 1, 0, 2'206'720}, {3, 1, 0, 984'064}, {2, 1, 0, 501'760}, {5, 1, 1, 919'552}, {3, 1, 1, 355'328}, {2, 1, 1, 197'632}, {5, 1, 2, 436'224}, {3, 1, 2, 173'056}, {2, 1, 2, 90'112}, {0, 2, 0, 3'297'280}};
inline constexpr SizeEstimateDef kE5[] = {{5, 1, 0, 1'538'048}, {3, 1, 0, 857'088}, {2, 1, 0, 427'008}, {5, 1, 1, 605'184}, {3, 1, 1, 336'896}, {2, 1, 1, 178'176}, {5, 1, 2, 279'552}, {3, 1, 2, 159'744}, {2, 1, 2, 90'112}, {0, 2, 0, 2'198'528}};
inline constexpr SizeEstimateDef kE6[] = {{5, 1, 0, 979'968}, {3, 1, 0, 625'664}, {2, 1, 0, 309'248}, {5, 1, 1, 460'800}, {3, 1, 1, 301'056}, {2, 1, 1, 158'720}, {5, 1, 2, 212'992}, {3, 1, 2, 144'384}, {2, 1, 2, 80'896}};
// Only the three entries with size code 0 differ from kE6.
inline constexpr SizeEstimateDef kE7[] = {{5, 1, 0, 709'632}, {3, 1, 0, 460'800}, {2, 1, 0, 233'472}, {5, 1, 1, 460'800}, {3, 1, 1, 301'056}, {2, 1, 1, 158'720}, {5, 1, 2, 212'992}, {3, 1, 2, 144'384}, {2, 1, 2, 80'896}};
// Size codes run 0, 1, 3, 2 while the bytes at one quality keep falling (2,050,048, 1,026,048,
// 583,680, 254,976 for quality 5). The code is therefore no rank by size, and sorting by it would
// change the hand-out order.
inline constexpr SizeEstimateDef kE8[] = {{5, 1, 0, 2'050'048}, {3, 1, 0, 1'142'784}, {2, 1, 0, 569'344}, {5, 1, 1, 1'026'048}, {3, 1, 1, 571'392}, {2, 1, 1, 284'672}, {5, 1, 3, 583'680}, {3, 1, 3, 327'680}, {2, 1, 3, 174'080}, {5, 1, 2, 254'976}, {3, 1, 2, 153'600}, {2, 1, 2, 86'016}, {0, 2, 0, 2'930'688}};
// Repeats kE8 except for the four entries with size code 0, the format 2 entry among them.
inline constexpr SizeEstimateDef kE9[] = {{5, 1, 0, 1'640'448}, {3, 1, 0, 914'432}, {2, 1, 0, 455'680}, {5, 1, 1, 1'026'048}, {3, 1, 1, 571'392}, {2, 1, 1, 284'672}, {5, 1, 3, 583'680}, {3, 1, 3, 327'680}, {2, 1, 3, 174'080}, {5, 1, 2, 254'976}, {3, 1, 2, 153'600}, {2, 1, 2, 86'016}, {0, 2, 0, 2'528'256}};
inline constexpr SizeEstimateDef kE10[] = {{3, 1, 0, 2'516'582}, {2, 1, 0, 1'363'148}, {3, 1, 2, 1'153'433}, {0, 2, 0, 5'033'164}};
inline constexpr SizeEstimateDef kE11[] = {{3, 1, 0, 2'726'297}, {2, 1, 0, 1'468'006}, {3, 1, 1, 1'363'148}, {2, 1, 1, 734'003}, {3, 1, 2, 629'145}, {2, 1, 2, 314'572}, {0, 2, 0, 8'388'608}};
// One entry serves rows with different image-size lists (kS15 and kS16).
inline constexpr SizeEstimateDef kE12[] = {{3, 1, 0, 51'200}};
// Runs from the smallest estimate to the largest, the reverse of most arrays here; the order is
// part of the data.
inline constexpr SizeEstimateDef kE13[] = {{2, 1, 2, 51'200}, {3, 1, 2, 61'440}, {5, 1, 2, 71'680}, {2, 1, 0, 153'600}, {3, 1, 0, 174'080}, {5, 1, 0, 194'560}};
inline constexpr SizeEstimateDef kE14[] = {{3, 1, 0, 204'800}, {3, 1, 2, 51'200}};
// Size code 0 repeats the bytes of kE7 and size code 2 those of kE13, the latter in reverse order.
// The arrays are separate, so a change in one does not reach the others.
inline constexpr SizeEstimateDef kE15[] = {{5, 1, 0, 709'632}, {3, 1, 0, 460'800}, {2, 1, 0, 233'472}, {5, 1, 2, 71'680}, {3, 1, 2, 61'440}, {2, 1, 2, 51'200}};

// Thumbnail areas: none given, and the picture area of the interchangeable-lens line.
inline constexpr ThumbnailAreaDef kNoArea = {0, 0, 0, 0};
// The order is left, right, top, bottom, as in ThumbnailAreaDef: columns 0 to 159, rows 7 to 112.
// Reading it as left, top, right, bottom would give a wrong area.
inline constexpr ThumbnailAreaDef kLensArea = {0, 159, 7, 112};

// The catalogue, in catalogue order (position = row index). A row holds the
// entry's fields in the order of the items that answer them (item numbers above
// the columns; 16, the thumbnail size, is not held per entry), then the product
// code, which no item answers.
inline constexpr CatalogueEntry kCatalogue[] = {
//   1           2                          3                                       4  5  6   7,8    9  10       11          12          13       14   15 17  18,19  product
    {0x70333031, "Fennic K1",               "",                                     1, 1, 1,  kS1,   0, 0x1F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "300"},
    {0x70333033, "Fennic K1 Plus",          "",                                     1, 1, 1,  kS1,   1, 0x1F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "300E"},
    {0x70333032, "Fennic X3",               "",                                     1, 1, 1,  kS2,   0, 0x0F00,  kNoArea,    0x0,        0x0,     0,   0, 0,  kE1,   "302"},
    {0x70333035, "Fennic K2",               "",                                     3, 1, 1,  kS3,   1, 0x0F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "305"},
    {0x70333036, "Fennic W1",               "",                                     3, 1, 1,  kS4,   1, 0x1F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "306"},
    {0x70333037, "Fennic W2",               "",                                     3, 1, 1,  kS5,   1, 0x1F00,  kNoArea,    0x0,        0x0,     100, 0, 0,  kE1,   "307"},
    {0x7033303A, "Vela Nuvo",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310J"},
    {0x7033303B, "Fennic W5",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310E"},
    {0x7033303C, "Nuvo Orla",               "",                                     2, 0, 1,  kS6,   1, 0x1F00,  kNoArea,    0x80000001, 0x0,     100, 0, 0,  kE2,   "310U"},
    {0x70333038, "Astra Y3",                "",                                     2, 0, 1,  kS7,   1, 0x1F00,  kLensArea,  0x0,        0x11011, 100, 0, 0,  kE3,   "308"},
    {0x7033303D, "Fennic H1",               "",                                     2, 1, 1,  kS5,   1, 0x1F00,  kNoArea,    0x3,        0x11,    100, 0, 0,  kE4,   "313"},
    {0x7033303E, "Fennic X5 ST",            "",                                     2, 1, 1,  kS8,   1, 0x1F00,  kNoArea,    0x3,        0x11,    100, 0, 0,  kE5,   "314"},
    {0x7033303F, "Vela Nuvo 60",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315J"},
    {0x70333040, "Fennic W6",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315E"},
    {0x70333041, "Nuvo Orla 60",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "315U"},
    {0x70333042, "Fennic K4",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "316"},
    {0x70333043, "Fennic K3",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "317"},
    {0x70333044, "Vela Nuvo 70",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318J"},
    {0x70333045, "Fennic W7",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318E"},
    {0x70333046, "Nuvo Orla 70",            "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "318U"},
    {0x70333047, "Fennic H2",               "",                                     2, 1, 1,  kS11,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE8,   "321"},
    {0x70333048, "Fennic W4",               "",                                     2, 1, 1,  kS11,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE8,   "322"},
    {0x70333049, "Fennic W3",               "",                                     2, 1, 1,  kS12,  1, 0x1F00,  kNoArea,    0x7,        0x11111, 110, 0, 0,  kE9,   "323"},
    {0x7033304A, "Astra-9X",                "",                                     2, 0, 0,  kS13,  0, 0x1F00,  kLensArea,  0x0,        0x10020, 0,   1, 0,  kE10,  "DS324"},
    {0x7033304B, "Fennic K6",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "325"},
    {0x7033304C, "Fennic K5",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "326"},
    {0x7033304F, "Astra Y6",                "",                                     2, 0, 1,  kS14,  1, 0x1F00,  kLensArea,  0x0,        0x11041, 100, 0, 0,  kE11,  "327"},
    {0x70333051, "Tarn40, Wexa60",          "",                                     2, 0, 1,  kS15,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "T41 NTSC"},
    {0x70333052, "Wexa55",                  "",                                     2, 0, 1,  kS15,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "T42 PAL"},
    {0x70333055, "Kiva75i",                 "",                                     2, 0, 1,  kS16,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "K43 NTSC"},
    {0x70333056, "Kiva73i",                 "",                                     2, 0, 1,  kS16,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE12,  "K44 PAL"},
    {0x70333050, "Vela Kor5, Selen60",      "Vela Kor 5,Selen60 MC",                2, 0, 1,  kS17,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE13,  "V45a NTSC"},
    {0x70333057, "Kiva7i MC",               "",                                     2, 0, 1,  kS17,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE13,  "K46 PAL"},
    {0x7033304D, "Fennic K7",               "",                                     2, 0, 1,  kS10,  1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE7,   "328"},
    {0x70333053, "Vela 80, RK W8, Orla 80", "Vela Nuvo 80,Fennic W8,Nuvo Orla 80",  2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x7,        0x0,     110, 0, 1,  kE6,   "330"},
    {0x70333054, "Vela 90, RK W9, Orla 90", "Vela Nuvo 90,Fennic W9,Nuvo Orla 90",  2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x7,        0x0,     110, 0, 1,  kE6,   "331"},
    {0x70333058, "Juno4, Dace4",            "",                                     2, 0, 1,  kS18,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE14,  "J47 NTSC"},
    {0x70333059, "Joro4",                   "",                                     2, 0, 1,  kS18,  0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE14,  "J48 PAL"},
    {0x01170000, "Fennic K8",               "",                                     2, 0, 1,  kS9,   1, 0x1F00,  kNoArea,    0x3,        0x0,     110, 0, 0,  kE6,   "332"},
    {0x7033305A, "Vela Kor Q, Pavo300 MC",  "Vela Kor Q,Pavo300 MC",                2, 0, 1,  kS3,   0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE15,  "V49 NTSC"},
    {0x7033305B, "Kivax4i",                 "",                                     2, 0, 1,  kS3,   0, 0x1F00,  kNoArea,    0x0,        0x0,     110, 0, 0,  kE15,  "K50b PAL"},
};

// A record holds at most four image sizes, and item 8 reports each label in a
// 64-byte field; a catalogue row that broke either would be cut short silently.
constexpr bool imageSizesFit() {
    // Goes through the rows, not the lists, so a list that no row names is not checked.
    for (const CatalogueEntry& entry : kCatalogue) {
        // size() is the span base's count of image sizes, not the bytes in slots. Exactly four
        // passes, as kS11 and kS12 need.
        if (entry.imageSizes.size() > kMaxImageSizes) return false;
        // Measures the labels in sizes, since those in the slots are already cut. A label of 63
        // characters passes; one of 64 would fill its field and leave no room for the closing
        // zero.
        for (const ImageSizeDef& size : entry.imageSizes)
            if (std::char_traits<char>::length(size.label) > kImageSizeLabelMax) return false;
    }
    // An entry with no image sizes also passes, since there is nothing to cut.
    return true;
}
// Evaluated wherever this header is compiled, so a bad row stops the build and the check costs
// nothing at run time.
static_assert(imageSizesFit());

}  // namespace camdb::catalogue_rows
