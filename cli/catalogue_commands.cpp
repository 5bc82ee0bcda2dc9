// camdb models, camdb names, camdb record.
#include <algorithm>

#include <fmt/format.h>

#include "arguments.h"
#include "commands.h"
#include "known.h"
#include "render.h"

namespace inspector {

camdb::Result<std::vector<std::string>> allRowKeys() {
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return names;
    std::vector<std::string> keys = *names;
    auto addOnce = [&keys](std::string_view key) {
        for (const std::string& k : keys)
            if (k == key) return;
        keys.emplace_back(key);
    };
    camdb::Result<std::vector<std::string>> combined = combinedRowKeys();
    if (!combined) return combined;
    for (const std::string& key : *combined) addOnce(key);
    for (std::string_view key : kInternalRowKeys) addOnce(key);
    return keys;
}

camdb::Result<std::vector<std::string>> modelNamesAndAliases() {
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return names;
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return ids.error();
    std::vector<std::string> out = *names;
    auto addOnce = [&out](const std::string& name) {
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    for (uint32_t id : *ids) {
        camdb::Result<camdb::Record> record = camdb::Record::byId(id);
        if (!record) return record.error();
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return view.error();
        addOnce(view->modelName);
        for (const std::string& alias : view->aliases) addOnce(alias);
    }
    return out;
}

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

std::string imageSizesCell(const std::vector<camdb::ImageSize>& sizes) {
    std::vector<std::string> parts;
    for (const camdb::ImageSize& s : sizes) parts.push_back(fmt::format("{} {}x{}", s.label, s.width, s.height));
    return parts.empty() ? "-" : joined(parts, ", ");
}

}  // namespace

int runModels(bool json) {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return fail(ids.error());
    Table table({{"Pos", Table::Right},
                 {"Model ID", Table::Left},
                 {"Model name", Table::Left},
                 {"Alias names", Table::Left},
                 {"Image sizes", Table::Left}});
    Json list = Json::array();
    for (std::size_t position = 0; position < ids->size(); ++position) {
        camdb::Result<camdb::Record> record = camdb::Record::byId((*ids)[position]);
        if (!record) return fail(record.error());
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return fail(view.error());
        table.add({std::to_string(position), hex(view->modelId, 8), view->modelName,
                   view->aliases.empty() ? "-" : joined(view->aliases, ", "), imageSizesCell(view->imageSizes)});
        Json sizes = Json::array();
        for (const camdb::ImageSize& s : view->imageSizes)
            sizes.push_back({{"label", s.label}, {"width", s.width}, {"height", s.height}});
        list.push_back({{"position", position},
                        {"modelId", modelIdJson(view->modelId)},
                        {"modelName", view->modelName},
                        {"aliases", view->aliases},
                        {"imageSizes", sizes}});
    }
    if (json) {
        Json j = formatted(kModelsFormat);
        j["models"] = list;
        fmt::print("{}\n", j.dump(2));
    } else {
        fmt::print("{}", table.render());
    }
    return kExitOk;
}

int runNames(bool json) {
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return fail(names.error());
    if (json) {
        Json j = formatted(kNamesFormat);
        j["names"] = *names;
        fmt::print("{}\n", j.dump(2));
        return kExitOk;
    }
    Table table({{"#", Table::Right}, {"Model name", Table::Left}});
    for (std::size_t i = 0; i < names->size(); ++i) table.add({std::to_string(i), (*names)[i]});
    fmt::print("{}", table.render());
    return kExitOk;
}

int runRecord(const RecordOptions& options) {
    std::string heading;
    Json lookup;  // what was asked, as JSON
    camdb::Result<camdb::Record> record = camdb::Record();
    if (!options.byName && looksNumeric(options.target)) {
        const ModelIdArg id = parseModelId(options.target);
        if (!id.value) return fail(kExitUsage, id.problem);
        heading = fmt::format("Record for model ID {}", hex(*id.value, 8));
        lookup = Json{{"modelId", modelIdJson(*id.value)}};
        record = camdb::Record::byId(*id.value);
        if (!record && record.error().kind == camdb::ErrorKind::Status)
            return fail(kExitNotFound, fmt::format("unknown model ID {}", hex(*id.value, 8)), record.error().status);
    } else {
        heading = fmt::format("Record for model name {}", quotedText(options.target));
        lookup = Json{{"name", options.target}};
        record = camdb::Record::byName(options.target);
        if (!record && record.error().kind == camdb::ErrorKind::Status) {
            camdb::Result<std::vector<std::string>> names = modelNamesAndAliases();
            if (!names) return fail(names.error());
            return failUnknownModel(options.target, *names,
                                    [](const std::string& name) { return camdb::Record::byName(name).ok(); });
        }
    }
    if (!record) return fail(record.error());
    camdb::Result<RecordView> view = readRecord(*record);
    if (!view) return fail(view.error());
    if (options.json) {
        Json j = formatted(kRecordFormat);
        j["lookup"] = lookup;
        j["record"] = recordJson(*view);
        fmt::print("{}\n", j.dump(2));
    } else {
        fmt::print("{}\n{}", heading, recordText(*view));
    }
    return kExitOk;
}

}  // namespace inspector
