// camdb.hpp: a header-only C++20 layer over the camdb C API.
//
// It calls only the nine exported functions of camdb/camdb.h, so it works the same
// against libcamdb.so and against camdb.dll through its import library.
//
// - camdb::Record owns one record (move-only, released exactly once) and reads its
//   items as typed values; the size query and the fill are done inside.
// - camdb::modelIds(), camdb::modelNames(): the catalogue and the model-name list;
//   camdb::unlistedRowKeys(): the camera names the property tables answer besides.
// - camdb::describeProperty(), camdb::propertyValue(): the vendor-property answers,
//   raw or decoded by the decoder of camdb/prop_desc.hpp; the codes to ask, and the
//   modes, are the registry's (camdb/properties.hpp).
//
// Every call that can fail returns a camdb::Result<T> (camdb/result.hpp): either the
// value or a camdb::Error (the library's status, a refused argument, or an answer
// that does not hold together). Result::value() on an error throws camdb::Failure
// when exceptions are enabled, and aborts otherwise; check ok() first to stay
// exception-free.
#ifndef CAMDB_CAMDB_HPP
#define CAMDB_CAMDB_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/prop_desc.hpp"
#include "camdb/properties.hpp"
#include "camdb/result.hpp"

class HostCamera;

namespace camdb {

// ---------------------------------------------------------------------------------
// Layouts of the record items: those of camdb/camdb.h, typed for C++

namespace items {
// Each item's number as k<field> (camdb.h's item list), and every item as a row.
#define CAMDB_HPP_ITEM_NUMBER(number, enumerator, field, layout) inline constexpr uint32_t k##field = enumerator;
CAMDB_ITEMS(CAMDB_HPP_ITEM_NUMBER)
#undef CAMDB_HPP_ITEM_NUMBER
inline constexpr uint32_t kModelId = kModelID;
inline constexpr uint32_t kFirst = RKItemFirst;
inline constexpr uint32_t kLast = RKItemLast;

enum class Layout { U32, U16, TEXT, IMAGE_SIZES, THUMBNAIL_AREA, THUMBNAIL_SIZE, SIZE_ESTIMATES };
struct ItemRow {
    uint32_t number;
    const char* field;  // the record's field, as camdb.h's item list names it
    Layout layout;
};
#define CAMDB_HPP_ITEM_ROW(number, enumerator, field, layout) {enumerator, #field, Layout::layout},
inline constexpr ItemRow kRows[] = {CAMDB_ITEMS(CAMDB_HPP_ITEM_ROW)};
#undef CAMDB_HPP_ITEM_ROW

inline constexpr std::size_t kU16Bytes = CAMDB_ITEM_U16_BYTES;
inline constexpr std::size_t kU32Bytes = CAMDB_ITEM_U32_BYTES;

// One slot of item 8.
inline constexpr std::size_t kImageSizeSlot = CAMDB_IMAGE_SIZE_SLOT_BYTES;
inline constexpr std::size_t kImageSizeLabel = CAMDB_IMAGE_SIZE_LABEL_AT;
inline constexpr std::size_t kImageSizeLabelBytes = CAMDB_IMAGE_SIZE_LABEL_BYTES;
inline constexpr std::size_t kImageSizeWidth = CAMDB_IMAGE_SIZE_WIDTH_AT;
inline constexpr std::size_t kImageSizeHeight = CAMDB_IMAGE_SIZE_HEIGHT_AT;

// One packed entry of item 19.
inline constexpr std::size_t kSizeEstimateEntry = CAMDB_SIZE_ESTIMATE_BYTES;
inline constexpr std::size_t kEstimateQuality = CAMDB_ESTIMATE_QUALITY_AT;
inline constexpr std::size_t kEstimateFormat = CAMDB_ESTIMATE_FORMAT_AT;
inline constexpr std::size_t kEstimateSize = CAMDB_ESTIMATE_SIZE_AT;
inline constexpr std::size_t kEstimateBytes = CAMDB_ESTIMATE_BYTES_AT;

// Item 19 of a live record is asked of the camera afresh for the fill, and the
// camera may then list more entries than on the size query; the fill gets room for
// the longest list, so a changed list cannot overrun the buffer.
inline constexpr std::size_t kMaxSizeEstimatesBytes = kSizeEstimateEntry * CAMDB_MAX_SIZE_ESTIMATES;

inline constexpr std::size_t kThumbnailAreaBytes = CAMDB_THUMBNAIL_AREA_BYTES;
inline constexpr std::size_t kThumbnailSizeBytes = CAMDB_THUMBNAIL_SIZE_BYTES;
}  // namespace items

// The name buffer of CDEnumCamModelName.
namespace name_list {
inline constexpr std::size_t kCountBytes = CAMDB_NAME_LIST_COUNT_BYTES;
inline constexpr std::size_t kSlotBytes = CAMDB_NAME_LIST_SLOT_BYTES;
}  // namespace name_list

struct ImageSize {
    std::string label;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

struct SizeEstimate {
    uint8_t qualityCode = 0;
    uint8_t formatCode = 0;
    uint8_t sizeCode = 0;
    uint32_t estimatedBytes = 0;
    bool operator==(const SizeEstimate&) const = default;
};

struct ThumbnailArea {
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ThumbnailArea&) const = default;
};

struct ThumbnailSize {
    uint32_t width = 0, height = 0;
    bool operator==(const ThumbnailSize&) const = default;
};

// The capability words of a record, by the items that report them.
struct Capabilities {
    uint16_t item4Kind = 0;
    uint16_t item5Flag = 0;
    uint16_t item6Flag = 0;
    uint16_t item9Flag = 0;
    uint32_t item10Mask = 0;
    uint32_t item12Flags = 0;
    uint32_t item13Nibbles = 0;
    uint32_t item14Level = 0;
    uint32_t item15Flag = 0;
    uint32_t item17Flag = 0;
    bool operator==(const Capabilities&) const = default;
};

// The alias list split at its commas; an empty list gives no names.
inline std::vector<std::string> splitAliasNames(std::string_view list) {
    std::vector<std::string> names;
    if (list.empty()) return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        names.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return names;
}

namespace detail {

// The u32 at `at`, 0 when the bytes end before it (the callers check sizes first).
inline uint32_t readU32(std::span<const uint8_t> bytes, std::size_t at) noexcept {
    uint32_t v = 0;
    ByteReader r(bytes);
    std::span<const uint8_t> skipped;
    if (r.take(at, skipped)) r.u32(v);
    return v;
}

// Text of a zero-terminated field of at most `field.size()` bytes.
inline std::optional<std::string> terminatedText(std::span<const uint8_t> field) {
    const void* end = std::memchr(field.data(), 0, field.size());
    if (end == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(field.data()),
                       static_cast<std::size_t>(static_cast<const uint8_t*>(end) - field.data()));
}

// A C string for the library, refusing what the library cannot be told.
inline Result<std::string> cName(std::string_view name, const char* what) {
    if (name.find('\0') != std::string_view::npos)
        return badArgument(detail::concat(what, " holds a zero byte"));
    return std::string(name);
}

// CDGetDevicePropDesc or CDGetDevicePropValue: a size query, then the fill.
using PropertyCall = int32_t(CAMDB_CALL*)(const char*, uint32_t, uint32_t*, void*, const int32_t*);

inline Result<std::vector<uint8_t>> askProperty(PropertyCall call, const char* function, std::string_view model,
                                                uint32_t code, std::optional<int32_t> mode) {
    Result<std::string> name = cName(model, "the model name");
    if (!name) return name.error();
    const std::string what = detail::concat(function, " \"", *name, "\" ", hexNumber(code & 0xFFFF, 4));
    const int32_t modeValue = mode.value_or(0);
    const int32_t* modePointer = mode ? &modeValue : nullptr;
    uint32_t size = 0;
    int32_t status = call(name->c_str(), code, &size, nullptr, modePointer);
    if (status != StatusOk) return statusError(status, what);
    std::vector<uint8_t> bytes(size);
    uint8_t spare = 0;
    uint32_t written = size;
    status = call(name->c_str(), code, &written, size == 0 ? &spare : bytes.data(), modePointer);
    if (status != StatusOk) return statusError(status, what);
    if (written != size)
        return badAnswer(detail::concat(what, ": size ", std::to_string(size), " on the size query but ",
                                        std::to_string(written), " when filled"));
    return bytes;
}

}  // namespace detail

// ---------------------------------------------------------------------------------
// Records

class Record {
public:
    Record() noexcept = default;
    // Takes over a record the library handed out.
    explicit Record(CamData* handle) noexcept : handle_(handle) {}
    Record(Record&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Record& operator=(Record&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { reset(); }

    // A copy of the catalogue entry with this model ID.
    static Result<Record> byId(uint32_t modelId) {
        CamData* handle = nullptr;
        const int32_t status = RKCamDataResetByID(modelId, &handle);
        if (status != StatusOk)
            return detail::statusError(status, detail::concat("no record for model ID ", detail::hexNumber(modelId, 8)));
        if (handle == nullptr) return detail::badAnswer("RKCamDataResetByID reported success without a record");
        return Record(handle);
    }

    // A copy of the catalogue entry that the name (or one of its alias names) finds.
    static Result<Record> byName(std::string_view name) {
        Result<std::string> text = detail::cName(name, "the model name");
        if (!text) return text.error();
        CamData* handle = nullptr;
        const int32_t status = RKCamDataResetByModelName(text->c_str(), &handle);
        if (status != StatusOk)
            return detail::statusError(status, detail::concat("no record for model name \"", *text, "\""));
        if (handle == nullptr) return detail::badAnswer("RKCamDataResetByModelName reported success without a record");
        return Record(handle);
    }

    // A record for the camera behind a host camera interface. When the catalogue
    // does not know the camera, the record keeps a reference to `camera`, which
    // must stay usable until this record is released.
    static Result<Record> fromCamera(HostCamera& camera, uint32_t connection) {
        CamData* handle = nullptr;
        const int32_t status = RKCamDataResetByConnection(&camera, connection, &handle);
        if (status != StatusOk) return detail::statusError(status, "no record for the connected camera");
        if (handle == nullptr) return detail::badAnswer("RKCamDataResetByConnection reported success without a record");
        return Record(handle);
    }

    CamData* handle() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Hands the record back to the caller, who must release it.
    CamData* detach() noexcept { return std::exchange(handle_, nullptr); }
    void reset() noexcept {
        if (handle_ != nullptr) RKCamDataRelease(std::exchange(handle_, nullptr));
    }

    // The raw bytes of one item: a size query, then the fill into a buffer of that
    // size. A size that changes between the two calls is reported as a bad answer.
    Result<std::vector<uint8_t>> item(uint32_t number) const {
        if (handle_ == nullptr) return detail::badArgument("the record is empty");
        const std::string what = detail::concat("item ", std::to_string(number));
        uint32_t size = 0;
        int32_t status = RKGetCamData(handle_, number, &size, nullptr);
        if (status != StatusOk) return detail::statusError(status, what);
        std::size_t capacity = size;
        if (number == items::kSizeEstimates) {
            if (size > items::kMaxSizeEstimatesBytes)
                return detail::badAnswer(
                    detail::concat(what, ": ", std::to_string(size), " bytes is more than any camera lists"));
            capacity = items::kMaxSizeEstimatesBytes;
        }
        // A zero-size item still gets a real buffer: null would be a size query.
        std::vector<uint8_t> bytes(capacity == 0 ? 1 : capacity);
        uint32_t written = size;
        status = RKGetCamData(handle_, number, &written, bytes.data());
        if (status != StatusOk) return detail::statusError(status, what);
        if (written != size)
            return detail::badAnswer(detail::concat(what, ": size ", std::to_string(size), " on the size query but ",
                                                    std::to_string(written), " when filled"));
        bytes.resize(size);
        return bytes;
    }

    Result<uint32_t> modelId() const { return u32Item(items::kModelId); }
    Result<std::string> modelName() const { return textItem(items::kModelName); }
    // The alias list as the record holds it: names separated by "," (often empty).
    Result<std::string> aliasNames() const { return textItem(items::kAliasNames); }
    Result<std::vector<std::string>> aliases() const {
        Result<std::string> list = aliasNames();
        if (!list) return list.error();
        return splitAliasNames(*list);
    }
    Result<uint16_t> item4Kind() const { return u16Item(items::kItem4Kind); }
    Result<uint16_t> item5Flag() const { return u16Item(items::kItem5Flag); }
    Result<uint16_t> item6Flag() const { return u16Item(items::kItem6Flag); }
    Result<uint32_t> imageSizeCount() const { return u32Item(items::kImageSizeCount); }
    Result<std::vector<ImageSize>> imageSizes() const {
        Result<std::vector<uint8_t>> bytes = item(items::kImageSizes);
        if (!bytes) return bytes.error();
        if (bytes->size() % items::kImageSizeSlot != 0)
            return detail::badAnswer(detail::concat("item 8: ", std::to_string(bytes->size()),
                                                    " bytes is no whole number of 72-byte slots"));
        std::vector<ImageSize> sizes;
        const std::span<const uint8_t> all(*bytes);
        for (std::size_t at = 0; at < all.size(); at += items::kImageSizeSlot) {
            const std::span<const uint8_t> slot = all.subspan(at, items::kImageSizeSlot);
            std::optional<std::string> label =
                detail::terminatedText(slot.subspan(items::kImageSizeLabel, items::kImageSizeLabelBytes));
            if (!label) return detail::badAnswer("item 8: a label without its terminating zero");
            sizes.push_back(ImageSize{std::move(*label), detail::readU32(slot, items::kImageSizeWidth),
                                      detail::readU32(slot, items::kImageSizeHeight)});
        }
        return sizes;
    }
    Result<uint16_t> item9Flag() const { return u16Item(items::kItem9Flag); }
    Result<uint32_t> item10Mask() const { return u32Item(items::kItem10Mask); }
    // Item 11 normalises the record's area in place, so this call may change it.
    Result<ThumbnailArea> thumbnailArea() const {
        Result<std::vector<uint8_t>> bytes = fixedItem(items::kThumbnailArea, items::kThumbnailAreaBytes);
        if (!bytes) return bytes.error();
        return ThumbnailArea{detail::readU32(*bytes, CAMDB_THUMBNAIL_AREA_LEFT_AT),
                             detail::readU32(*bytes, CAMDB_THUMBNAIL_AREA_RIGHT_AT),
                             detail::readU32(*bytes, CAMDB_THUMBNAIL_AREA_TOP_AT),
                             detail::readU32(*bytes, CAMDB_THUMBNAIL_AREA_BOTTOM_AT)};
    }
    Result<uint32_t> item12Flags() const { return u32Item(items::kItem12Flags); }
    Result<uint32_t> item13Nibbles() const { return u32Item(items::kItem13Nibbles); }
    Result<uint32_t> item14Level() const { return u32Item(items::kItem14Level); }
    Result<uint32_t> item15Flag() const { return u32Item(items::kItem15Flag); }
    Result<ThumbnailSize> thumbnailSize() const {
        Result<std::vector<uint8_t>> bytes = fixedItem(items::kThumbnailSize, items::kThumbnailSizeBytes);
        if (!bytes) return bytes.error();
        return ThumbnailSize{detail::readU32(*bytes, CAMDB_THUMBNAIL_WIDTH_AT),
                             detail::readU32(*bytes, CAMDB_THUMBNAIL_HEIGHT_AT)};
    }
    Result<uint32_t> item17Flag() const { return u32Item(items::kItem17Flag); }
    // Items 18 and 19 of a live record ask the camera.
    Result<uint32_t> sizeEstimateCount() const { return u32Item(items::kSizeEstimateCount); }
    Result<std::vector<SizeEstimate>> sizeEstimates() const {
        Result<std::vector<uint8_t>> bytes = item(items::kSizeEstimates);
        if (!bytes) return bytes.error();
        if (bytes->size() % items::kSizeEstimateEntry != 0)
            return detail::badAnswer(detail::concat("item 19: ", std::to_string(bytes->size()),
                                                    " bytes is no whole number of 7-byte entries"));
        std::vector<SizeEstimate> estimates;
        const std::span<const uint8_t> all(*bytes);
        for (std::size_t at = 0; at < all.size(); at += items::kSizeEstimateEntry) {
            const std::span<const uint8_t> entry = all.subspan(at, items::kSizeEstimateEntry);
            estimates.push_back(SizeEstimate{entry[items::kEstimateQuality], entry[items::kEstimateFormat],
                                             entry[items::kEstimateSize], detail::readU32(entry, items::kEstimateBytes)});
        }
        return estimates;
    }

    Result<Capabilities> capabilities() const {
        Capabilities c;
        Error error;
        if (!take(item4Kind(), c.item4Kind, error) || !take(item5Flag(), c.item5Flag, error) ||
            !take(item6Flag(), c.item6Flag, error) || !take(item9Flag(), c.item9Flag, error) ||
            !take(item10Mask(), c.item10Mask, error) || !take(item12Flags(), c.item12Flags, error) ||
            !take(item13Nibbles(), c.item13Nibbles, error) || !take(item14Level(), c.item14Level, error) ||
            !take(item15Flag(), c.item15Flag, error) || !take(item17Flag(), c.item17Flag, error))
            return error;
        return c;
    }

private:
    template <class T>
    static bool take(Result<T>&& result, T& out, Error& error) {
        if (!result) {
            error = result.error();
            return false;
        }
        out = *result;
        return true;
    }

    Result<std::vector<uint8_t>> fixedItem(uint32_t number, std::size_t expected) const {
        Result<std::vector<uint8_t>> bytes = item(number);
        if (bytes && bytes->size() != expected)
            return detail::badAnswer(detail::concat("item ", std::to_string(number), ": ", std::to_string(bytes->size()),
                                                    " bytes instead of ", std::to_string(expected)));
        return bytes;
    }
    Result<uint32_t> u32Item(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = fixedItem(number, items::kU32Bytes);
        if (!bytes) return bytes.error();
        return detail::readU32(*bytes, 0);
    }
    Result<uint16_t> u16Item(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = fixedItem(number, items::kU16Bytes);
        if (!bytes) return bytes.error();
        return static_cast<uint16_t>((*bytes)[0] | ((*bytes)[1] << 8));
    }
    Result<std::string> textItem(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = item(number);
        if (!bytes) return bytes.error();
        // The whole item is the text and its one terminating zero.
        if (bytes->empty() || bytes->back() != 0 ||
            std::memchr(bytes->data(), 0, bytes->size()) != &bytes->back())
            return detail::badAnswer(detail::concat("item ", std::to_string(number), ": not one zero-terminated text"));
        return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size() - 1);
    }

    CamData* handle_ = nullptr;
};

// ---------------------------------------------------------------------------------
// The catalogue and the model-name list

// The model IDs of the catalogue in catalogue order.
inline Result<std::vector<uint32_t>> modelIds() {
    // Far more than any catalogue; only guards against an enumeration that never ends.
    constexpr uint32_t kPositionLimit = 0x10000;
    std::vector<uint32_t> ids;
    for (uint32_t position = 0; position < kPositionLimit; ++position) {
        uint32_t id = 0;
        const int32_t status = RKEnumCamModelID(position, &id);
        if (status == StatusNoMoreItems) return ids;
        if (status != StatusOk)
            return detail::statusError(status, detail::concat("RKEnumCamModelID at position ", std::to_string(position)));
        ids.push_back(id);
    }
    return detail::badAnswer(
        detail::concat("RKEnumCamModelID did not end within ", std::to_string(kPositionLimit), " positions"));
}

// The model-name list, in list order.
inline Result<std::vector<std::string>> modelNames() {
    uint32_t count = 0;
    int32_t status = CDEnumCamModelName(&count, nullptr);
    if (status != StatusOk) return detail::statusError(status, "CDEnumCamModelName size query");
    // The buffer size is computed in size_t from a 32-bit count: bound it first so
    // that 4 + 260 * count cannot wrap on a 32-bit host.
    constexpr uint32_t kCountLimit = 0x100000;
    if (count > kCountLimit)
        return detail::badAnswer(detail::concat("CDEnumCamModelName reports ", std::to_string(count), " names"));
    std::vector<uint8_t> buffer(name_list::kCountBytes + name_list::kSlotBytes * count);
    uint32_t filled = count;
    status = CDEnumCamModelName(&filled, buffer.data());
    if (status != StatusOk) return detail::statusError(status, "CDEnumCamModelName");
    if (filled != count || detail::readU32(buffer, 0) != count)
        return detail::badAnswer("CDEnumCamModelName: the count changed between the size query and the list");
    std::vector<std::string> names;
    const std::span<const uint8_t> all(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<std::string> name =
            detail::terminatedText(all.subspan(name_list::kCountBytes + name_list::kSlotBytes * i, name_list::kSlotBytes));
        if (!name)
            return detail::badAnswer(
                detail::concat("CDEnumCamModelName: slot ", std::to_string(i), " has no terminating zero"));
        names.push_back(std::move(*name));
    }
    return names;
}

// The names of the catalogue's cameras that some vendor property answers although
// the model-name list does not hold them: a combined model name, the names it joins,
// a model the list leaves out. Catalogue order; for each model the joined names,
// then the model name, then its alias names, each once. A name counts as answered
// when CDGetDevicePropDesc answers it for a registered code in some mode
// (camdb/properties.hpp), a null mode pointer included.
inline Result<std::vector<std::string>> unlistedRowKeys() {
    Result<std::vector<std::string>> listed = modelNames();
    if (!listed) return listed;
    Result<std::vector<uint32_t>> ids = modelIds();
    if (!ids) return ids.error();
    auto answered = [](const std::string& name) {
        for (const PropertyInfo& property : properties) {
            if (!property.described) continue;
            uint32_t size = 0;
            if (CDGetDevicePropDesc(name.c_str(), property.code, &size, nullptr, nullptr) == StatusOk) return true;
            for (int32_t mode : propertyModes)
                if (CDGetDevicePropDesc(name.c_str(), property.code, &size, nullptr, &mode) == StatusOk) return true;
        }
        return false;
    };
    std::vector<std::string> keys;
    auto add = [&](const std::string& name) {
        for (const std::vector<std::string>* known : {&*listed, &keys})
            for (const std::string& k : *known)
                if (k == name) return;
        if (!name.empty() && answered(name)) keys.push_back(name);
    };
    for (uint32_t id : *ids) {
        Result<Record> record = Record::byId(id);
        if (!record) return record.error();
        Result<std::string> name = record->modelName();
        if (!name) return name.error();
        Result<std::vector<std::string>> aliases = record->aliases();
        if (!aliases) return aliases.error();
        for (std::size_t start = 0;;) {  // the names a combined name joins with ", "
            const std::size_t end = name->find(", ", start);
            if (end == std::string::npos) {
                if (start > 0) add(name->substr(start));
                break;
            }
            add(name->substr(start, end - start));
            start = end + 2;
        }
        add(*name);
        for (const std::string& alias : *aliases) add(alias);
    }
    return keys;
}

// ---------------------------------------------------------------------------------
// Vendor properties

// The raw DevicePropDesc dataset of a property for a model name. A mode of
// std::nullopt passes a null mode pointer, which some properties tell from 0.
inline Result<std::vector<uint8_t>> describePropertyRaw(std::string_view model, uint32_t code,
                                                        std::optional<int32_t> mode = std::nullopt) {
    return detail::askProperty(&CDGetDevicePropDesc, "CDGetDevicePropDesc", model, code, mode);
}

// The decoded description of a property for a model name.
inline Result<PropertyDescription> describeProperty(std::string_view model, uint32_t code,
                                                    std::optional<int32_t> mode = std::nullopt) {
    Result<std::vector<uint8_t>> bytes = describePropertyRaw(model, code, mode);
    if (!bytes) return bytes.error();
    return decodeDescription(*bytes, code);
}

// The raw bare value of a property that has a fixed value per model.
inline Result<std::vector<uint8_t>> propertyValueRaw(std::string_view model, uint32_t code) {
    return detail::askProperty(&CDGetDevicePropValue, "CDGetDevicePropValue", model, code, std::nullopt);
}

// The bare value decoded as `type`, the data type that the description gives.
inline Result<PropertyValue> propertyValue(std::string_view model, uint32_t code, DataType type) {
    Result<std::vector<uint8_t>> bytes = propertyValueRaw(model, code);
    if (!bytes) return bytes.error();
    return parsePropertyValue(*bytes, type);
}

}  // namespace camdb

#endif  // CAMDB_CAMDB_HPP
