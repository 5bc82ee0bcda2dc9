// The tables of the properties every catalogue model answers, as columns of the
// model blocks (camdata/models.h): a row per block whose table has one, in the
// tables' order, keyed by the block's row keys, with the block's cell or what its
// record gives. Each such property prepares its answers from its column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "camdata/models.h"
#include "props/keys.h"

namespace camdb::props {

using models::ImageType;
using models::kModels;

// A row of a column: a block's key and its value.
template <class T>
struct ColumnRow {
    Key key;
    T value;
};

// The key of a block's row: its one name, or each of its names.
constexpr Key blockKey(std::size_t block) noexcept {
    const models::KeyRange range = models::kKeyRanges[block];
    if (range.count == 1) return Key(models::kRowKeys[range.first]);
    return Key(std::span<const std::string_view>(models::kRowKeys).subspan(range.first, range.count));
}

// A column: CellOf(block) gives a block's value, or none where the table leaves the
// block out.
template <auto CellOf>
inline constexpr auto sheetColumn = [] {
    using T = typename decltype(CellOf(std::size_t{0}))::value_type;
    constexpr std::size_t kRows = [] {
        std::size_t n = 0;
        for (std::size_t block = 0; block < models::kModelCount; ++block) n += CellOf(block).has_value() ? 1 : 0;
        return n;
    }();
    std::array<ColumnRow<T>, kRows> rows{};
    std::size_t k = 0;
    for (std::size_t block : models::kNamingOrder)
        if (const std::optional<T> value = CellOf(block)) rows[k++] = {blockKey(block), *value};
    return rows;
}();

// The cells the records give.
inline constexpr auto kModelIdCell = [](std::size_t block) -> std::optional<uint32_t> {  // 0xD049
    return kModels[block].record.modelId;
};
inline constexpr auto k0001Cell = [](std::size_t block) -> std::optional<uint32_t> {
    if (kModels[block].exception & models::kNo0001Row) return std::nullopt;
    return kModels[block].record.item13Nibbles;
};
inline constexpr auto k5A02Cell = [](std::size_t block) -> std::optional<uint32_t> {
    return kModels[block].record.item15Flag;
};

// 0xD02D: the record's thumbnail area in the camera's order (Bottom, Left, Right,
// Top), or the usual area where the record gives none.
inline constexpr uint32_t kAreaValues = 4;
using AreaValues = std::array<uint32_t, kAreaValues>;
inline constexpr AreaValues kUsualArea = {0x77, 0, 0x9F, 0};

constexpr AreaValues inCameraOrder(const ThumbnailAreaDef& a) noexcept {
    if (a.left == 0 && a.right == 0 && a.top == 0 && a.bottom == 0) return kUsualArea;
    return {a.bottom, a.left, a.right, a.top};
}

// One constant per distinct area, which the rows of equal areas share.
template <AreaValues Area>
inline constexpr AreaValues kArea = Area;

inline constexpr auto kAreaOfBlock = []<std::size_t... Block>(std::index_sequence<Block...>) {
    return std::array<std::span<const uint32_t>, models::kModelCount>{
        std::span<const uint32_t>(kArea<inCameraOrder(kModels[Block].record.thumbnailArea)>)...};
}(std::make_index_sequence<models::kModelCount>());

inline constexpr auto kAreaCell = [](std::size_t block) -> std::optional<std::span<const uint32_t>> {
    return kAreaOfBlock[block];
};

// The cells the blocks hold.
inline constexpr auto k5A01Cell = [](std::size_t block) { return kModels[block].cells.p5A01.value(); };
inline constexpr auto kImageTypesCell = [](std::size_t block) { return kModels[block].cells.imageTypes.value(); };
inline constexpr auto kD046Cell = [](std::size_t block) { return kModels[block].cells.pD046.value(); };
inline constexpr auto kD047Cell = [](std::size_t block) { return kModels[block].cells.pD047.value(); };
inline constexpr auto kEstimatesCell = [](std::size_t block) -> std::optional<std::span<const uint32_t>> {
    if (const auto& set = kModels[block].cells.estimates.value()) return std::span<const uint32_t>(*set);
    return std::nullopt;
};

}  // namespace camdb::props
