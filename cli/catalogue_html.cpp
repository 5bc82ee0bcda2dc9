// camdb catalogue --html: the whole database as one self-contained HTML page, read
// through camdb.hpp like every other command. Nothing on the page comes from
// anywhere else, and nothing in it varies between runs (no date, no path), so two
// runs against the same library write the same bytes.
#include <algorithm>
#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "commands.h"
#include "known.h"
#include "library_version.h"
#include "render.h"
#include "catalogue_html_assets.h"

namespace inspector {

namespace {

std::string esc(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string codeText(uint16_t code) { return hex(code, 4); }
std::string modelAnchor(uint32_t id) { return "model-" + hex(id, 8); }
std::string propertyAnchor(uint32_t id, uint16_t code) { return modelAnchor(id) + "-" + codeText(code); }

// The attributes the filter reads, named after the JSON contract's fields.
std::string modelAttributes(const RecordView& r) {
    return fmt::format(R"( data-model-id="{}" data-model-name="{}" data-aliases="{}")", hex(r.modelId, 8),
                       esc(r.modelName), esc(Json(r.aliases).dump()));
}

// Where a name's gaps list the code: the index into camdb::tableGaps, or none.
std::optional<std::size_t> gapOf(std::string_view name, uint16_t code) {
    for (std::size_t i = 0; i < std::size(camdb::tableGaps); ++i) {
        const camdb::TableGap& gap = camdb::tableGaps[i];
        if (gap.name != name) continue;
        if (std::find(gap.codes.begin(), gap.codes.end(), code) != gap.codes.end()) return i;
    }
    return std::nullopt;
}

// How many allowed values a sheet shows before it folds the rest of a list.
constexpr std::size_t kListFoldsAfter = 8;

std::string gapAnchor(std::size_t index) { return fmt::format("gap-{}", index + 1); }

// The name a value has where the library gives one: a model ID of the catalogue
// names its model.
std::string valueLabel(uint16_t code, const camdb::PropertyValue& value, const std::map<uint32_t, std::string>& names) {
    if (code == 0xD049 && camdb::scalarWidth(value.type) != 0) {
        const auto it = names.find(value.number);
        if (it != names.end()) return it->second;
    }
    return "";
}

std::string valueHtml(uint16_t code, const camdb::PropertyValue& value, const std::map<uint32_t, std::string>& names) {
    switch (value.type) {
        case camdb::DataType::UInt8:
        case camdb::DataType::UInt16:
        case camdb::DataType::UInt32: {
            std::string out = fmt::format("<code>{}</code> ({})", hex(value.number, 2 * camdb::scalarWidth(value.type)),
                                          value.number);
            const std::string label = valueLabel(code, value, names);
            if (!label.empty()) out += fmt::format(" — {}", esc(label));
            return out;
        }
        case camdb::DataType::AUInt32: {
            std::string out = fmt::format("{} element{}: <code>", value.elements.size(),
                                          value.elements.size() == 1 ? "" : "s");
            for (std::size_t i = 0; i < value.elements.size(); ++i)
                out += fmt::format("{}{}", i ? ", " : "", value.elements[i]);
            return out + "</code>";
        }
        case camdb::DataType::Str: return fmt::format("<q>{}</q>", esc(value.text));
    }
    return "?";
}

std::string hexBlock(std::span<const uint8_t> bytes) {
    return esc(hexBytes(bytes, 0));
}

// "label Large, 1600 × 1200": the label is the camera's own name for the size, and
// may itself read like a size.
std::string imageSizeHtml(const camdb::ImageSize& s) {
    return fmt::format("<li><span class=\"n\"><span class=\"muted\">label</span> <code>{}</code>,</span> "
                       "<span class=\"n\">{} × {}</span></li>",
                       esc(s.label), s.width, s.height);
}

std::string imageSizesHtml(const RecordView& r) {
    if (r.imageSizes.empty()) return "<span class=\"muted\">none</span>";
    std::string out = "<ul class=\"inline sizes\">";
    for (const camdb::ImageSize& s : r.imageSizes) out += imageSizeHtml(s);
    return out + "</ul>";
}

// The record's items, compact: a grid of name and value, and the size estimates
// beside it.
std::string recordHtml(const RecordView& r) {
    const camdb::Capabilities& c = r.capabilities;
    std::string out = fmt::format("<div class=\"record\">\n<dl class=\"items\" aria-label=\"Record items of {}\">\n",
                                  esc(r.modelName));
    auto row = [&out](int number, std::string_view label, std::string_view field, const std::string& html) {
        out += fmt::format("<dt>{} {}</dt><dd data-field=\"{}\">{}</dd>\n", number, label, field, html);
    };
    std::string aliases;
    for (const std::string& a : r.aliases) aliases += (aliases.empty() ? "" : ", ") + esc(a);
    row(1, "Model ID", "modelId", "<code>" + hex(r.modelId, 8) + "</code>");
    row(2, "Model name", "modelName", esc(r.modelName));
    row(3, "Alias names", "aliases", aliases.empty() ? "<span class=\"muted\">none</span>" : aliases);
    row(4, "Item4Kind", "item4Kind", std::to_string(c.item4Kind));
    row(5, "Item5Flag", "item5Flag", std::to_string(c.item5Flag));
    row(6, "Item6Flag", "item6Flag", std::to_string(c.item6Flag));
    row(7, "Image-size count", "imageSizeCount", std::to_string(r.imageSizeCount));
    row(8, "Image sizes", "imageSizes", imageSizesHtml(r));
    row(9, "Item9Flag", "item9Flag", std::to_string(c.item9Flag));
    row(10, "Item10Mask", "item10Mask", "<code>" + hex(c.item10Mask, 4) + "</code>");
    row(11, "Thumbnail area", "thumbnailArea",
        fmt::format("left {}, right {}, top {}, bottom {}", r.thumbnailArea.left, r.thumbnailArea.right,
                    r.thumbnailArea.top, r.thumbnailArea.bottom));
    row(12, "Item12Flags", "item12Flags", "<code>" + hex(c.item12Flags, 8) + "</code>");
    row(13, "Item13Nibbles", "item13Nibbles", "<code>" + hex(c.item13Nibbles, 5) + "</code>");
    row(14, "Item14Level", "item14Level", std::to_string(c.item14Level));
    row(15, "Item15Flag", "item15Flag", std::to_string(c.item15Flag));
    row(16, "Thumbnail size", "thumbnailSize", fmt::format("{} × {}", r.thumbnailSize.width, r.thumbnailSize.height));
    row(17, "Item17Flag", "item17Flag", std::to_string(c.item17Flag));
    row(18, "Size-estimate count", "sizeEstimateCount", std::to_string(r.sizeEstimateCount));
    out += "</dl>\n";

    if (!r.sizeEstimates.empty()) {
        out += fmt::format(
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Size estimates of {}\"><table "
            "class=\"estimates\" data-field=\"sizeEstimates\">\n<caption>Item 19, size estimates</caption>\n"
            "<thead><tr><th scope=\"col\">Quality</th><th scope=\"col\">Format</th><th scope=\"col\">Size</th>"
            "<th scope=\"col\">Estimated bytes</th></tr></thead>\n<tbody>\n",
            esc(r.modelName));
        for (const camdb::SizeEstimate& e : r.sizeEstimates)
            out += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", e.qualityCode, e.formatCode,
                               esc(sizeCodeText(e.sizeCode)), groupedDecimal(e.estimatedBytes));
        out += "</tbody></table></div>\n";
    } else {
        out += "<p>Item 19, size estimates: none.</p>\n";
    }
    return out + "</div>\n";
}

std::string modesWords(const std::vector<std::optional<int32_t>>& modes) {
    std::string out;
    for (const std::optional<int32_t>& m : modes) out += (out.empty() ? "" : ", ") + modeText(m);
    return out;
}

std::string modesJson(const std::vector<std::optional<int32_t>>& modes) {
    Json list = Json::array();
    for (const std::optional<int32_t>& m : modes) list.push_back(modeJson(m));
    return esc(list.dump());
}

std::string datasetHtml(const camdb::PropertyDescription& d, std::span<const uint8_t> bytes) {
    const std::string size = d.trailingZeros == 0
                                 ? fmt::format("{} bytes", bytes.size())
                                 : fmt::format("{} bytes (dataset {}, then {} zero bytes)", bytes.size(),
                                               d.datasetBytes, d.trailingZeros);
    return fmt::format("<details data-field=\"bytes\"><summary>{}</summary><pre>{}</pre></details>", size,
                       hexBlock(bytes));
}

// One property of one model as rows of its sheet: a row per group of modes that gives
// the same answer, decoded, its bytes folded in the last cell but one; a row for the
// modes that give none; the value call's answer beside them all.
camdb::Result<std::string> propertyRows(const RecordView& r, uint16_t code,
                                        const std::map<uint32_t, std::string>& names) {
    const camdb::PropertyInfo* info = camdb::findProperty(code);
    std::vector<std::optional<int32_t>> modes{std::nullopt};
    for (int32_t m : info->modes()) modes.push_back(m);

    std::vector<std::pair<std::vector<uint8_t>, std::vector<std::optional<int32_t>>>> groups;
    std::vector<std::optional<int32_t>> silent;
    for (const std::optional<int32_t>& mode : modes) {
        camdb::Result<std::vector<uint8_t>> bytes = camdb::describePropertyRaw(r.modelName, code, mode);
        if (!bytes) {
            if (bytes.error().kind != camdb::ErrorKind::Status) return bytes.error();
            silent.push_back(mode);
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *bytes; });
        if (it == groups.end()) groups.push_back({*bytes, {mode}});
        else it->second.push_back(mode);
    }
    camdb::Result<std::vector<uint8_t>> valueBytes = camdb::propertyValueRaw(r.modelName, code);
    if (!valueBytes && valueBytes.error().kind != camdb::ErrorKind::Status) return valueBytes.error();
    const std::optional<std::size_t> gap = gapOf(r.modelName, code);
    // A code outside the model's tables, and no gap for it: nothing to show.
    if (groups.empty() && !valueBytes && !gap) return std::string();

