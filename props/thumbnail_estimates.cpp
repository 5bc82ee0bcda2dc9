// Properties 0xD02D (the picture area inside the thumbnail) and 0xD048 (estimated
// file size per image-type code): one fixed AUINT32 per model, described without a
// form, or handed out bare. Both from their columns of the model sheet.
#include <cstdint>
#include <span>
#include <string_view>

#include "base/dataset_writer.h"
#include "props/forms.h"
#include "props/model_sheet.h"
#include "props/prepared.h"
#include "props/property.h"

namespace camdb::props {
namespace {

// Each code is written twice: here, where it goes into the head of the description, and as a
// literal in the CAMDB_PROPS_SERVE lines at the end. The two have to agree, or a request for one
// code gets a description headed with another.
constexpr uint16_t kThumbnailAreaCode = 0xD02D;
constexpr uint16_t kSizeEstimatesCode = 0xD048;

// Their columns of the model sheet.
constexpr const auto& kAreaRows = sheetColumn<kAreaCell>;
constexpr const auto& kEstimateRows = sheetColumn<kEstimatesCell>;

// An AUINT32: the element count, then the elements.
constexpr void writeArray(DatasetWriter& w, std::span<const uint32_t> values) noexcept {
    // The count is part of the array's bytes, so an array of n values takes n + 1 words.
    w.u32(static_cast<uint32_t>(values.size()));
    w.u32s(values);
}

// Has to match what writeArray writes: 20 bytes for the 4 area values, 68 for the 16 estimates.
constexpr uint32_t arrayBytes(std::size_t n) noexcept { return 4 + 4 * static_cast<uint32_t>(n); }

// Read-only AUINT32 whose default and current value are both the array; no form.
constexpr auto kArrayForm = [](const auto& row, std::string_view, uint16_t code, auto& out) {
    const std::span<const uint32_t> values = row.value;
    return out.answer(kHeadBytes + 2 * arrayBytes(values.size()) + 1, [&](DatasetWriter& w) {
        writeHead(w, code, kAuint32, kGetOnly);
        writeArray(w, values);  // FactoryDefaultValue
        writeArray(w, values);  // CurrentValue
        w.u8(kNoForm);
    });
};

constexpr const auto& kAreas = prepared<kAreaRows, kArrayForm, kThumbnailAreaCode>;
constexpr const auto& kEstimates = prepared<kEstimateRows, kArrayForm, kSizeEstimatesCode>;

}  // namespace

// The codes of this unit; the value is the description's FactoryDefaultValue: the count, then the values.
CAMDB_PROPS_SERVE(0xD02D, describePrepared<kAreas>, (valuePrepared<kAreas, arrayBytes(kAreaValues)>), tablesOf<kAreas>);
CAMDB_PROPS_SERVE(0xD048, describePrepared<kEstimates>, (valuePrepared<kEstimates, arrayBytes(models::kEstimateValues)>),
                  tablesOf<kEstimates>);

}  // namespace camdb::props
