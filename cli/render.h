// Text and JSON forms of what the inspector reads through camdb.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "camdb/camdb.hpp"
#include "items.h"

namespace inspector {

using Json = nlohmann::ordered_json;

// ---- plain text

std::string hex(uint32_t value, int digits);
std::string groupedDecimal(uint64_t value);  // 1048576 -> "1,048,576"
std::string modeText(std::optional<int32_t> mode);  // "none", "4", "0x7FFE"
std::string quotedText(std::string_view text);
std::string sizeCodeText(uint8_t code);  // "1 Middle/Medium1"
std::string hexBytes(std::span<const uint8_t> bytes, std::size_t indent);  // 16 per line

// Columns of text, each left- or right-aligned to its widest cell, two blanks apart,
// no blanks at the end of a line.
class Table {
public:
    enum Align { Left, Right };
    explicit Table(std::vector<std::pair<std::string, Align>> columns);
    void add(std::vector<std::string> cells);
    std::string render() const;

private:
    std::vector<std::pair<std::string, Align>> columns_;
    std::vector<std::vector<std::string>> rows_;
};

// The numbered, labelled items of a record.
std::string recordText(const RecordView& record);

// The labelled fields of a description, two blanks in; the value line and the raw
// bytes only when given.
struct PropertyAnswer {
    camdb::PropertyDescription description;
    std::vector<uint8_t> bytes;
    std::optional<camdb::PropertyValue> value;
    std::vector<uint8_t> valueBytes;
};
std::string propertyText(const PropertyAnswer& answer, bool showBytes);

std::string valueText(const camdb::PropertyValue& value, std::size_t indent);

// ---- JSON

// Every JSON output starts with "format": "camdb-<output>/<version>"; the version
// goes up with any change of the output's shape (docs/json.md, docs/schemas/).
inline constexpr std::string_view kDumpFormat = "camdb-dump/2";
inline constexpr std::string_view kModelsFormat = "camdb-models/1";
inline constexpr std::string_view kNamesFormat = "camdb-names/1";
inline constexpr std::string_view kRecordFormat = "camdb-record/1";
inline constexpr std::string_view kPropsFormat = "camdb-props/2";
inline constexpr std::string_view kPropFormat = "camdb-prop/2";
inline constexpr std::string_view kMatrixFormat = "camdb-matrix/1";
inline constexpr std::string_view kCodesFormat = "camdb-codes/1";
inline constexpr std::string_view kKeysFormat = "camdb-keys/1";
inline constexpr std::string_view kErrorFormat = "camdb-error/2";
Json formatted(std::string_view format);  // {"format": format}

// A model ID as every output writes it: "0x70333053".
Json modelIdJson(uint32_t modelId);

std::string hexString(std::span<const uint8_t> bytes);  // "0AD00200"
Json modeJson(std::optional<int32_t> mode);
Json recordJson(const RecordView& record);
Json imageSizesJson(const std::vector<camdb::ImageSize>& sizes);
Json valueJson(const camdb::PropertyValue& value);
Json descriptionJson(const camdb::PropertyDescription& description);

}  // namespace inspector
