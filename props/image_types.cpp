// Property 0xD02C: the image types a model records, as an AUINT32 enumeration of
// six-element arrays (height, width, image-type code, three zeros).
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr uint16_t kImageTypeCode = 0xD02C;

// Every AUINT32 of this property holds six elements.
constexpr uint32_t kElements = 6;
constexpr uint32_t kArrayBytes = 4 + 4 * kElements;    // 28: count, then the elements
// Where the enumeration values start: head, default, current, FormFlag, NumberOfValues.
constexpr uint32_t kEnumerationOffset = kHeadBytes + 2 * kArrayBytes + 1 + 2;
static_assert(kEnumerationOffset == 64);
constexpr uint32_t kTrailingZeros = 16;                // counted in the size, left zero
constexpr uint32_t kPairedTypes = 3;                   // the last entry with each of the first three
constexpr std::string_view kPairedModel = "Astra-9X";  // the one model that offers paired types

// An image type: height and width in pixels, and its image-type code.
struct ImageType {
    uint32_t height;
    uint32_t width;
    uint32_t code;
};

// Image-type lists A to T, entries as (height, width, code) in enumeration order.
// clang-format off
constexpr ImageType kListA[] = {{768, 1024, 6}, {768, 1024, 11}, {384, 512, 10}, {384, 512, 15}, {768, 1024, 16}};
constexpr ImageType kListB[] = {{1024, 1536, 6}, {1024, 1536, 11}, {512, 768, 10}, {512, 768, 15}, {1024, 1536, 16}};
constexpr ImageType kListC[] = {{960, 1280, 6}, {960, 1280, 11}, {480, 640, 10}, {480, 640, 15}, {960, 1280, 16}};
constexpr ImageType kListD[] = {{1200, 1600, 6}, {1200, 1600, 11}, {600, 800, 10}, {600, 800, 15}, {1200, 1600, 16}};
constexpr ImageType kListE[] = {{1536, 2048, 6}, {1536, 2048, 11}, {480, 640, 10}, {480, 640, 15}, {1536, 2048, 16}};
constexpr ImageType kListF[] = {{1200, 1600, 1}, {1200, 1600, 6}, {480, 640, 5}};
constexpr ImageType kListG[] = {{1440, 2160, 6}, {1440, 2160, 11}, {960, 1440, 10}, {960, 1440, 15}, {1440, 2160, 16}};
constexpr ImageType kListH[] = {{1536, 2048, 1}, {768, 1024, 4}, {480, 640, 5}, {1536, 2048, 6}, {768, 1024, 9}, {480, 640, 10}, {1536, 2048, 11}, {768, 1024, 14}, {480, 640, 15}, {1536, 2048, 16}};
constexpr ImageType kListI[] = {{1392, 1892, 1}, {768, 1024, 4}, {480, 640, 5}, {1392, 1892, 6}, {768, 1024, 9}, {480, 640, 10}, {1392, 1892, 11}, {768, 1024, 14}, {480, 640, 15}, {1392, 1892, 16}};
constexpr ImageType kListJ[] = {{1200, 1600, 1}, {768, 1024, 4}, {480, 640, 5}, {1200, 1600, 6}, {768, 1024, 9}, {480, 640, 10}, {1200, 1600, 11}, {768, 1024, 14}, {480, 640, 15}};
constexpr ImageType kListK[] = {{960, 1280, 1}, {768, 1024, 4}, {480, 640, 5}, {960, 1280, 6}, {768, 1024, 9}, {480, 640, 10}, {960, 1280, 11}, {768, 1024, 14}, {480, 640, 15}};
constexpr ImageType kListL[] = {{1704, 2272, 1}, {1200, 1600, 2}, {768, 1024, 3}, {480, 640, 5}, {1704, 2272, 6}, {1200, 1600, 7}, {768, 1024, 8}, {480, 640, 10}, {1704, 2272, 11}, {1200, 1600, 12}, {768, 1024, 13}, {480, 640, 15}, {1704, 2272, 16}};
constexpr ImageType kListM[] = {{1536, 2048, 1}, {1200, 1600, 2}, {768, 1024, 3}, {480, 640, 5}, {1536, 2048, 6}, {1200, 1600, 7}, {768, 1024, 8}, {480, 640, 10}, {1536, 2048, 11}, {1200, 1600, 12}, {768, 1024, 13}, {480, 640, 15}, {1536, 2048, 16}};
constexpr ImageType kListN[] = {{1648, 2464, 6}, {824, 1232, 10}, {1648, 2464, 11}, {824, 1232, 15}, {1648, 2464, 16}};
constexpr ImageType kListO[] = {{2048, 3072, 6}, {1360, 2048, 9}, {1024, 1536, 10}, {2048, 3072, 11}, {1360, 2048, 14}, {1024, 1536, 15}, {2048, 3072, 16}};
constexpr ImageType kListP[] = {{480, 640, 0x106}};
constexpr ImageType kListQ[] = {{576, 768, 0x106}};
constexpr ImageType kListR[] = {{768, 1024, 1}, {480, 640, 5}, {768, 1024, 6}, {480, 640, 10}, {768, 1024, 11}, {480, 640, 15}};
constexpr ImageType kListS[] = {{1128, 1488, 0x106}, {480, 640, 0x10A}};
constexpr ImageType kListT[] = {{960, 1280, 1}, {480, 640, 5}, {960, 1280, 6}, {480, 640, 10}, {960, 1280, 11}, {480, 640, 15}};
// clang-format on

