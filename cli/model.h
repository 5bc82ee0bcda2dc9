// The database as the inspector reads it through camdb.hpp, once, into plain values:
// the catalogue's records by item, the model-name list, the row keys and the record
// each finds, every answer of both property calls by code and mode, and the intended
// gaps. `camdb dump` prints it as JSON, the catalogue page renders it as HTML and
// embeds that JSON for its script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/camdb.hpp"
#include "items.h"
#include "render.h"

namespace inspector {

// One answer of either property call: the library's refusal, a failure of the call
// itself, or the bytes it wrote.
struct Answer {
    std::optional<int32_t> refusal;  // the library's status, when it gave no answer
    std::string failure;             // what went wrong beside a status
    std::vector<uint8_t> bytes;

    bool answered() const { return !refusal && failure.empty(); }
    bool operator==(const Answer&) const = default;
};

// A group of modes (in the order of kModes) whose descriptions are the same answer.
struct ModeGroup {
    std::vector<std::optional<int32_t>> modes;
    Answer answer;
    std::optional<camdb::PropertyDescription> description;  // an answer that decodes
    std::string decodeError;                                // an answer that does not
};

// Everything both calls answer for one row key and code.
struct PropertyAnswers {
    std::string key;
    uint16_t code = 0;
    std::vector<ModeGroup> descriptions;
    Answer value;
    std::optional<camdb::PropertyValue> decodedValue;
    std::string valueError;  // an answer that does not decode, or has no data type to decode by

    // The value's data type: the first decoded description's.
    std::optional<camdb::DataType> dataType() const;
    bool describedIn(const std::optional<int32_t>& mode) const;
    bool describedInSomeMode() const;
};

struct NameLookup {
    std::string name;
    std::optional<uint32_t> modelId;  // the record the name finds
};

// An intended gap of the tables (camdb::tableGaps), with the model its name belongs to.
struct Gap {
    std::string name;
    std::vector<uint16_t> codes;
    std::string reason;
    std::optional<uint32_t> modelId;
};

struct Catalogue {
    std::optional<std::string> libraryVersion;
    std::vector<RecordView> models;  // in catalogue order
    std::vector<std::string> modelNames;
    std::vector<std::string> rowKeys;
    std::vector<NameLookup> nameLookups;  // one per row key
    std::vector<PropertyAnswers> properties;  // each (row key, code) that answers in some way
    std::vector<Gap> gaps;

    const PropertyAnswers* find(std::string_view key, uint16_t code) const;
    // The model a name belongs to: its name or one of its aliases.
    const RecordView* modelNamed(std::string_view name) const;
    // Where the gaps list the code for the name, as an index into gaps.
    std::optional<std::size_t> gapOf(std::string_view name, uint16_t code) const;
};

camdb::Result<Catalogue> readCatalogue();

// The catalogue as `camdb dump` prints it (kDumpFormat).
Json catalogueJson(const Catalogue& catalogue);

// Every answer for one row key, in code order; what `camdb dump` holds for it.
std::vector<PropertyAnswers> readProperties(std::string_view key);

// How many codes a name describes (its properties) with no mode, with each mode that
// describes more or fewer, and in some mode: the count that the page, `props` and
// `serve` show, each with what it leaves out.
struct PropertyCount {
    std::size_t withNoMode = 0;
    std::vector<std::pair<std::size_t, std::vector<int32_t>>> otherwise;  // a count, the modes that give it
    std::size_t inSomeMode = 0;
};
PropertyCount countProperties(const std::vector<PropertyAnswers>& answers);
PropertyCount countProperties(const Catalogue& catalogue, std::string_view key);
// "21 properties", or "20 properties with no mode, 21 with mode 1 or 4".
std::string propertyCountText(const PropertyCount& count);
// The same for `shown` properties of one mode: "21 properties with mode 4, 20 with no mode".
std::string propertyCountText(const PropertyCount& count, const std::optional<int32_t>& mode, std::size_t shown);
// The counts that differ from `shown` (that of the mode asked): "21 with mode 1 or 4",
// or "" when none does.
std::string propertyCountOthers(const PropertyCount& count, std::size_t shown);

}  // namespace inspector
