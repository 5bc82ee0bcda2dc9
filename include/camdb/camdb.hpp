// camdb.hpp: a header-only C++20 layer over the camdb C API.
//
// It calls only the nine exported functions of camdb/camdb.h, so it works the same
// against libcamdb.so and against camdb.dll through its import library.
//
// - camdb::Record owns one record (move-only, released exactly once) and reads its
//   items as typed values; the size query and the fill are done inside.
// - camdb::modelIds(), camdb::modelNames(): the catalogue and the model-name list.
// - camdb::describeProperty(), camdb::propertyValue(): the vendor-property answers,
//   raw or decoded by camdb::PropertyDescription / camdb::parsePropertyValue.
//
// Every call that can fail returns a camdb::Result<T>: either the value or a
// camdb::Error (the library's status, a refused argument, or an answer that does not
// hold together). Result::value() on an error throws camdb::Failure when exceptions
// are enabled, and aborts otherwise; check ok() first to stay exception-free.
#ifndef CAMDB_CAMDB_HPP
#define CAMDB_CAMDB_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#if defined(__cpp_exceptions)
#include <stdexcept>
#endif

#include "camdb/camdb.h"

class HostCamera;

namespace camdb {

// ---------------------------------------------------------------------------------
// Errors and results

namespace detail {
// Joins message pieces by appending. (GCC 12 warns falsely, -Wrestrict at -O3, on
// "literal" + std::string, which a host building with -Werror would trip over.)
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
    std::string out;
    (out.append(std::string_view(pieces)), ...);
    return out;
}
}  // namespace detail

enum class ErrorKind {
    Status,       // the library (or the host camera behind a live record) refused
    BadArgument,  // the layer refused an argument before calling the library
    BadAnswer,    // the library's answer is truncated or inconsistent
};

struct Error {
    ErrorKind kind = ErrorKind::Status;
    int32_t status = StatusNotAvailable;  // the library's status for ErrorKind::Status
    std::string message;
};

// "StatusOk", "StatusNotAvailable", "StatusNoMoreItems" or "host status N".
inline std::string statusName(int32_t status) {
    switch (status) {
        case StatusOk: return "StatusOk";
        case StatusNotAvailable: return "StatusNotAvailable";
        case StatusNoMoreItems: return "StatusNoMoreItems";
        default: return detail::concat("host status ", std::to_string(status));
    }
}

inline Error statusError(int32_t status, std::string what) {
    return Error{ErrorKind::Status, status, detail::concat(what, ": ", statusName(status))};
}
inline Error badArgument(std::string what) { return Error{ErrorKind::BadArgument, 0, std::move(what)}; }
inline Error badAnswer(std::string what) { return Error{ErrorKind::BadAnswer, 0, std::move(what)}; }

#if defined(__cpp_exceptions)
// Thrown by Result::value() on an error.
class Failure : public std::runtime_error {
public:
    explicit Failure(Error error) : std::runtime_error(error.message), error_(std::move(error)) {}
    const Error& error() const noexcept { return error_; }

private:
    Error error_;
};
#endif

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // 0 when ok; the library status of a Status error; StatusNotAvailable otherwise.
    int32_t status() const noexcept {
        if (ok()) return StatusOk;
        const Error& e = std::get<1>(state_);
        return e.kind == ErrorKind::Status ? e.status : StatusNotAvailable;
    }

    // Only on an error (checked: asking a good result for its error is a bug).
    const Error& error() const {
        if (ok()) raise(badArgument("camdb::Result::error() called on a value"));
        return std::get<1>(state_);
    }

    T& value() & {
        check();
        return std::get<0>(state_);
    }
    const T& value() const& {
        check();
        return std::get<0>(state_);
    }
    T&& value() && {
        check();
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T valueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

private:
    void check() const {
        if (!ok()) raise(std::get<1>(state_));
    }
    [[noreturn]] static void raise(const Error& error) {
#if defined(__cpp_exceptions)
        throw Failure(error);
#else
        std::fprintf(stderr, "camdb: %s\n", error.message.c_str());
        std::abort();
#endif
    }

    std::variant<T, Error> state_;
};