struct ImageTypeRow {
    Key key;
    std::span<const ImageType> list;
};

// Image-type table: row key and its list, in the shared row-key order.
constexpr ImageTypeRow kImageTypeRows[] = {
    {"Fennic K1",              kListA},
    {"Fennic K1 Plus",         kListA},
    {"Fennic X3",              kListB},
    {"Fennic K2",              kListC},
    {"Fennic W1",              kListD},
    {"Fennic W2",              kListE},
    {"Vela Nuvo",              kListF},
    {"Fennic W5",              kListF},
    {"Nuvo Orla",              kListF},
    {"Astra Y3",               kListG},
    {"Fennic H1",              kListH},
    {"Fennic X5 ST",           kListI},
    {"Vela Nuvo 60",           kListJ},
    {"Fennic W6",              kListJ},
    {"Nuvo Orla 60",           kListJ},
    {"Fennic K4",              kListJ},
    {"Fennic K3",              kListK},
    {"Fennic W7",              kListJ},
    {"Vela Nuvo 70",           kListJ},
    {"Nuvo Orla 70",           kListJ},
    {"Fennic H2",              kListL},
    {"Fennic W4",              kListL},
    {"Fennic W3",              kListM},
    {"Astra-9X",               kListN},
    {"Fennic K6",              kListJ},
    {"Fennic K5",              kListK},
    {"Astra Y6",               kListO},
    {"Tarn40",                 kListP},
    {"Wexa60",                 kListP},
    {"Tarn40, Wexa60",         kListP},
    {"Wexa55",                 kListP},
    {"Kiva75i",                kListQ},
    {"Kiva73i",                kListQ},
    {"Vela Kor5",              kListR},
    {"Selen60",                kListR},
    {"Vela Kor5, Selen60",     kListR},
    {"Kiva7i MC",              kListR},
    {"Fennic K7",              kListK},
    {kW8Group,                 kListJ},
    {kW9Group,                 kListJ},
    {"Juno4",                  kListS},
    {"Dace4",                  kListS},
    {"Juno4, Dace4",           kListS},
    {"Joro4",                  kListS},
    {"Fennic K8",              kListJ},
    {"Vela Kor Q",             kListT},
    {"Pavo300 MC",             kListT},
    {"Vela Kor Q, Pavo300 MC", kListT},
    {"Kivax4i",                kListT},
};
static_assert(rowCount(kImageTypeRows) == 61);

// One enumeration value: an AUINT32 of six elements.
constexpr void writeArray(DatasetWriter& w, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t e3, uint32_t e4,
                          uint32_t e5) noexcept {
    w.u32(kElements);
    w.u32(e0);
    w.u32(e1);
    w.u32(e2);
    w.u32(e3);
    w.u32(e4);
    w.u32(e5);
}

// An AUINT32 of six zeros: the default and current value, and the bare value.
constexpr void writeZeroArray(DatasetWriter& w) noexcept {
    w.u32(kElements);
    w.zeros(4 * kElements);
}

constexpr auto kImageTypeForm = [](const ImageTypeRow& row, std::string_view name, auto& out) {
    const std::span<const ImageType> list = row.list;
    const uint32_t pairs = name == kPairedModel && list.size() >= kPairedTypes ? kPairedTypes : 0;
    const auto values = static_cast<uint32_t>(list.size()) + pairs;
    const uint32_t size = kEnumerationOffset + kArrayBytes * values + kTrailingZeros;
    return out.answer(size, [&](DatasetWriter& w) {
        writeHead(w, kImageTypeCode, kAuint32, kGetOnly);
        writeZeroArray(w);  // FactoryDefaultValue
        writeZeroArray(w);  // CurrentValue
        w.u8(kEnumerationForm);
        w.u16(static_cast<uint16_t>(values));
        for (const ImageType& t : list) writeArray(w, t.height, t.width, t.code, 0, 0, 0);
        for (uint32_t i = 0; i < pairs; ++i) {
            const ImageType& last = list.back();
            const ImageType& t = list[i];
            writeArray(w, last.height, last.width, last.code, t.height, t.width, t.code);
        }
        w.zeros(kTrailingZeros);
    });
};

constexpr auto kImageTypeValueForm = [](const ImageTypeRow&, std::string_view, auto& out) {
    return out.answer(kArrayBytes, [](DatasetWriter& w) { writeZeroArray(w); });
};

constexpr const auto& kImageTypes = prepared<kImageTypeRows, kImageTypeForm>;

constexpr TableView kImageTypeTables[] = {tableOf<kImageTypeRows>()};

}  // namespace

CAMDB_PROPS_SERVE(0xD02C, describePrepared<kImageTypes>, (valuePrepared<kImageTypeRows, kImageTypeValueForm, kImageTypes>),
                  kImageTypeTables);

}  // namespace camdb::props
