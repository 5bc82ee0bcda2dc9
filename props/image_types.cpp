// Property 0xD02C: the image types a model records, as an AUINT32 enumeration of
// six-element arrays (height, width, image-type code, three zeros), from its
// column of the model sheet.
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/dataset_writer.h"
#include "props/forms.h"
#include "props/model_sheet.h"
#include "props/prepared.h"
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
constexpr uint32_t kTrailingZeros = 16;                // counted in the size, written as zeros
constexpr uint32_t kPairedTypes = 3;                   // the last entry with each of the first three
constexpr std::string_view kPairedModel = "Astra-9X";  // the one model that offers paired types

// The image-type column of the model sheet.
constexpr const auto& kImageTypeRows = sheetColumn<kImageTypesCell>;
using ImageTypeRow = std::remove_cvref_t<decltype(kImageTypeRows[0])>;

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

// An AUINT32 of six zeros: the default and current value.
constexpr void writeZeroArray(DatasetWriter& w) noexcept {
    w.u32(kElements);
    // Together with the count this must fill exactly kArrayBytes, 4 + 24 = 28, or the fields after
    // it would no longer match kEnumerationOffset.
    w.zeros(4 * kElements);
}

constexpr auto kImageTypeForm = [](const ImageTypeRow& row, std::string_view name, uint16_t code, auto& out) {
    const std::span<const ImageType> list = row.value;
    const uint32_t pairs = name == kPairedModel && list.size() >= kPairedTypes ? kPairedTypes : 0;
    const auto values = static_cast<uint32_t>(list.size()) + pairs;
    const uint32_t size = kEnumerationOffset + kArrayBytes * values + kTrailingZeros;
    return out.answer(size, [&](DatasetWriter& w) {
        writeHead(w, code, kAuint32, kGetOnly);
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

constexpr const auto& kImageTypes = prepared<kImageTypeRows, kImageTypeForm, kImageTypeCode>;

}  // namespace

// The value, six zeros for every model, is the description's FactoryDefaultValue.
CAMDB_PROPS_SERVE(0xD02C, describePrepared<kImageTypes>, (valuePrepared<kImageTypes, kArrayBytes>), tablesOf<kImageTypes>);

}  // namespace camdb::props