    struct Row {
        std::string cls, modes, modesText, cells;
    };
    std::vector<Row> rows;
    std::optional<camdb::DataType> type;
    const bool oneAnswer = groups.size() == 1 && silent.empty();
    for (const auto& [bytes, groupModes] : groups) {
        camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(bytes, code);
        Row row{"", modesJson(groupModes), oneAnswer ? "any" : esc(modesWords(groupModes)), ""};
        if (!d) {
            row.cells = fmt::format("<td colspan=\"5\">not decoded: {}</td><td>{}</td>", esc(d.error().message),
                                    fmt::format("<details data-field=\"bytes\"><summary>{} bytes</summary><pre>{}"
                                                "</pre></details>",
                                                bytes.size(), hexBlock(bytes)));
        } else {
            if (!type) type = d->dataType;
            std::string allowed = "<span class=\"muted\">no form</span>";
            if (d->form == camdb::Form::Enumeration) {
                // A long list shows its first values and folds the rest, so that one
                // property does not take the sheet's screen.
                const std::size_t n = d->enumeration.size();
                const std::size_t shown = n > kListFoldsAfter + 2 ? kListFoldsAfter : n;
                allowed = fmt::format("{} value{}: <ul class=\"inline\">", n, n == 1 ? "" : "s");
                for (std::size_t i = 0; i < n; ++i) {
                    if (i == shown)
                        allowed += fmt::format("</ul><details class=\"more\"><summary>and {} more</summary>"
                                               "<ul class=\"inline\">",
                                               n - shown);
                    allowed += "<li><span class=\"n\">" + valueHtml(code, d->enumeration[i], names) + "</span></li>";
                }
                allowed += shown < n ? "</ul></details>" : "</ul>";
            }
            row.cells = fmt::format("<td><abbr title=\"data type code {}\">{}</abbr></td><td>{}</td><td>{}</td>"
                                    "<td>{}</td><td>{}</td><td>{}</td>",
                                    hex(static_cast<uint16_t>(d->dataType), 4), camdb::dataTypeName(d->dataType),
                                    d->settable ? "get/set" : "get", valueHtml(code, d->factoryDefault, names),
                                    valueHtml(code, d->current, names), allowed, datasetHtml(*d, bytes));
        }
        rows.push_back(std::move(row));
    }
    if (!silent.empty()) {
        std::string why = "no description answers";
        if (gap) why = fmt::format("{}: <a href=\"#{}\">{}</a>", why, gapAnchor(*gap), esc(camdb::tableGaps[*gap].reason));
        rows.push_back({"none", modesJson(silent), groups.empty() ? "any" : esc(modesWords(silent)),
                        fmt::format("<td colspan=\"6\">{}</td>", why)});
    }

