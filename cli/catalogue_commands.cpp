// camdb models, camdb names, camdb record.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "arguments.h"
#include "columns.h"
#include "commands.h"
#include "known.h"
#include "render.h"

namespace inspector {

// Collects the keys in order of first appearance: the model-name list as it stands, then the
// combined keys, then the internal ones. A key already present is skipped, so a name found in
// several sources keeps its earliest place.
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

// Starts from the model-name list and adds each record's own name and aliases where they are new.
// Every record is made and read for this, and the first failure ends the search with that error
// instead of a partial list.
camdb::Result<std::vector<std::string>> modelNamesAndAliases() {
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return names;
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    // ids holds a different value type from the return type, so only its error can be passed on.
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
        addOnce(view->modelName());
        for (const std::string& alias : view->aliases()) addOnce(alias);
    }
    return out;
}

namespace {

// The separator is added only once out has content, so a single part comes back unchanged and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

// A size reads like "Large 1600x1200". An empty list gives "-", so the table cell is never blank.
std::string imageSizesCell(const std::vector<camdb::ImageSize>& sizes) {
    std::vector<std::string> parts;
    for (const camdb::ImageSize& s : sizes) parts.push_back(fmt::format("{} {}x{}", s.label, s.width, s.height));
    return parts.empty() ? "-" : joined(parts, ", ");
}

// Length is counted in bytes, without the line break. "ab\ncdef" measures 2, then 4, and returns
// 4.
std::size_t widestLine(std::string_view text) {
    std::size_t widest = 0;
    for (std::size_t at = 0; at < text.size();) {
        // On the last line find returns npos, which min turns into the text's end; at then passes
        // the size and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        widest = std::max(widest, end - at);
        at = end + 1;
    }
    return widest;
}

}  // namespace

// An empty path and "-" both mean standard output. Returns an exit code, with any failure already
// handed to fail.
int writeOutput(std::string_view text, const std::string& path) {
    if (path.empty() || path == "-") {
        // No "wrote" line follows here, as it would end up in the output itself.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            return fail(kExitFailure, fmt::format("cannot write to standard output: {}", std::strerror(errno)));
        return kExitOk;
    }
    // Binary mode keeps line ends as they are, so the file holds exactly the bytes of text.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(kExitFailure, fmt::format("cannot write {}: {}", quotedText(path), std::strerror(errno)));
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Saved before fclose, which may change errno, so that a failed write is reported with its own
    // cause.
    const int writeError = errno;
    // fclose runs even after a failed write, so the file is closed either way. Its result counts
    // too, because buffered bytes may fail to reach the disk only then.
    if (std::fclose(file) != 0 || !written)
        return fail(kExitFailure,
                    fmt::format("cannot write {}: {}", quotedText(path), std::strerror(written ? errno : writeError)));
    fmt::print("wrote {}\n", path);
    return kExitOk;
}

// Fills both tables and the JSON list in one pass over the catalogue and prints just one of them
// at the end. A record that fails ends the command before anything is printed.
int runModels(bool json) {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return fail(ids.error());
    const std::vector<std::pair<std::string, Table::Align>> columns = {{"Pos", Table::Right},
                                                                       {"Model ID", Table::Left},
                                                                       {"Model name", Table::Left},
                                                                       {"Alias names", Table::Left},
                                                                       {"Image sizes", Table::Left}};
    // A model a line; when that is wider than the output, each alias and each
    // image size on a line of its own.
    Table table(columns), stacked(columns);
    Json list = Json::array();
    for (std::size_t position = 0; position < ids->size(); ++position) {
        camdb::Result<camdb::Record> record = camdb::Record::byId((*ids)[position]);
        if (!record) return fail(record.error());
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return fail(view.error());
        table.add({std::to_string(position), hex(view->modelId(), 8), view->modelName(),
                   view->aliases().empty() ? "-" : joined(view->aliases(), ", "), imageSizesCell(view->imageSizes())});
        const std::vector<std::string>& aliases = view->aliases();
        const std::vector<camdb::ImageSize>& imageSizes = view->imageSizes();
        // At least one line, so a model without aliases and sizes still appears. Two aliases and
        // three sizes take three lines, the last with an empty alias cell.
        const std::size_t lines = std::max<std::size_t>({1, aliases.size(), imageSizes.size()});
        for (std::size_t line = 0; line < lines; ++line) {
            const bool first = line == 0;
            // The "-" for "none" stands on the model's first line only; later lines leave a
            // used-up column empty.
            std::string alias = line < aliases.size() ? aliases[line] : first ? "-" : "";
            // A list of one size reuses the cell format of the wide table.
            std::string size = line < imageSizes.size() ? imageSizesCell({imageSizes[line]})
                               : first                  ? "-"
                                                        : "";
            stacked.add({first ? std::to_string(position) : "", first ? hex(view->modelId(), 8) : "",
                         first ? view->modelName() : "", std::move(alias), std::move(size)});
        }
        list.push_back({{"position", position},
                        {"modelId", modelIdJson(view->modelId())},
                        {"modelName", view->modelName()},
                        {"aliases", view->aliases()},
                        {"imageSizes", imageSizesJson(view->imageSizes())}});
    }
    if (json) {
        Json j = formatted(kModelsFormat);
        j["models"] = list;
        fmt::print("{}\n", j.dump(2));
    } else {
        const std::string text = table.render();
        // Text exactly as wide as the output still counts as fitting; only a wider one switches to
        // the stacked table.
        fmt::print("{}", widestLine(text) <= outputColumns() ? text : stacked.render());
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
    // Positions count from 0, in the order the library lists the names.
    for (std::size_t i = 0; i < names->size(); ++i) table.add({std::to_string(i), (*names)[i]});
    fmt::print("{}", table.render());
    return kExitOk;
}

int runRecord(const RecordOptions& options) {
    std::string heading;
    Json lookup;  // what was asked, as JSON
    // An empty record to start with, which both branches replace before they test it.
    camdb::Result<camdb::Record> record = camdb::Record();
    // A target that looks like a number is taken as a model ID, so a model whose name is all
    // digits can be reached only with byName set.
    if (!options.byName && looksNumeric(options.target)) {
        const ModelIdArg id = parseModelId(options.target);
        // looksNumeric checks the form only, so "0x" or a value above 32 bits gets this far and is
        // refused as a usage error.
        if (!id.value) return fail(kExitUsage, id.problem);
        heading = fmt::format("Record for model ID {}", hex(*id.value, 8));
        lookup = Json{{"modelId", modelIdJson(*id.value)}};
        record = camdb::Record::byId(*id.value);
        // Only a status answer means the ID is unknown. Other kinds of error fall through to the
        // common check after the branches.
        if (!record && record.error().kind == camdb::ErrorKind::Status)
            return fail(kExitNotFound, fmt::format("unknown model ID {}", hex(*id.value, 8)), record.error().status);
    } else {
        heading = fmt::format("Record for model name {}", quotedText(options.target));
        lookup = Json{{"name", options.target}};
        record = camdb::Record::byName(options.target);
        if (!record && record.error().kind == camdb::ErrorKind::Status) {
            camdb::Result<std::vector<std::string>> names = modelNamesAndAliases();
            if (!names) return fail(names.error());
            // The callback tests whether a name really selects a record. The collected names may
            // include some that do not, since an entry with aliases is matched by its alias text
            // and not by its ModelName.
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