// ---------------------------------------------------------------------------------
// Little-endian reading with an overflow-safe bound check before every read

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) noexcept : bytes_(bytes) {}

    std::size_t offset() const noexcept { return offset_; }
    std::size_t remaining() const noexcept { return bytes_.size() - offset_; }
    // offset_ never passes the end, so size - offset cannot wrap.
    bool has(std::size_t needed) const noexcept { return needed <= bytes_.size() - offset_; }

    bool u8(uint8_t& out) noexcept {
        if (!has(1)) return false;
        out = bytes_[offset_++];
        return true;
    }
    bool u16(uint16_t& out) noexcept {
        if (!has(2)) return false;
        out = static_cast<uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return true;
    }
    bool u32(uint32_t& out) noexcept {
        if (!has(4)) return false;
        out = static_cast<uint32_t>(bytes_[offset_]) | (static_cast<uint32_t>(bytes_[offset_ + 1]) << 8) |
              (static_cast<uint32_t>(bytes_[offset_ + 2]) << 16) | (static_cast<uint32_t>(bytes_[offset_ + 3]) << 24);
        offset_ += 4;
        return true;
    }
    bool take(std::size_t count, std::span<const uint8_t>& out) noexcept {
        if (!has(count)) return false;
        out = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t offset_ = 0;
};

inline uint32_t readU32(std::span<const uint8_t> bytes, std::size_t at) noexcept {
    uint32_t v = 0;
    ByteReader r(bytes);
    std::span<const uint8_t> skipped;
    if (r.take(at, skipped)) r.u32(v);
    return v;
}

