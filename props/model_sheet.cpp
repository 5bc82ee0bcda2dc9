// The model sheet's own copies of catalogue facts, held to the catalogue when the
// library builds: the model ID (0xD049) and the thumbnail area (0xD02D) of every
// key are those of the catalogue entry the key names. Nothing here runs: the
// properties never read the catalogue.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "camdata/catalogue_rows.h"
#include "props/model_sheet.h"

namespace camdb::props {
namespace {

// The parts of a list of names joined by `separator`.
constexpr bool listHolds(std::string_view list, std::string_view separator, std::string_view name) noexcept {
    while (!list.empty()) {
        const std::size_t end = list.find(separator);
        if (list.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + separator.size());
    }
    return false;
}

// The position of the catalogue entry a sheet name stands for: the first whose
// model name is the name, joins it (", ") or lists it as an alias; kNone for none.
// (A position, not a pointer: under UBSan, GCC takes no pointer into the table as
// constant.)
constexpr std::size_t kNone = std::size(catalogue_rows::kCatalogue);

constexpr std::size_t entryNamed(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kNone; ++i) {
        const CatalogueEntry& entry = catalogue_rows::kCatalogue[i];
        if (entry.modelNameText == name || listHolds(entry.modelNameText, ", ", name) ||
            listHolds(entry.aliasNamesText, ",", name))
            return i;
    }
    return kNone;
}

// The area the sheet gives a catalogue entry: its own, as Bottom, Left, Right,
// Top, or the usual one when the catalogue gives none.
constexpr bool areaIsTheCatalogues(const CatalogueEntry& entry, std::span<const uint32_t, kAreaValues> area) noexcept {
    const ThumbnailAreaDef& a = entry.thumbnailArea;
    if (a.left == 0 && a.right == 0 && a.top == 0 && a.bottom == 0) return std::ranges::equal(area, kUsualArea);
    const uint32_t own[kAreaValues] = {a.bottom, a.left, a.right, a.top};
    return std::ranges::equal(area, own);
}

enum class Agreement { kAgrees, kNamesNoCatalogueModel, kModelIdDiffers, kAreaDiffers };

constexpr Agreement agreement(const SheetRow& row) noexcept {
    for (std::string_view name : row.key.names()) {
        const std::size_t at = entryNamed(name);
        if (at == kNone) return Agreement::kNamesNoCatalogueModel;
        const CatalogueEntry& entry = catalogue_rows::kCatalogue[at];
        if (row.pD049.present() && *row.pD049 != entry.modelId) return Agreement::kModelIdDiffers;
        if (row.pD02D.present() && !areaIsTheCatalogues(entry, *row.pD02D)) return Agreement::kAreaDiffers;
    }
    return Agreement::kAgrees;
}

// A sheet key as a template argument, so that a failed check names it.
template <std::size_t N>
struct SheetKey {
    char name[N];
};

template <std::size_t Row>
constexpr auto sheetKey() noexcept {
    constexpr std::string_view name = kModelSheet[Row].key.names()[0];
    SheetKey<name.size() + 1> key{};
    std::copy(name.begin(), name.end(), key.name);
    return key;
}

template <SheetKey Key, Agreement Found>
struct TheSheetRowOf {
    static_assert(Found != Agreement::kNamesNoCatalogueModel,
                  "the model sheet has a key that names no catalogue model (camdata/catalogue_rows.h)");
    static_assert(Found != Agreement::kModelIdDiffers,
                  "0xD049: the model sheet's model ID of this key is not its catalogue entry's");
    static_assert(Found != Agreement::kAreaDiffers,
                  "0xD02D: the model sheet's area of this key is not its catalogue entry's (Bottom, Left, Right, "
                  "Top), or kUsualArea where the catalogue has kNoArea");
    static constexpr bool agrees = Found == Agreement::kAgrees;
};

template <std::size_t... Row>
constexpr bool everyRowAgrees(std::index_sequence<Row...>) noexcept {
    return (TheSheetRowOf<sheetKey<Row>(), agreement(kModelSheet[Row])>::agrees && ...);
}
static_assert(everyRowAgrees(std::make_index_sequence<std::size(kModelSheet)>()));

}  // namespace
}  // namespace camdb::props
