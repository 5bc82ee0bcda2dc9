// Listing the catalogue and the model-name list, making records from catalogue
// entries, and releasing records.
#include "camdata/selection.h"

#include <string_view>

#include "base/slot_writer.h"
#include "base/text_compare.h"
#include "camdata/catalogue.h"
#include "camdata/record.h"

namespace camdb {

namespace {

// The name buffer of the model-name list: a count, then one fixed slot per name.
constexpr uint32_t kNameCountAt = CAMDB_NAME_LIST_COUNT_AT;
constexpr uint32_t kNameSlotsAt = CAMDB_NAME_LIST_SLOTS_AT;
constexpr uint32_t kNameSlotBytes = CAMDB_NAME_LIST_SLOT_BYTES;
static_assert(kNameSlotsAt == kNameCountAt + CAMDB_NAME_LIST_COUNT_BYTES, "the slots follow the u32 count");

// The name rule. An entry without aliases is found by its whole ModelName only.
// With aliases, ModelName is ignored and only the FIRST occurrence of the input in
// the alias text is tried: it matches when it runs exactly to a comma or the end.
// Hosts rely on this exact behaviour (a later occurrence that would fit does not count).
bool matchesName(const CatalogueEntry& entry, std::string_view input) noexcept {
    const std::string_view aliases = entry.aliasNamesText;
    if (aliases.empty()) return sameText(input, entry.modelNameText);
    const std::size_t start = aliases.find(input);
    if (start == std::string_view::npos) return false;
    const std::size_t comma = aliases.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? aliases.size() : comma;
    return end - start == input.size();  // the occurrence is the input: it ends there
}

// Hands out a copy of entry through record; record keeps its content when memory runs out.
int32_t handOut(const CatalogueEntry* entry, CamData** record) noexcept {
    if (entry == nullptr) return StatusNotAvailable;
    CamData* copy = copyFromCatalogue(*entry);
    if (copy == nullptr) return StatusNotAvailable;
    *record = copy;
    return StatusOk;
}

}  // namespace

const CatalogueEntry* findByModelName(const char* model) noexcept {
    const std::string_view input = model;
    if (input.empty()) return nullptr;
    for (const CatalogueEntry& entry : catalogue())
        if (matchesName(entry, input)) return &entry;
    return nullptr;
}

int32_t enumModelId(uint32_t index, uint32_t* modelId) noexcept {
    const std::span<const CatalogueEntry> entries = catalogue();
    if (index >= entries.size()) return StatusNoMoreItems;
    *modelId = entries[index].modelId;
    return StatusOk;
}

int32_t resetById(uint32_t modelId, CamData** record) noexcept {
    for (const CatalogueEntry& entry : catalogue())
        if (entry.modelId == modelId) return handOut(&entry, record);
    return StatusNotAvailable;
}

int32_t resetByModelName(const char* model, CamData** record) noexcept {
    return handOut(findByModelName(model), record);
}

int32_t release(CamData* record) noexcept {
    destroyRecord(record);
    return StatusOk;
}

int32_t enumModelNames(uint32_t* count, void* buffer) noexcept {
    const std::span<const std::string_view> names = modelNameList();
    const auto n = static_cast<uint32_t>(names.size());
    if (buffer == nullptr) {
        *count = n;
        return StatusOk;
    }
    if (*count < n) return StatusNotAvailable;

    SlotWriter out(buffer, kNameSlotsAt + kNameSlotBytes * n);
    out.u32At(kNameCountAt, n);
    for (uint32_t i = 0; i < n; ++i) out.textAt(kNameSlotsAt + kNameSlotBytes * i, names[i], kNameSlotBytes);
    *count = n;
    return StatusOk;
}

}  // namespace camdb