    std::string value = "<span class=\"muted\">no answer</span>";
    if (valueBytes) {
        std::string text;
        if (!type) {
            text = "no description gives its data type";
        } else {
            camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(*valueBytes, *type);
            text = v ? valueHtml(code, *v, names) : esc(v.error().message);
        }
        value = fmt::format("<span class=\"v\">{}</span><details data-field=\"valueBytes\"><summary>{} bytes</summary>"
                            "<pre>{}</pre></details>",
                            text, valueBytes->size(), hexBlock(*valueBytes));
    }

    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        out += fmt::format("<tr{}{} data-code=\"{}\" data-modes=\"{}\"><th scope=\"row\">{}</th><td>{}</td><td>{}</td>{}",
                           i == 0 ? fmt::format(" id=\"{}\"", propertyAnchor(r.modelId, code)) : "",
                           row.cls.empty() ? "" : fmt::format(" class=\"{}\"", row.cls), codeText(code),
                           row.modes, codeText(code), esc(info->label), row.modesText, row.cells);
        if (i == 0)
            out += fmt::format("<td{}>{}</td>", rows.size() > 1 ? fmt::format(" rowspan=\"{}\"", rows.size()) : "",
                               value);
        out += "</tr>\n";
    }
    return out;
}

// The sheet's table and the number of properties on it.
camdb::Result<std::pair<std::string, int>> sheetHtml(const RecordView& r, const std::map<uint32_t, std::string>& names) {
    int count = 0;
    std::string out = fmt::format(
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Properties of {0}\"><table class=\"props "
        "cards\">\n<caption>Properties of {0}: a row per answer, bytes on a click</caption>\n<thead><tr>"
        "<th scope=\"col\">Code</th><th scope=\"col\">Property</th><th scope=\"col\">Modes</th>"
        "<th scope=\"col\">Data type</th><th scope=\"col\">Access</th><th scope=\"col\">Default</th>"
        "<th scope=\"col\">Current</th><th scope=\"col\">Allowed values</th><th scope=\"col\">Dataset</th>"
        "<th scope=\"col\">Value call</th></tr></thead>\n<tbody>\n",
        esc(r.modelName));
    for (uint16_t code : kPropertyCodes) {
        camdb::Result<std::string> p = propertyRows(r, code, names);
        if (!p) return p.error();
        if (!p->empty()) ++count;
        out += *p;
    }
    return std::pair{out + "</tbody></table></div>\n", count};
}

}  // namespace