// "0x0001D00A"-style hex of a number with the given number of digits.
inline std::string hexNumber(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// ---------------------------------------------------------------------------------
// Layouts of the record items

namespace items {
inline constexpr uint32_t kModelId = 1;
inline constexpr uint32_t kModelName = 2;
inline constexpr uint32_t kAliasNames = 3;
inline constexpr uint32_t kItem4Kind = 4;
inline constexpr uint32_t kItem5Flag = 5;
inline constexpr uint32_t kItem6Flag = 6;
inline constexpr uint32_t kImageSizeCount = 7;
inline constexpr uint32_t kImageSizes = 8;
inline constexpr uint32_t kItem9Flag = 9;
inline constexpr uint32_t kItem10Mask = 10;
inline constexpr uint32_t kThumbnailArea = 11;
inline constexpr uint32_t kItem12Flags = 12;
inline constexpr uint32_t kItem13Nibbles = 13;
inline constexpr uint32_t kItem14Level = 14;
inline constexpr uint32_t kItem15Flag = 15;
inline constexpr uint32_t kThumbnailSize = 16;
inline constexpr uint32_t kItem17Flag = 17;
inline constexpr uint32_t kSizeEstimateCount = 18;
inline constexpr uint32_t kSizeEstimates = 19;
inline constexpr uint32_t kFirst = 1;
inline constexpr uint32_t kLast = 19;

// One slot of item 8.
inline constexpr std::size_t kImageSizeSlot = 72;
inline constexpr std::size_t kImageSizeLabel = 0;
inline constexpr std::size_t kImageSizeLabelBytes = 64;
inline constexpr std::size_t kImageSizeWidth = 64;
inline constexpr std::size_t kImageSizeHeight = 68;

// One packed entry of item 19.
inline constexpr std::size_t kSizeEstimateEntry = 7;
inline constexpr std::size_t kEstimateQuality = 0;
inline constexpr std::size_t kEstimateFormat = 1;
inline constexpr std::size_t kEstimateSize = 2;
inline constexpr std::size_t kEstimateBytes = 3;

// Item 19 of a live record is asked of the camera afresh for the fill, and the
// camera may then list more entries than on the size query. Its list length is a
// 16-bit reply (an 8-byte header, 6 bytes an entry), which bounds the answer; the
// fill gets room for the longest, so a changed list cannot overrun the buffer.
inline constexpr std::size_t kMaxSizeEstimatesBytes = kSizeEstimateEntry * ((0xFFFF - 8) / 6);

inline constexpr std::size_t kThumbnailAreaBytes = 16;  // Left, Right, Top, Bottom
inline constexpr std::size_t kThumbnailSizeBytes = 8;   // width, height
}  // namespace items

// The name buffer of CDEnumCamModelName.
namespace name_list {
inline constexpr std::size_t kCountBytes = 4;
inline constexpr std::size_t kSlotBytes = 260;
}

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
        if (status != StatusOk) return statusError(status, detail::concat("no record for model ID ", hexNumber(modelId, 8)));
        if (handle == nullptr) return badAnswer("RKCamDataResetByID reported success without a record");
        return Record(handle);
    }

    // A copy of the catalogue entry that the name (or one of its alias names) finds.
    static Result<Record> byName(std::string_view name) {
        Result<std::string> text = detail::cName(name, "the model name");
        if (!text) return text.error();
        CamData* handle = nullptr;
        const int32_t status = RKCamDataResetByModelName(text->c_str(), &handle);
        if (status != StatusOk) return statusError(status, detail::concat("no record for model name \"", *text, "\""));
        if (handle == nullptr) return badAnswer("RKCamDataResetByModelName reported success without a record");
        return Record(handle);
    }

    // A record for the camera behind a host camera interface. When the catalogue
    // does not know the camera, the record keeps a reference to `camera`, which
    // must stay usable until this record is released.
    static Result<Record> fromCamera(HostCamera& camera, uint32_t connection) {
        CamData* handle = nullptr;
        const int32_t status = RKCamDataResetByConnection(&camera, connection, &handle);
        if (status != StatusOk) return statusError(status, "no record for the connected camera");
        if (handle == nullptr) return badAnswer("RKCamDataResetByConnection reported success without a record");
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
        if (handle_ == nullptr) return badArgument("the record is empty");
        const std::string what = detail::concat("item ", std::to_string(number));
        uint32_t size = 0;
        int32_t status = RKGetCamData(handle_, number, &size, nullptr);
        if (status != StatusOk) return statusError(status, what);
        std::size_t capacity = size;
        if (number == items::kSizeEstimates) {
            if (size > items::kMaxSizeEstimatesBytes)
                return badAnswer(detail::concat(what, ": ", std::to_string(size), " bytes is more than any camera lists"));
            capacity = items::kMaxSizeEstimatesBytes;
        }
        // A zero-size item still gets a real buffer: null would be a size query.
        std::vector<uint8_t> bytes(capacity == 0 ? 1 : capacity);
        uint32_t written = size;
        status = RKGetCamData(handle_, number, &written, bytes.data());
        if (status != StatusOk) return statusError(status, what);
        if (written != size)
            return badAnswer(detail::concat(what, ": size ", std::to_string(size), " on the size query but ",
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
            return badAnswer(detail::concat("item 8: ", std::to_string(bytes->size()),
                                            " bytes is no whole number of 72-byte slots"));
        std::vector<ImageSize> sizes;
        const std::span<const uint8_t> all(*bytes);
        for (std::size_t at = 0; at < all.size(); at += items::kImageSizeSlot) {
            const std::span<const uint8_t> slot = all.subspan(at, items::kImageSizeSlot);
            std::optional<std::string> label =
                detail::terminatedText(slot.subspan(items::kImageSizeLabel, items::kImageSizeLabelBytes));
            if (!label) return badAnswer("item 8: a label without its terminating zero");
            sizes.push_back(ImageSize{std::move(*label), readU32(slot, items::kImageSizeWidth),
                                      readU32(slot, items::kImageSizeHeight)});
        }
        return sizes;
    }
    Result<uint16_t> item9Flag() const { return u16Item(items::kItem9Flag); }
    Result<uint32_t> item10Mask() const { return u32Item(items::kItem10Mask); }
    // Item 11 normalises the record's area in place, so this call may change it.
    Result<ThumbnailArea> thumbnailArea() const {
        Result<std::vector<uint8_t>> bytes = fixedItem(items::kThumbnailArea, items::kThumbnailAreaBytes);
        if (!bytes) return bytes.error();
        return ThumbnailArea{readU32(*bytes, 0), readU32(*bytes, 4), readU32(*bytes, 8), readU32(*bytes, 12)};
    }
    Result<uint32_t> item12Flags() const { return u32Item(items::kItem12Flags); }
    Result<uint32_t> item13Nibbles() const { return u32Item(items::kItem13Nibbles); }
    Result<uint32_t> item14Level() const { return u32Item(items::kItem14Level); }
    Result<uint32_t> item15Flag() const { return u32Item(items::kItem15Flag); }
    Result<ThumbnailSize> thumbnailSize() const {
        Result<std::vector<uint8_t>> bytes = fixedItem(items::kThumbnailSize, items::kThumbnailSizeBytes);
        if (!bytes) return bytes.error();
        return ThumbnailSize{readU32(*bytes, 0), readU32(*bytes, 4)};
    }
    Result<uint32_t> item17Flag() const { return u32Item(items::kItem17Flag); }
    // Items 18 and 19 of a live record ask the camera.
    Result<uint32_t> sizeEstimateCount() const { return u32Item(items::kSizeEstimateCount); }
    Result<std::vector<SizeEstimate>> sizeEstimates() const {
        Result<std::vector<uint8_t>> bytes = item(items::kSizeEstimates);
        if (!bytes) return bytes.error();
        if (bytes->size() % items::kSizeEstimateEntry != 0)
            return badAnswer(detail::concat("item 19: ", std::to_string(bytes->size()),
                                            " bytes is no whole number of 7-byte entries"));
        std::vector<SizeEstimate> estimates;
        const std::span<const uint8_t> all(*bytes);
        for (std::size_t at = 0; at < all.size(); at += items::kSizeEstimateEntry) {
            const std::span<const uint8_t> entry = all.subspan(at, items::kSizeEstimateEntry);
            estimates.push_back(SizeEstimate{entry[items::kEstimateQuality], entry[items::kEstimateFormat],
                                             entry[items::kEstimateSize], readU32(entry, items::kEstimateBytes)});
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
            return badAnswer(detail::concat("item ", std::to_string(number), ": ", std::to_string(bytes->size()),
                                            " bytes instead of ", std::to_string(expected)));
        return bytes;
    }
    Result<uint32_t> u32Item(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = fixedItem(number, 4);
        if (!bytes) return bytes.error();
        return readU32(*bytes, 0);
    }
    Result<uint16_t> u16Item(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = fixedItem(number, 2);
        if (!bytes) return bytes.error();
        return static_cast<uint16_t>((*bytes)[0] | ((*bytes)[1] << 8));
    }
    Result<std::string> textItem(uint32_t number) const {
        Result<std::vector<uint8_t>> bytes = item(number);
        if (!bytes) return bytes.error();
        // The whole item is the text and its one terminating zero.
        if (bytes->empty() || bytes->back() != 0 ||
            std::memchr(bytes->data(), 0, bytes->size()) != &bytes->back())
            return badAnswer(detail::concat("item ", std::to_string(number), ": not one zero-terminated text"));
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
        if (status != StatusOk) return statusError(status, detail::concat("RKEnumCamModelID at position ", std::to_string(position)));
        ids.push_back(id);
    }
    return badAnswer(detail::concat("RKEnumCamModelID did not end within ", std::to_string(kPositionLimit), " positions"));
}

// The model-name list, in list order.
inline Result<std::vector<std::string>> modelNames() {
    uint32_t count = 0;
    int32_t status = CDEnumCamModelName(&count, nullptr);
    if (status != StatusOk) return statusError(status, "CDEnumCamModelName size query");
    // The buffer size is computed in size_t from a 32-bit count: bound it first so
    // that 4 + 260 * count cannot wrap on a 32-bit host.
    constexpr uint32_t kCountLimit = 0x100000;
    if (count > kCountLimit) return badAnswer(detail::concat("CDEnumCamModelName reports ", std::to_string(count), " names"));
    std::vector<uint8_t> buffer(name_list::kCountBytes + name_list::kSlotBytes * count);
    uint32_t filled = count;
    status = CDEnumCamModelName(&filled, buffer.data());
    if (status != StatusOk) return statusError(status, "CDEnumCamModelName");
    if (filled != count || readU32(buffer, 0) != count)
        return badAnswer("CDEnumCamModelName: the count changed between the size query and the list");
    std::vector<std::string> names;
    const std::span<const uint8_t> all(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<std::string> name =
            detail::terminatedText(all.subspan(name_list::kCountBytes + name_list::kSlotBytes * i, name_list::kSlotBytes));
        if (!name) return badAnswer(detail::concat("CDEnumCamModelName: slot ", std::to_string(i), " has no terminating zero"));
        names.push_back(std::move(*name));
    }
    return names;
}

// ---------------------------------------------------------------------------------
// DevicePropDesc datasets

enum class DataType : uint16_t {
    UInt8 = 0x0002,
    UInt16 = 0x0004,
    UInt32 = 0x0006,
    AUInt32 = 0x4006,
    Str = 0xFFFF,
};

enum class Form : uint8_t {
    None = 0x00,
    Enumeration = 0x02,
};

inline const char* dataTypeName(DataType type) {
    switch (type) {
        case DataType::UInt8: return "UINT8";
        case DataType::UInt16: return "UINT16";
        case DataType::UInt32: return "UINT32";
        case DataType::AUInt32: return "AUINT32";
        case DataType::Str: return "STR";
    }
    return "?";
}

// The byte width of a scalar type; 0 for the array and text types.
inline std::size_t scalarWidth(DataType type) {
    switch (type) {
        case DataType::UInt8: return 1;
        case DataType::UInt16: return 2;
        case DataType::UInt32: return 4;
        default: return 0;
    }
}

// The text value of this library's STR properties: a counted name field of fixed
// width, one count byte (characters + 1) and 260 bytes of 8-bit characters, zero
// after the name.
namespace counted_name {
inline constexpr std::size_t kTextBytes = 260;
inline constexpr std::size_t kFieldBytes = 1 + kTextBytes;
}

namespace dataset {
inline constexpr std::size_t kHeadBytes = 5;  // code u16, data type u16, get/set u8
inline constexpr uint8_t kGetOnly = 0x00;
inline constexpr uint8_t kGetSet = 0x01;
}

// One value of a property: a number (UINT8, UINT16, UINT32), an array (AUINT32) or a
// text (STR); the members that the type does not use stay empty.
struct PropertyValue {
    DataType type = DataType::UInt8;
    uint32_t number = 0;
    std::vector<uint32_t> elements;
    std::string text;
    bool operator==(const PropertyValue&) const = default;
};

namespace detail {

inline Error truncated(const char* what, std::size_t at, std::string_view more = {}) {
    return badAnswer(concat("truncated dataset: ", what, " at offset ", std::to_string(at), more));
}

inline Error inconsistent(const char* what, std::size_t at, std::string_view more) {
    return badAnswer(concat("inconsistent dataset: ", what, " at offset ", std::to_string(at), more));
}

inline Result<PropertyValue> readValue(ByteReader& in, DataType type, const char* what) {
    PropertyValue value;
    value.type = type;
    const std::size_t at = in.offset();
    switch (type) {
        case DataType::UInt8: {
            uint8_t v = 0;
            if (!in.u8(v)) return truncated(what, at);
            value.number = v;
            return value;
        }
        case DataType::UInt16: {
            uint16_t v = 0;
            if (!in.u16(v)) return truncated(what, at);
            value.number = v;
            return value;
        }
        case DataType::UInt32: {
            if (!in.u32(value.number)) return truncated(what, at);
            return value;
        }
        case DataType::AUInt32: {
            uint32_t count = 0;
            if (!in.u32(count)) return truncated(what, at);
            // Divide instead of multiplying: 4 * count may wrap a 32-bit size_t.
            if (count > in.remaining() / 4)
                return truncated(what, at,
                                 concat(" counts ", std::to_string(count), " elements, ",
                                        std::to_string(in.remaining()), " bytes remain"));
            value.elements.resize(count);
            for (uint32_t& e : value.elements) in.u32(e);
            return value;
        }
        case DataType::Str: {
            std::span<const uint8_t> field;
            if (!in.take(counted_name::kFieldBytes, field)) return truncated(what, at);
            const std::size_t count = field[0];
            const std::span<const uint8_t> chars = field.subspan(1);
            if (count == 0)
                return inconsistent(what, at, " has the count 0 (a name counts its terminating zero)");
            const void* zero = std::memchr(chars.data(), 0, chars.size());
            const std::size_t length =
                zero == nullptr ? chars.size() : static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - chars.data());
            if (length + 1 != count)
                return inconsistent(what, at,
                                    concat(" counts ", std::to_string(count), " but holds ", std::to_string(length),
                                           " characters and a zero"));
            for (std::size_t i = count; i < chars.size(); ++i)
                if (chars[i] != 0)
                    return inconsistent(what, at, " has bytes after its name");
            value.text.assign(reinterpret_cast<const char*>(chars.data()), length);
            return value;
        }
    }
    return badAnswer(detail::concat("unsupported data type ", hexNumber(static_cast<uint16_t>(type), 4)));
}

inline bool knownDataType(uint16_t type) {
    switch (static_cast<DataType>(type)) {
        case DataType::UInt8:
        case DataType::UInt16:
        case DataType::UInt32:
        case DataType::AUInt32:
        case DataType::Str: return true;
    }
    return false;
}

}  // namespace detail

// The bare answer of the value function, decoded as `type` (the data type that the
// property's description gives). Every byte must belong to the value.
inline Result<PropertyValue> parsePropertyValue(std::span<const uint8_t> bytes, DataType type) {
    if (!detail::knownDataType(static_cast<uint16_t>(type)))
        return badArgument(detail::concat("unsupported data type ", hexNumber(static_cast<uint16_t>(type), 4)));
    ByteReader in(bytes);
    Result<PropertyValue> value = detail::readValue(in, type, "the value");
    if (!value) return value;
    if (in.remaining() != 0)
        return badAnswer(detail::concat("inconsistent value: ", std::to_string(in.remaining()), " bytes after the ",
                                        dataTypeName(type), " value"));
    return value;
}

// A decoded DevicePropDesc dataset.
struct PropertyDescription {
    uint16_t code = 0;
    DataType dataType = DataType::UInt8;
    bool settable = false;  // get/set 0x01; get only 0x00
    PropertyValue factoryDefault;
    PropertyValue current;
    Form form = Form::None;
    std::vector<PropertyValue> enumeration;
    std::size_t datasetBytes = 0;   // the dataset proper
    std::size_t trailingZeros = 0;  // zero bytes after it that the answer's size includes

    // Decodes a whole answer. Refuses, with a message naming the offset, a dataset
    // that ends early, a type or form this library never writes, a get/set byte
    // other than 0 or 1, a malformed counted name, and non-zero bytes after the
    // dataset.
    static Result<PropertyDescription> parse(std::span<const uint8_t> bytes) {
        ByteReader in(bytes);
        PropertyDescription d;
        uint16_t type = 0;
        uint8_t access = 0;
        if (!in.u16(d.code) || !in.u16(type) || !in.u8(access)) return detail::truncated("the dataset head", 0);
        if (!detail::knownDataType(type))
            return badAnswer(detail::concat("unsupported data type ", hexNumber(type, 4), " at offset 2"));
        d.dataType = static_cast<DataType>(type);
        if (access != dataset::kGetOnly && access != dataset::kGetSet)
            return badAnswer(detail::concat("inconsistent dataset: get/set byte ", hexNumber(access, 2), " at offset 4"));
        d.settable = access == dataset::kGetSet;

        Result<PropertyValue> factoryDefault = detail::readValue(in, d.dataType, "FactoryDefaultValue");
        if (!factoryDefault) return factoryDefault.error();
        d.factoryDefault = std::move(*factoryDefault);
        Result<PropertyValue> current = detail::readValue(in, d.dataType, "CurrentValue");
        if (!current) return current.error();
        d.current = std::move(*current);

        const std::size_t formAt = in.offset();
        uint8_t form = 0;
        if (!in.u8(form)) return detail::truncated("FormFlag", formAt);
        if (form == static_cast<uint8_t>(Form::Enumeration)) {
            d.form = Form::Enumeration;
            const std::size_t countAt = in.offset();
            uint16_t count = 0;
            if (!in.u16(count)) return detail::truncated("NumberOfValues", countAt);
            for (uint16_t i = 0; i < count; ++i) {
                const std::string what =
                    detail::concat("enumeration value ", std::to_string(i + 1), " of ", std::to_string(count));
                Result<PropertyValue> v = detail::readValue(in, d.dataType, what.c_str());
                if (!v) return v.error();
                d.enumeration.push_back(std::move(*v));
            }
        } else if (form != static_cast<uint8_t>(Form::None)) {
            return badAnswer(
                detail::concat("unsupported form flag ", hexNumber(form, 2), " at offset ", std::to_string(formAt)));
        }
        d.datasetBytes = in.offset();
        std::span<const uint8_t> rest;
        in.take(in.remaining(), rest);
        for (std::size_t i = 0; i < rest.size(); ++i)
            if (rest[i] != 0)
                return badAnswer(detail::concat("inconsistent dataset: byte ", std::to_string(d.datasetBytes + i),
                                                " after the dataset is not zero"));
        d.trailingZeros = rest.size();
        return d;
    }
};

// ---------------------------------------------------------------------------------
// Vendor properties

namespace detail {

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

// The raw DevicePropDesc dataset of a property for a model name. A mode of
// std::nullopt passes a null mode pointer, which some properties tell from 0.
inline Result<std::vector<uint8_t>> describePropertyRaw(std::string_view model, uint32_t code,
                                                        std::optional<int32_t> mode = std::nullopt) {
    return detail::askProperty(&CDGetDevicePropDesc, "CDGetDevicePropDesc", model, code, mode);
}

// Decodes the answer to a description request for `code`. Beyond the checks of
// PropertyDescription::parse, refuses an answer about another property code and an
// answer whose bytes were reported but never written (every dataset starts with its
// non-zero code, so an all-zero answer is none).
inline Result<PropertyDescription> decodeDescription(std::span<const uint8_t> bytes, uint32_t code) {
    bool allZero = true;
    for (uint8_t b : bytes) allZero = allZero && b == 0;
    if (allZero && !bytes.empty())
        return badAnswer(detail::concat("the library reported ", std::to_string(bytes.size()), " bytes for ",
                                        hexNumber(code & 0xFFFF, 4), " but wrote none of them"));
    Result<PropertyDescription> d = PropertyDescription::parse(bytes);
    if (d && d->code != (code & 0xFFFF))
        return badAnswer(
            detail::concat("the dataset describes ", hexNumber(d->code, 4), ", not ", hexNumber(code & 0xFFFF, 4)));
    return d;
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
