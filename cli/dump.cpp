// camdb dump: the whole database as one JSON document, read through the public API
// only, in a stable order, so that the dumps of two library versions can be diffed.
#include <fmt/format.h>

#include "commands.h"
#include "known.h"
#include "library_version.h"
#include "render.h"

namespace inspector {

namespace {

// One answer of either property function as JSON: the status, and for an answer
// the raw bytes with their decoding (or why they do not decode).
template <class Decode>
Json answerJson(const camdb::Result<std::vector<uint8_t>>& bytes, Decode&& decode) {
    if (!bytes) {
        const camdb::Error& e = bytes.error();
        if (e.kind == camdb::ErrorKind::Status) return Json{{"status", e.status}};
        return Json{{"status", 0}, {"error", e.message}};
    }
    Json j{{"status", 0}, {"size", bytes->size()}, {"bytes", hexString(*bytes)}};
    decode(j, *bytes);
    return j;
}

}  // namespace

int runDump() {
    Json dump = formatted(kDumpFormat);
    // Which library answered, so that two dumps say which builds they compare.
    const std::optional<LibraryVersion> library = libraryVersion();
    dump["libraryVersion"] = library && library->version ? Json(*library->version) : Json(nullptr);

    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return fail(ids.error());
    // In catalogue order: entry i is the record of position i.
    Json catalogue = Json::array();
    for (uint32_t id : *ids) {
        camdb::Result<camdb::Record> record = camdb::Record::byId(id);
        if (!record) return fail(record.error());
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return fail(view.error());
        catalogue.push_back(recordJson(*view));
    }
    dump["catalogue"] = catalogue;

    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return fail(names.error());
    dump["modelNames"] = *names;

    camdb::Result<std::vector<std::string>> keys = allRowKeys();
    if (!keys) return fail(keys.error());
    dump["rowKeys"] = *keys;

    // Which record each row key finds by name (alias lists included), if any.
    Json lookups = Json::array();
    for (const std::string& key : *keys) {
        camdb::Result<camdb::Record> record = camdb::Record::byName(key);
        Json found = nullptr;
        if (record) {
            camdb::Result<uint32_t> id = record->modelId();
            if (!id) return fail(id.error());
            found = modelIdJson(*id);
        } else if (record.error().kind != camdb::ErrorKind::Status) {
            return fail(record.error());
        }
        lookups.push_back({{"name", key}, {"modelId", found}});
    }
    dump["nameLookups"] = lookups;

    Json modes = Json::array();
    for (const std::optional<int32_t>& m : kModes) modes.push_back(modeJson(m));
    dump["modes"] = modes;

    // Every (row key, code) that answers in some way; the description per group of
    // modes that give the same answer, in the order of the modes above.
    Json properties = Json::array();
    for (const std::string& key : *keys) {
        for (uint16_t code : kPropertyCodes) {
            std::vector<std::pair<Json, Json>> groups;  // answer, modes
            bool anyAnswer = false;
            for (const std::optional<int32_t>& mode : kModes) {
                const camdb::Result<std::vector<uint8_t>> bytes = camdb::describePropertyRaw(key, code, mode);
                anyAnswer = anyAnswer || bytes.ok();
                Json answer = answerJson(bytes, [code](Json& j, std::span<const uint8_t> raw) {
                    camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(raw, code);
                    if (d) j["description"] = descriptionJson(*d);
                    else j["error"] = d.error().message;
                });
                bool grouped = false;
                for (auto& [seen, modeList] : groups)
                    if (seen == answer) {
                        modeList.push_back(modeJson(mode));
                        grouped = true;
                        break;
                    }
                if (!grouped) groups.emplace_back(answer, Json::array({modeJson(mode)}));
            }
            const camdb::Result<std::vector<uint8_t>> valueBytes = camdb::propertyValueRaw(key, code);
            if (!anyAnswer && !valueBytes) continue;
            Json descriptions = Json::array();
            for (auto& [answer, modeList] : groups) {
                Json entry{{"modes", modeList}};
                entry.update(answer);
                descriptions.push_back(entry);
            }
            // The value's data type is the description's, from the first mode that
            // gives a dataset.
            std::optional<camdb::DataType> type;
            for (const std::optional<int32_t>& mode : kModes) {
                camdb::Result<camdb::PropertyDescription> d = camdb::describeProperty(key, code, mode);
                if (d) {
                    type = d->dataType;
                    break;
                }
            }
            Json value = answerJson(valueBytes, [&type](Json& j, std::span<const uint8_t> raw) {
                if (!type) {
                    j["error"] = "no description gives the value's data type";
                    return;
                }
                camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(raw, *type);
                if (v) j["value"] = valueJson(*v);
                else j["error"] = v.error().message;
            });
            properties.push_back(
                {{"key", key}, {"code", hex(code, 4)}, {"descriptions", descriptions}, {"value", value}});
        }
    }
    dump["properties"] = properties;

    fmt::print("{}\n", dump.dump(1));
    return kExitOk;
}

}  // namespace inspector
