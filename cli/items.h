// The items of a record as the inspector reads and shows them: one table, a row per
// item of camdb.h's CAMDB_ITEMS, which the text, JSON and HTML forms all walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "camdb/camdb.hpp"

namespace inspector {

// The alias list as the record holds it, and split into names.
struct AliasList {
    std::string text;
    std::vector<std::string> names;
    bool operator==(const AliasList&) const = default;
};

// One item's value, read and decoded: every U32 and U16 item is a number.
using ItemValue = std::variant<uint32_t, std::string, AliasList, std::vector<camdb::ImageSize>, camdb::ThumbnailArea,
                               camdb::ThumbnailSize, std::vector<camdb::SizeEstimate>>;

// The visitor of std::visit made of one lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 deduces no aggregate's arguments without it

// How a number shows: decimal, hex of some digits, or as a model ID (hex in text, a
// hex string in JSON).
enum class NumberForm : uint8_t { Decimal, Hex, ModelId };

struct ItemRow {
    uint32_t number;
    std::string_view field;     // as CAMDB_ITEMS names it
    std::string_view label;     // in text and on the page
    std::string_view key;       // the JSON field, and the page's data-field
    NumberForm form;
    int hexDigits;              // for NumberForm::Hex and ModelId
    camdb::Result<ItemValue> (*read)(const camdb::Record&);
};

namespace detail {
template <auto Call>
camdb::Result<ItemValue> readItem(const camdb::Record& record) {
    auto result = (record.*Call)();
    if (!result) return result.error();
    if constexpr (std::is_integral_v<std::decay_t<decltype(*result)>>) return ItemValue(static_cast<uint32_t>(*result));
    else return ItemValue(std::move(*result));
}
inline camdb::Result<ItemValue> readAliases(const camdb::Record& record) {
    camdb::Result<std::string> text = record.aliasNames();
    if (!text) return text.error();
    return ItemValue(AliasList{*text, camdb::splitAliasNames(*text)});
}
}  // namespace detail

namespace item_table {
using camdb::Record;
using detail::readItem;
using enum NumberForm;

inline constexpr ItemRow kItems[] = {
    {1, "ModelID", "Model ID", "modelId", ModelId, 8, readItem<&Record::modelId>},
    {2, "ModelName", "Model name", "modelName", Decimal, 0, readItem<&Record::modelName>},
    {3, "AliasNames", "Alias names", "aliasNames", Decimal, 0, detail::readAliases},
    {4, "Item4Kind", "Item4Kind", "item4Kind", Decimal, 0, readItem<&Record::item4Kind>},
    {5, "Item5Flag", "Item5Flag", "item5Flag", Decimal, 0, readItem<&Record::item5Flag>},
    {6, "Item6Flag", "Item6Flag", "item6Flag", Decimal, 0, readItem<&Record::item6Flag>},
    {7, "ImageSizeCount", "Image-size count", "imageSizeCount", Decimal, 0, readItem<&Record::imageSizeCount>},
    {8, "ImageSizes", "Image sizes", "imageSizes", Decimal, 0, readItem<&Record::imageSizes>},
    {9, "Item9Flag", "Item9Flag", "item9Flag", Decimal, 0, readItem<&Record::item9Flag>},
    {10, "Item10Mask", "Item10Mask", "item10Mask", Hex, 4, readItem<&Record::item10Mask>},
    {11, "ThumbnailArea", "Thumbnail area", "thumbnailArea", Decimal, 0, readItem<&Record::thumbnailArea>},
    {12, "Item12Flags", "Item12Flags", "item12Flags", Hex, 8, readItem<&Record::item12Flags>},
    {13, "Item13Nibbles", "Item13Nibbles", "item13Nibbles", Hex, 5, readItem<&Record::item13Nibbles>},
    {14, "Item14Level", "Item14Level", "item14Level", Decimal, 0, readItem<&Record::item14Level>},
    {15, "Item15Flag", "Item15Flag", "item15Flag", Decimal, 0, readItem<&Record::item15Flag>},
    {16, "ThumbnailSize", "Thumbnail size", "thumbnailSize", Decimal, 0, readItem<&Record::thumbnailSize>},
    {17, "Item17Flag", "Item17Flag", "item17Flag", Decimal, 0, readItem<&Record::item17Flag>},
    {18, "SizeEstimateCount", "Size-estimate count", "sizeEstimateCount", Decimal, 0,
     readItem<&Record::sizeEstimateCount>},
    {19, "SizeEstimates", "Size estimates", "sizeEstimates", Decimal, 0, readItem<&Record::sizeEstimates>},
};
}  // namespace item_table
using item_table::kItems;

// A new item of CAMDB_ITEMS stops the build here until it has its row above.
constexpr bool itemsMatchTheHeader() {
    if (std::size(kItems) != std::size(camdb::items::kRows)) return false;
    for (std::size_t i = 0; i < std::size(kItems); ++i)
        if (kItems[i].number != camdb::items::kRows[i].number ||
            kItems[i].field != std::string_view(camdb::items::kRows[i].field))
            return false;
    return true;
}
static_assert(itemsMatchTheHeader(), "kItems has one row per CAMDB_ITEMS row, in the same order");

// Every item of a record, read once, in item order (item 11 normalises the record
// in place), with typed access to those the inspector's lists show.
struct RecordView {
    std::array<ItemValue, std::size(kItems)> items;

    const ItemValue& item(uint32_t number) const { return items[number - 1]; }
    uint32_t modelId() const { return std::get<uint32_t>(item(camdb::items::kModelId)); }
    const std::string& modelName() const { return std::get<std::string>(item(camdb::items::kModelName)); }
    const std::vector<std::string>& aliases() const {
        return std::get<AliasList>(item(camdb::items::kAliasNames)).names;
    }
    const std::vector<camdb::ImageSize>& imageSizes() const {
        return std::get<std::vector<camdb::ImageSize>>(item(camdb::items::kImageSizes));
    }
    const std::vector<camdb::SizeEstimate>& sizeEstimates() const {
        return std::get<std::vector<camdb::SizeEstimate>>(item(camdb::items::kSizeEstimates));
    }
};

camdb::Result<RecordView> readRecord(const camdb::Record& record);

}  // namespace inspector
