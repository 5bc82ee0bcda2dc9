/*
 * Reads the whole database through camdb into a Catalogue of plain values and turns that into
 * JSON, property counts and count texts. readCatalogue drives the read: the models first, then the
 * model-name list and the row keys, then the lookups and property answers that walk those keys,
 * and last the gaps, which search the models already stored. A refusal by the library is kept as
 * data in an Answer or an empty lookup, while an error in reading models, names or keys ends the
 * read. The functions after readCatalogue work on these stored values, except readProperties,
 * which asks the library for a single key.
 */
#include "model.h"

#include <algorithm>

#include <fmt/format.h>

#include "commands.h"
#include "known.h"
#include "library_version.h"

namespace inspector {

namespace {

// Sorts a result into one of three outcomes: bytes, a status the library gave, or the message of
// another kind of error. Only a Status error sets refusal, so callers can tell "the library said
// no" from "the call went wrong".
Answer answerOf(const camdb::Result<std::vector<uint8_t>>& bytes) {
    Answer a;
    if (bytes) a.bytes = *bytes;
    else if (bytes.error().kind == camdb::ErrorKind::Status) a.refusal = bytes.error().status;
    else a.failure = bytes.error().message;
    return a;
}

// The descriptions of a code in every known mode, grouped by answer.
std::vector<ModeGroup> describeInEveryMode(std::string_view key, uint16_t code) {
    std::vector<ModeGroup> groups;
    for (const std::optional<int32_t>& mode : kModes) {
        Answer answer = answerOf(camdb::describePropertyRaw(key, code, mode));
        // Answers are compared whole (status, message and bytes), so modes that are refused with
        // the same status share a group just as modes with equal bytes do. Groups therefore stand
        // in the order in which their first mode occurs in kModes.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const ModeGroup& g) { return g.answer == answer; });
        if (same != groups.end()) {
            same->modes.push_back(mode);
            continue;
        }
        // The answer is moved into the group here, so the code below reads group.answer. Decoding
        // happens once per group, since equal bytes for the same code decode alike.
        ModeGroup group{{mode}, std::move(answer), std::nullopt, {}};
        if (group.answer.answered()) {
            camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(group.answer.bytes, code);
            if (d) group.description = *d;
            else group.decodeError = d.error().message;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// The answers for one key and code, or none when neither call answers in any way.
std::optional<PropertyAnswers> readProperty(std::string_view key, uint16_t code) {
    // The descriptions are read as the object is built, because p.dataType() below looks for the
    // value's type in them.
    PropertyAnswers p{std::string(key), code, describeInEveryMode(key, code), {}, std::nullopt, {}};
    p.value = answerOf(camdb::propertyValueRaw(key, code));
    const bool anyDescription =
        std::any_of(p.descriptions.begin(), p.descriptions.end(), [](const ModeGroup& g) { return g.answer.answered(); });
    // Refusals and failures count alike here: a code stays only if some mode or the value call
    // gave bytes. An answer that gave bytes but does not decode is kept, with its error.
    if (!anyDescription && !p.value.answered()) return std::nullopt;
    if (p.value.answered()) {
        // The value's bytes do not carry their own type, so without a decoded description they
        // stay raw and valueError says why.
        const std::optional<camdb::DataType> type = p.dataType();
        if (!type) {
            p.valueError = "no description gives the value's data type";
        } else {
            camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(p.value.bytes, *type);
            if (v) p.decodedValue = *v;
            else p.valueError = v.error().message;
        }
    }
    return p;
}

// Reads the records in the order of modelIds(), which becomes the catalogue order. The first id
// that fails ends the whole read, so a returned list has an entry for every id.
camdb::Result<std::vector<RecordView>> readModels() {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return ids.error();
    std::vector<RecordView> models;
    for (uint32_t id : *ids) {
        camdb::Result<camdb::Record> record = camdb::Record::byId(id);
        if (!record) return record.error();
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return view.error();
        models.push_back(std::move(*view));
    }
    return models;
}

// Finds the record for each key, keeping one entry per key in the same order. A key that finds
// none is normal for shared rows, so a Status error leaves modelId empty; any other error is
// returned and the lookups so far are dropped.
camdb::Result<std::vector<NameLookup>> lookUp(const std::vector<std::string>& keys) {
    std::vector<NameLookup> lookups;
    for (const std::string& key : keys) {
        camdb::Result<camdb::Record> record = camdb::Record::byName(key);
        NameLookup lookup{key, std::nullopt};
        if (record) {
            camdb::Result<uint32_t> id = record->modelId();
            if (!id) return id.error();
            lookup.modelId = *id;
        } else if (record.error().kind != camdb::ErrorKind::Status) {
            return record.error();
        }
        lookups.push_back(std::move(lookup));
    }
    return lookups;
}

// Needs c.models to be filled, because modelNamed searches it; with an empty list every gap would
// lose its modelId.
std::vector<Gap> gapsOf(const Catalogue& c) {
    std::vector<Gap> gaps;
    for (const camdb::TableGap& g : camdb::tableGaps) {
        Gap gap{std::string(g.name), {g.codes.begin(), g.codes.end()}, std::string(g.reason), std::nullopt};
        if (const RecordView* owner = c.modelNamed(g.name)) gap.modelId = owner->modelId();
        gaps.push_back(std::move(gap));
    }
    return gaps;
}

// A refusal prints its own status alone. A failed call prints status 0 together with "error", so a
// reader of the JSON must look for "error" or "bytes" and not go by the status alone.
Json answerJson(const Answer& a) {
    if (a.refusal) return Json{{"status", *a.refusal}};
    if (!a.failure.empty()) return Json{{"status", 0}, {"error", a.failure}};
    return Json{{"status", 0}, {"size", a.bytes.size()}, {"bytes", hexString(a.bytes)}};
}

Json propertyJson(const PropertyAnswers& p) {
    Json descriptions = Json::array();
    for (const ModeGroup& g : p.descriptions) {
        Json modes = Json::array();
        for (const std::optional<int32_t>& m : g.modes) modes.push_back(modeJson(m));
        Json entry{{"modes", modes}};
        // Merges the answer's fields into the entry beside "modes". The "error" set below for a
        // failed decode cannot overwrite the one from answerJson, since decoding is tried only on
        // answers that have bytes.
        entry.update(answerJson(g.answer));
        if (g.description) entry["description"] = descriptionJson(*g.description);
        else if (!g.decodeError.empty()) entry["error"] = g.decodeError;
        descriptions.push_back(entry);
    }
    Json value = answerJson(p.value);
    if (p.decodedValue) value["value"] = valueJson(*p.decodedValue);
    else if (!p.valueError.empty()) value["error"] = p.valueError;
    return Json{{"key", p.key}, {"code", hex(p.code, 4)}, {"descriptions", descriptions}, {"value", value}};
}

// Joins modes as prose: {1} gives "1", {1, 4} gives "1 or 4", {1, 4, 5} gives "1, 4 or 5". An
// empty list gives an empty string.
std::string modeList(const std::vector<int32_t>& modes) {
    std::string out;
    for (std::size_t i = 0; i < modes.size(); ++i)
        out += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + modeText(modes[i]);
    return out;
}

}  // namespace

// Groups follow kModes, so the type comes from the earliest mode whose answer decodes; the other
// groups are not checked against it.
std::optional<camdb::DataType> PropertyAnswers::dataType() const {
    for (const ModeGroup& g : descriptions)
        if (g.description) return g.description->dataType;
    return std::nullopt;
}

// A mode sits in one group only, so the first group that holds it decides. A mode outside kModes
// is in no group and gives false, even if the library would answer it.
bool PropertyAnswers::describedIn(const std::optional<int32_t>& mode) const {
    for (const ModeGroup& g : descriptions)
        if (std::ranges::find(g.modes, mode) != g.modes.end()) return g.answer.answered();
    return false;
}

bool PropertyAnswers::describedInSomeMode() const {
    return std::ranges::any_of(descriptions, [](const ModeGroup& g) { return g.answer.answered(); });
}

// Null when the pair did not answer. The pointer refers into properties and is valid only as long
// as that vector is not changed.
const PropertyAnswers* Catalogue::find(std::string_view key, uint16_t code) const {
    for (const PropertyAnswers& p : properties)
        if (p.key == key && p.code == code) return &p;
    return nullptr;
}

// The first match in catalogue order wins, whether by name or by alias. The pointer refers into
// models, with the same limit on its life as in find.
const RecordView* Catalogue::modelNamed(std::string_view name) const {
    for (const RecordView& r : models)
        if (r.modelName() == name || std::ranges::find(r.aliases(), name) != r.aliases().end()) return &r;
    return nullptr;
}

std::optional<std::size_t> Catalogue::gapOf(std::string_view name, uint16_t code) const {
    for (std::size_t i = 0; i < gaps.size(); ++i)
        if (gaps[i].name == name && std::ranges::find(gaps[i].codes, code) != gaps[i].codes.end()) return i;
    return std::nullopt;
}

// Calls the library for each known code, in each known mode, plus the value call. Codes without
// any answer are left out, so an unknown key gives an empty list.
std::vector<PropertyAnswers> readProperties(std::string_view key) {
    std::vector<PropertyAnswers> out;
    for (uint16_t code : kPropertyCodes)
        if (std::optional<PropertyAnswers> p = readProperty(key, code)) out.push_back(std::move(*p));
    return out;
}

// The order of steps matters: lookUp and the property loop need rowKeys, and gapsOf needs models.
// A library version that cannot be found is no error and leaves the field empty.
camdb::Result<Catalogue> readCatalogue() {
    Catalogue c;
    const std::optional<LibraryVersion> library = libraryVersion();
    if (library) c.libraryVersion = library->version;

    camdb::Result<std::vector<RecordView>> models = readModels();
    if (!models) return models.error();
    c.models = std::move(*models);
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return names.error();
    c.modelNames = std::move(*names);
    camdb::Result<std::vector<std::string>> keys = allRowKeys();
    if (!keys) return keys.error();
    c.rowKeys = std::move(*keys);
    camdb::Result<std::vector<NameLookup>> lookups = lookUp(c.rowKeys);
    if (!lookups) return lookups.error();
    c.nameLookups = std::move(*lookups);
    for (const std::string& key : c.rowKeys)
        for (PropertyAnswers& p : readProperties(key)) c.properties.push_back(std::move(p));
    c.gaps = gapsOf(c);
    return c;
}

Json catalogueJson(const Catalogue& c) {
    Json dump = formatted(kDumpFormat);
    // Which library answered, so that two dumps say which builds they compare.
    dump["libraryVersion"] = c.libraryVersion ? Json(*c.libraryVersion) : Json(nullptr);
    Json records = Json::array();  // entry i is the record of catalogue position i
    for (const RecordView& r : c.models) records.push_back(recordJson(r));
    dump["catalogue"] = records;
    dump["modelNames"] = c.modelNames;
    dump["rowKeys"] = c.rowKeys;
    Json lookups = Json::array();
    for (const NameLookup& l : c.nameLookups)
        lookups.push_back({{"name", l.name}, {"modelId", l.modelId ? modelIdJson(*l.modelId) : Json(nullptr)}});
    dump["nameLookups"] = lookups;
    Json modes = Json::array();
    for (const std::optional<int32_t>& m : kModes) modes.push_back(modeJson(m));
    dump["modes"] = modes;
    Json properties = Json::array();
    for (const PropertyAnswers& p : c.properties) properties.push_back(propertyJson(p));
    dump["properties"] = properties;
    return dump;
}

// Counts per mode, then groups the modes by count. If 20 codes answer with no mode and 21 with
// modes 1 and 4, the result is withNoMode 20 and otherwise {21, {1, 4}}.
PropertyCount countProperties(const std::vector<PropertyAnswers>& answers) {
    auto described = [&answers](const std::optional<int32_t>& mode) {
        return static_cast<std::size_t>(
            std::ranges::count_if(answers, [&mode](const PropertyAnswers& p) { return p.describedIn(mode); }));
    };
    PropertyCount count;
    count.withNoMode = described(std::nullopt);
    for (const std::optional<int32_t>& mode : kModes) {
        if (!mode) continue;
        const std::size_t n = described(mode);
        // Only the number is compared, so a mode that describes different codes but equally many
        // is not listed.
        if (n == count.withNoMode) continue;
        auto same = std::ranges::find_if(count.otherwise, [n](const auto& group) { return group.first == n; });
        if (same != count.otherwise.end()) same->second.push_back(*mode);
        else count.otherwise.push_back({n, {*mode}});
    }
    // May exceed every per-mode count, since different modes can describe different codes.
    count.inSomeMode = static_cast<std::size_t>(std::ranges::count_if(answers, &PropertyAnswers::describedInSomeMode));
    return count;
}

PropertyCount countProperties(const Catalogue& catalogue, std::string_view key) {
    std::vector<PropertyAnswers> answers;
    for (const PropertyAnswers& p : catalogue.properties)
        if (p.key == key) answers.push_back(p);
    return countProperties(answers);
}

// With 20 for no mode and {21, {1, 4}}, shown 20 gives "21 with mode 1 or 4" and shown 21 gives
// "20 with no mode".
std::string propertyCountOthers(const PropertyCount& count, std::size_t shown) {
    std::vector<std::string> parts;
    std::size_t most = count.withNoMode;
    if (shown != count.withNoMode) parts.push_back(fmt::format("{} with no mode", count.withNoMode));
    for (const auto& [n, modes] : count.otherwise) {
        // Taken before the test against shown, so the "in some mode" part appears only when that
        // count beats every single mode, the shown one included.
        most = std::max(most, n);
        if (n != shown) parts.push_back(fmt::format("{} with mode {}", n, modeList(modes)));
    }
    if (count.inSomeMode > most) parts.push_back(fmt::format("{} in some mode", count.inSomeMode));
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The mode is named only when some other count differs; otherwise the plain "21 properties" holds
// for all of them.
std::string propertyCountText(const PropertyCount& count, const std::optional<int32_t>& mode, std::size_t shown) {
    const std::string others = propertyCountOthers(count, shown);
    const std::string head = fmt::format("{} propert{}", shown, shown == 1 ? "y" : "ies");
    if (others.empty()) return head;
    return fmt::format("{} with {}, {}", head, mode ? "mode " + modeText(*mode) : "no mode", others);
}

std::string propertyCountText(const PropertyCount& count) {
    return propertyCountText(count, std::nullopt, count.withNoMode);
}

}  // namespace inspector