int runCatalogue(const CatalogueOptions& options) {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return fail(ids.error());
    std::vector<RecordView> models;
    std::map<uint32_t, std::string> idNames;
    for (uint32_t id : *ids) {
        camdb::Result<camdb::Record> record = camdb::Record::byId(id);
        if (!record) return fail(record.error());
        camdb::Result<RecordView> view = readRecord(*record);
        if (!view) return fail(view.error());
        idNames.emplace(view->modelId, view->modelName);
        models.push_back(std::move(*view));
    }
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return fail(names.error());

    const std::optional<LibraryVersion> library = libraryVersion();
    const std::string version = library && library->version ? *library->version : "unknown";

    // The model a gap's name belongs to, by its name or one of its aliases.
    auto modelOfName = [&models](std::string_view name) -> const RecordView* {
        for (const RecordView& r : models)
            if (r.modelName == name || std::find(r.aliases.begin(), r.aliases.end(), name) != r.aliases.end()) return &r;
        return nullptr;
    };

    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    h += fmt::format("<meta name=\"generator\" content=\"camdb inspector {}\">\n", CAMDB_INSPECTOR_VERSION);
    h += fmt::format("<title>camdb catalogue, library {}</title>\n", esc(version));
    h += fmt::format("<style>{}</style>\n</head>\n<body>\n", kCatalogueStyle);
    h += "<a class=\"skip\" href=\"#main\">Skip to the content</a>\n<header class=\"wrap\">\n";
    h += fmt::format("<h1>camdb catalogue</h1>\n<p>Library version <span id=\"libraryVersion\" "
                     "data-library-version=\"{0}\">{0}</span>, JSON contract <code id=\"format\" "
                     "data-format=\"{1}\">{1}</code>: {2} catalogue models, {3} property codes, {4} names in the "
                     "model-name list.</p>\n",
                     esc(version), kDumpFormat, models.size(), std::size(kPropertyCodes), names->size());
    h += "<nav aria-label=\"Contents\"><ul><li><a href=\"#models\">Models</a></li><li id=\"nav-compare\" hidden><a "
         "href=\"#compare\">Compare two</a></li><li><a href=\"#coverage\">Coverage matrix</a></li>"
         "<li><a href=\"#gaps\">Intended gaps</a></li>"
         "<li><a href=\"#names\">Model-name list</a></li><li><a href=\"#records\">Each model</a></li></ul></nav>\n"
         "</header>\n<main id=\"main\">\n";
    h += "<div class=\"filter wrap\" id=\"filter-form\" role=\"search\" hidden>"
         "<label for=\"filter\">Filter models by name, alias or ID</label>"
         "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">"
         "<output id=\"filter-status\" for=\"filter\" aria-live=\"polite\"></output></div>\n";

    // Overview.
    h += "<section id=\"models\" class=\"wrap\" aria-labelledby=\"models-h\">\n<h2 id=\"models-h\">Models</h2>\n"
         "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the models\"><table class=\"cards\">\n"
         "<caption>The catalogue, in catalogue order; a name opens its sheet</caption>\n<thead><tr>"
         "<th scope=\"col\">#</th><th scope=\"col\">Model ID</th><th scope=\"col\">Model name</th>"
         "<th scope=\"col\">Alias names</th><th scope=\"col\">Image sizes</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < models.size(); ++i) {
        const RecordView& r = models[i];
        std::string aliases;
        for (const std::string& a : r.aliases) aliases += (aliases.empty() ? "" : ", ") + esc(a);
        h += fmt::format("<tr{}><td>{}</td><td><code>{}</code></td><th scope=\"row\"><a href=\"#{}\">{}</a></th>"
                         "<td{}>{}</td><td>{}</td></tr>\n",
                         modelAttributes(r), i, hex(r.modelId, 8), modelAnchor(r.modelId), esc(r.modelName),
                         aliases.empty() ? " class=\"none\"" : "", aliases.empty() ? "—" : aliases, imageSizesHtml(r));
    }
    h += "</tbody></table></div>\n</section>\n";

    // Filled by the script from the sheets below; without it there is nothing to show.
    h += "<section id=\"compare\" class=\"wrap\" aria-labelledby=\"compare-h\" hidden>\n"
         "<h2 id=\"compare-h\">Compare two models</h2>\n<div class=\"pick\">"
         "<label for=\"compare-a\">First model</label><select id=\"compare-a\"></select>"
         "<label for=\"compare-b\">Second model</label><select id=\"compare-b\"></select>"
         "<label><input type=\"checkbox\" id=\"compare-only\"> only the differing properties</label>"
         "<output id=\"compare-status\" aria-live=\"polite\"></output></div>\n"
         "<p>Each cell holds a model's answers for a code: per group of modes the data type, access, default, "
         "current value, allowed values and dataset size, then the value call's answer. Cells marked ≠ differ in some "
         "mode or in the value call.</p>\n"
         "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the comparison\">"
         "<table id=\"compare-table\">\n"
         "<caption>The answers of the two models side by side</caption>\n<thead><tr><th scope=\"col\">Property</th>"
         "<th scope=\"col\" id=\"compare-a-h\">First</th><th scope=\"col\" id=\"compare-b-h\">Second</th></tr></thead>\n"
         "<tbody><tr><td colspan=\"3\">—</td></tr></tbody></table></div>\n</section>\n";

    // Coverage, as `camdb matrix` counts it: a description in any known mode.
    const std::vector<std::optional<int32_t>> modes(std::begin(kModes), std::end(kModes));
    h += "<section id=\"coverage\" aria-labelledby=\"coverage-h\">\n<div class=\"wrap\"><h2 id=\"coverage-h\">"
         "Coverage matrix</h2>\n";
    h += fmt::format("<p>A cell says what answers a name: <b>both</b> a description and a value, the <b>desc</b>ription "
                     "only, the <b>value</b> only, or nothing (—); a description counts when it answers in any of "
                     "the modes {}. An intended <b>gap</b> links to its reason. Each cell links to the answer.</p>"
                     "</div>\n",
                     esc(modesWords(modes)));
    h += "<div class=\"matrix-box\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the coverage matrix\"><table "
         "class=\"matrix\">\n<caption>Catalogue names × property codes</caption>\n<thead><tr><th scope=\"col\">Name</th>";
    for (uint16_t code : kPropertyCodes)
        h += fmt::format("<th scope=\"col\" data-code=\"{0}\"><abbr title=\"{1}\">{0}</abbr></th>", codeText(code),
                         esc(camdb::findProperty(code)->label));
    h += "</tr></thead>\n<tbody>\n";
    for (const RecordView& r : models) {
        std::vector<std::string> rowNames{r.modelName};
        rowNames.insert(rowNames.end(), r.aliases.begin(), r.aliases.end());
        for (std::size_t n = 0; n < rowNames.size(); ++n) {
            const std::string& key = rowNames[n];
            h += fmt::format("<tr{} data-key=\"{}\"><th scope=\"row\"{}>{}{}</th>", modelAttributes(r), esc(key),
                             n ? " class=\"alias\"" : "", n ? "alias " : "", esc(key));
            for (uint16_t code : kPropertyCodes) {
                camdb::Result<Coverage> cell = coverage(key, code, modes);
                if (!cell) return fail(cell.error());
                const std::optional<std::size_t> gap = gapOf(key, code);
                const char* kind = cell->description && cell->value ? "both"
                                   : cell->description              ? "desc"
                                   : cell->value                    ? "value"
                                                                    : nullptr;
                if (kind) {
                    h += fmt::format("<td class=\"{0}\"><a href=\"#{1}\">{0}</a></td>", kind,
                                     propertyAnchor(r.modelId, code));
                } else if (gap) {
                    h += fmt::format("<td class=\"gap\"><a href=\"#{}\" title=\"{}\">gap</a></td>", gapAnchor(*gap),
                                     esc(camdb::tableGaps[*gap].reason));
                } else {
                    h += "<td class=\"none\">—</td>";
                }
            }
            h += "</tr>\n";
        }
    }
    h += "</tbody></table></div>\n</section>\n";

    h += "<section id=\"gaps\" class=\"wrap\" aria-labelledby=\"gaps-h\">\n<h2 id=\"gaps-h\">Intended gaps</h2>\n<ol>\n";
    for (std::size_t i = 0; i < std::size(camdb::tableGaps); ++i) {
        const camdb::TableGap& gap = camdb::tableGaps[i];
        std::string codes;
        for (uint16_t code : gap.codes) codes += (codes.empty() ? "" : ", ") + codeText(code);
        const RecordView* owner = modelOfName(gap.name);
        h += fmt::format("<li id=\"{}\" data-name=\"{}\"{}><b>{}</b>, <code>{}</code>: {}.</li>\n", gapAnchor(i),
                         esc(gap.name), owner ? fmt::format(" data-model-id=\"{}\"", hex(owner->modelId, 8)) : "",
                         esc(gap.name), codes, esc(gap.reason));
    }
    h += "</ol>\n</section>\n";

    // The model-name list and the record each name selects.
    h += "<section id=\"names\" class=\"wrap\" aria-labelledby=\"names-h\">\n<h2 id=\"names-h\">Model-name list</h2>\n"
         "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the model-name list\"><table>\n"
         "<caption>Each name of the list and the record it selects</caption>\n<thead><tr><th scope=\"col\">#</th>"
         "<th scope=\"col\">Name</th><th scope=\"col\">Selects</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::string& name = (*names)[i];
        camdb::Result<camdb::Record> record = camdb::Record::byName(name);
        std::string selects = "<span class=\"muted\">no record</span>", idAttr;
        if (record) {
            camdb::Result<uint32_t> id = record->modelId();
            if (!id) return fail(id.error());
            const auto it = idNames.find(*id);
            selects = fmt::format("<a href=\"#{}\"><code>{}</code> {}</a>", modelAnchor(*id), hex(*id, 8),
                                  it != idNames.end() ? esc(it->second) : "");
            idAttr = fmt::format(" data-model-id=\"{}\"", hex(*id, 8));
        } else if (record.error().kind != camdb::ErrorKind::Status) {
            return fail(record.error());
        }
        h += fmt::format("<tr data-name=\"{0}\"{1}><td>{2}</td><th scope=\"row\">{0}</th><td>{3}</td></tr>\n",
                         esc(name), idAttr, i, selects);
    }
    h += "</tbody></table></div>\n</section>\n";

    // One folded sheet per model; the address names the one to open.
    h += "<section id=\"records\" class=\"wrap\" aria-labelledby=\"records-h\">\n<h2 id=\"records-h\">Each model</h2>\n"
         "<p>A model's record items and its properties, a row per answer. Each model opens on a click.</p>\n";
    for (const RecordView& r : models) {
        camdb::Result<std::pair<std::string, int>> sheet = sheetHtml(r, idNames);
        if (!sheet) return fail(sheet.error());
        // The heading links to the sheet, so an address or a click opens it even without script.
        h += fmt::format("<section class=\"model\"{0} aria-labelledby=\"{1}-h\">\n<h3 id=\"{1}-h\"><a href=\"#{1}\">"
                         "{2}</a></h3>\n<details>\n<summary><code>{3}</code>, {4} image size{5}, {6} propert{7}"
                         "</summary>\n<div class=\"body\" id=\"{1}\">\n<p class=\"back\"><a href=\"#models\">Back to "
                         "the overview</a></p>\n",
                         modelAttributes(r), modelAnchor(r.modelId), esc(r.modelName), hex(r.modelId, 8),
                         r.imageSizes.size(), r.imageSizes.size() == 1 ? "" : "s", sheet->second,
                         sheet->second == 1 ? "y" : "ies");
        h += recordHtml(r);
        h += sheet->first;
        h += "</div>\n</details>\n</section>\n";
    }
    h += "</section>\n</main>\n";
    h += fmt::format("<footer class=\"wrap\"><p>Written by the camdb inspector {} from the library's answers.</p>"
                     "</footer>\n",
                     CAMDB_INSPECTOR_VERSION);
    h += fmt::format("<script>{}</script>\n</body>\n</html>\n", kCatalogueScript);

    return writeOutput(h, options.html);
}

}  // namespace inspector
