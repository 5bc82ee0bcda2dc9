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

namespace inspector {

namespace {

// Builds the page as one string in memory and writes it to disk in a single step at the end.
// runCatalogue first reads every record into a RecordView and fills a map from model ID to name;
// the map has to be complete before the property sections, because a value can name any model. The
// helpers return finished HTML fragments and escape the library's text themselves, so callers
// append them as they are. Links and their targets share the same anchor functions. A Status
// refusal from a property or name lookup becomes a visible absence on the page, while other errors
// end the run before the output file is opened.
std::string esc(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Both kinds of quote are replaced, so the result fits inside an attribute as well as in
        // element text. Each input character is looked at once, so an ampersand added by a
        // replacement is not escaped again. Bytes of multi-byte UTF-8 characters match no case and
        // pass through whole.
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
// Extends the model's anchor with the code, so the same property under two models gets two
// different ids. The matrix cells link here and propertyHtml sets the id; both must keep using
// this function or the links break.
std::string propertyAnchor(uint32_t id, uint16_t code) { return modelAnchor(id) + "-" + codeText(code); }

// The attributes the filter reads, named after the JSON contract's fields.
std::string modelAttributes(const RecordView& r) {
    // The text starts with a space, so callers put the placeholder directly after the tag name.
    // The aliases are dumped as a JSON array and then escaped, because its double quotes would end
    // the attribute; the browser undoes the escaping before the script calls JSON.parse on it.
    return fmt::format(R"( data-model-id="{}" data-model-name="{}" data-aliases="{}")", hex(r.modelId, 8),
                       esc(r.modelName), esc(Json(r.aliases).dump()));
}

// The class names both, desc, value and gap are the ones runCatalogue writes on matrix cells. The
// rule for a hidden filter is needed because display:flex would otherwise override the hidden
// attribute. The raw string ends at the first closing parenthesis followed by a double quote, so
// the CSS must not contain that pair.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light dark;--line:#8884;--muted:#666;--gap:#fde8c8;--yes:#dff3df;--no:transparent}
@media (prefers-color-scheme:dark){:root{--muted:#aaa;--gap:#5a3d10;--yes:#1e4020}}
*{box-sizing:border-box}
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif;line-height:1.45;margin:0 auto;
padding:0 1rem 3rem;max-width:80rem}
p,li,h1,h2,h3,h4,caption{overflow-wrap:anywhere}
code,pre,.mono{font-family:ui-monospace,"DejaVu Sans Mono",Menlo,Consolas,monospace}
pre{white-space:pre-wrap;word-break:break-all;margin:.5rem 0}
a:focus-visible,summary:focus-visible,input:focus-visible,.scroll:focus-visible{outline:3px solid #1a73e8;outline-offset:2px}
.skip{position:absolute;left:-100vw}.skip:focus{position:static}
.scroll{overflow-x:auto;max-width:100%;margin:.5rem 0 1rem}
table{border-collapse:collapse}
caption{text-align:left;font-weight:600;padding:.25rem 0}
th,td{border:1px solid var(--line);padding:.2rem .45rem;text-align:left;vertical-align:top}
thead th{position:sticky;top:0;background:Canvas}
.matrix td,.matrix th{text-align:center;white-space:nowrap}
.matrix tbody th{text-align:left}
.matrix td.both,.matrix td.desc,.matrix td.value{background:var(--yes)}
.matrix td.gap{background:var(--gap)}
.matrix th.alias{font-weight:normal;padding-left:1.2rem}
.muted{color:var(--muted)}
.filter{margin:1rem 0;display:flex;flex-wrap:wrap;gap:.5rem;align-items:center}
.filter[hidden]{display:none}
.filter input{font:inherit;padding:.3rem .5rem;min-width:0;width:20rem;max-width:100%}
section.model{border-top:2px solid var(--line);margin-top:2rem}
ul.values{margin:0;padding-left:1.2rem}
@media print{
 .filter,.skip,nav{display:none}
 body{max-width:none;font-size:9pt}
 .scroll{overflow:visible}
 thead th{position:static}
 section.model{break-before:page}
 a{color:inherit;text-decoration:none}
}
)";

// Narrows every element that carries a model's attributes, and the name list by its
// name or the model it selects. Without it the page shows everything.
constexpr std::string_view kScript = R"(
(function(){
var box=document.getElementById('filter'),status=document.getElementById('filter-status');
document.getElementById('filter-form').hidden=false;
function matches(el,q){
 if(!q)return true;
 var hay=[el.dataset.modelId||'',el.dataset.modelName||''];
 try{hay=hay.concat(JSON.parse(el.dataset.aliases||'[]'));}catch(e){}
 return hay.some(function(s){return s.toLowerCase().indexOf(q)>=0;});
}
function apply(){
 var q=box.value.trim().toLowerCase(),shown={},n=0;
 document.querySelectorAll('[data-model-id][data-model-name]').forEach(function(el){
  var ok=matches(el,q);el.hidden=!ok;if(ok)shown[el.dataset.modelId]=true;});
 document.querySelectorAll('tr[data-name]').forEach(function(el){
  el.hidden=!(!q||el.dataset.name.toLowerCase().indexOf(q)>=0||shown[el.dataset.modelId]);});
 document.querySelectorAll('#models tbody tr').forEach(function(el){if(!el.hidden)n++;});
 status.textContent=n+' of '+document.querySelectorAll('#models tbody tr').length+' models shown';
}
box.addEventListener('input',apply);
window.addEventListener('beforeprint',function(){document.querySelectorAll('details').forEach(function(d){d.open=true;});});
apply();
})();
)";

struct Model {
    RecordView view;
};

// Where a name's gaps list the code: the index into camdb::tableGaps, or none.
std::optional<std::size_t> gapOf(std::string_view name, uint16_t code) {
    for (std::size_t i = 0; i < std::size(camdb::tableGaps); ++i) {
        const camdb::TableGap& gap = camdb::tableGaps[i];
        // The search goes on after a different name or a list without the code, so a name may have
        // several entries with different codes. If two entries list the same pair, the first one
        // wins.
        if (gap.name != name) continue;
        if (std::find(gap.codes.begin(), gap.codes.end(), code) != gap.codes.end()) return i;
    }
    return std::nullopt;
}

// Counts from one, so the anchor agrees with the number the ordered list of gaps shows: index 0
// becomes gap-1.
std::string gapAnchor(std::size_t index) { return fmt::format("gap-{}", index + 1); }

// The name a value has where the library gives one: a model ID of the catalogue
// names its model.
std::string valueLabel(uint16_t code, const camdb::PropertyValue& value, const std::map<uint32_t, std::string>& names) {
    // The lookup uses value.number, so a type whose scalar width is zero is kept out. An ID that
    // is not in the map gives an empty label, which valueHtml takes as a sign to print the number
    // alone.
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
            // Two hex digits are printed for each unit of scalar width, so leading zeros show the
            // size of the type: the number 10 with a width of 2 gets four digits, followed by the
            // decimal 10 in parentheses.
            std::string out = fmt::format("<code>{}</code> ({})", hex(value.number, 2 * camdb::scalarWidth(value.type)),
                                          value.number);
            const std::string label = valueLabel(code, value, names);
            if (!label.empty()) out += fmt::format(" — {}", esc(label));
            return out;
        }
        case camdb::DataType::AUInt32: {
            // One element gives "1 element", while zero and every other count take the plural. An
            // empty array still prints its count, followed by an empty code element.
            std::string out = fmt::format("{} element{}: <code>", value.elements.size(),
                                          value.elements.size() == 1 ? "" : "s");
            for (std::size_t i = 0; i < value.elements.size(); ++i)
                out += fmt::format("{}{}", i ? ", " : "", value.elements[i]);
            return out + "</code>";
        }
        case camdb::DataType::Str: return fmt::format("<q>{}</q>", esc(value.text));
    }
    // Each case above returns, so this is reached only when the type holds a number outside the
    // listed enumerators.
    return "?";
}

std::string hexBlock(std::span<const uint8_t> bytes) {
    // The style's pre rule breaks the text at any character, so a long dump wraps instead of
    // widening the page.
    return esc(hexBytes(bytes, 0));
}

// Items 1 to 18 go into one table and item 19, the size estimates, into a second one or a sentence
// saying there are none. The item numbers and field names are literals in the calls below, so a
// new or moved row needs its own number set by hand.
std::string recordHtml(const RecordView& r) {
    const camdb::Capabilities& c = r.capabilities;
    std::string out = fmt::format(
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Record of {0}\"><table>\n"
        "<caption>Record items of {0}</caption>\n"
        "<thead><tr><th scope=\"col\">Item</th><th scope=\"col\">Name</th><th scope=\"col\">Value</th></tr></thead>\n"
        "<tbody>\n",
        esc(r.modelName));
    // Inserts its last argument as markup without escaping, so the caller must have escaped any
    // library text in it. The label and field are literals from this function.
    auto row = [&out](int number, std::string_view label, std::string_view field, const std::string& html) {
        out += fmt::format("<tr data-field=\"{}\"><td>{}</td><th scope=\"row\">{}</th><td>{}</td></tr>\n", field, number,
                           label, html);
    };
    // Each alias is escaped before joining, and the separator is added only once something is in
    // the string: A and B become "A, B". A string that is still empty selects the word none in
    // item 3.
    std::string aliases;
    for (const std::string& a : r.aliases) aliases += (aliases.empty() ? "" : ", ") + esc(a);
    std::string sizes;
    for (const camdb::ImageSize& s : r.imageSizes)
        sizes += fmt::format("<li>{} {} × {}</li>", esc(s.label), s.width, s.height);
    row(1, "Model ID", "modelId", "<code>" + hex(r.modelId, 8) + "</code>");
    row(2, "Model name", "modelName", esc(r.modelName));
    row(3, "Alias names", "aliases", aliases.empty() ? "<span class=\"muted\">none</span>" : aliases);
    row(4, "Item4Kind", "item4Kind", std::to_string(c.item4Kind));
    row(5, "Item5Flag", "item5Flag", std::to_string(c.item5Flag));
    row(6, "Item6Flag", "item6Flag", std::to_string(c.item6Flag));
    // Printed from its own field and not from the length of the list in item 8, so the page shows
    // both as the view holds them. Item 18 treats the size estimates the same way.
    row(7, "Image-size count", "imageSizeCount", std::to_string(r.imageSizeCount));
    row(8, "Image sizes", "imageSizes",
        sizes.empty() ? "<span class=\"muted\">none</span>" : "<ul class=\"values\">" + sizes + "</ul>");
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
    out += "</tbody></table></div>\n";

    if (!r.sizeEstimates.empty()) {
        out += fmt::format(
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Size estimates of {0}\"><table "
            "data-field=\"sizeEstimates\">\n<caption>Item 19, size estimates of {0}</caption>\n"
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
    return out;
}

// Returns plain text, so callers escape it before putting it into the page. An unset mode is
// passed to modeText like the others and takes its place in the list.
std::string modesWords(const std::vector<std::optional<int32_t>>& modes) {
    std::string out;
    for (const std::optional<int32_t>& m : modes) out += (out.empty() ? "" : ", ") + modeText(m);
    return out;
}

// One property of one model: each group of modes that gives the same answer, decoded,
// with its bytes folded away; then the value function's answer.
camdb::Result<std::string> propertyHtml(const RecordView& r, uint16_t code,
                                        const std::map<uint32_t, std::string>& names) {
    // The result is dereferenced without a test, so code must be one that findProperty knows.
    // runCatalogue passes codes from kPropertyCodes.
    const camdb::PropertyInfo* info = camdb::findProperty(code);
    // Asks without a mode first and then with each mode the property itself lists: a property with
    // modes 0 and 1 is asked three times. The coverage matrix differs here, as it asks with the
    // modes in kModes.
    std::vector<std::optional<int32_t>> modes{std::nullopt};
    for (int32_t m : info->modes()) modes.push_back(m);

    // The section is opened in a local string, so the early return of an empty string further down
    // discards it and leaves no unclosed element on the page.
    std::string out = fmt::format("<section id=\"{}\" data-code=\"{}\">\n<h4>{} {}</h4>\n",
                                  propertyAnchor(r.modelId, code), codeText(code), codeText(code), esc(info->label));
    // A vector keeps the groups in the order their bytes were first seen, which a map keyed by the
    // bytes would not. If no mode and mode 0 give the same bytes and mode 1 gives others, the
    // result is two groups: the first with two modes, the second with one.
    std::vector<std::pair<std::vector<uint8_t>, std::vector<std::optional<int32_t>>>> groups;
    for (const std::optional<int32_t>& mode : modes) {
        camdb::Result<std::vector<uint8_t>> bytes = camdb::describePropertyRaw(r.modelName, code, mode);
        if (!bytes) {
            // A Status error means that this mode has no answer, so the mode is left out and the
            // loop goes on. Another kind of error is handed to the caller, which ends the run.
            if (bytes.error().kind != camdb::ErrorKind::Status) return bytes.error();
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *bytes; });
        if (it == groups.end()) groups.push_back({*bytes, {mode}});
        else it->second.push_back(mode);
    }
    // Filled by the first group that decodes. The value bytes are parsed with this type further
    // down, so the descriptions have to be handled before the value.
    std::optional<camdb::DataType> type;
    camdb::Result<std::vector<uint8_t>> valueBytes = camdb::propertyValueRaw(r.modelName, code);
    if (!valueBytes && valueBytes.error().kind != camdb::ErrorKind::Status) return valueBytes.error();
    // A code outside the model's tables, and no gap for it: nothing to show.
    if (groups.empty() && !valueBytes && !gapOf(r.modelName, code)) return std::string();
    // Getting here without a group means that the value function answered or the pair is a listed
    // gap. The gap's reason is preferred when there is one, linked to its entry in the list of
    // gaps.
    if (groups.empty()) {
        const std::optional<std::size_t> gap = gapOf(r.modelName, code);
        out += gap ? fmt::format("<p>No description answers: <a href=\"#{}\">{}</a>.</p>\n", gapAnchor(*gap),
                                 esc(camdb::tableGaps[*gap].reason))
                   : "<p>No description answers.</p>\n";
    }
    for (const auto& [bytes, groupModes] : groups) {
        // A description that does not decode does not stop the run. Its table gets a single row
        // with the error message, and the raw bytes still follow.
        camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(bytes, code);
        // Library text is escaped here once, because the finished caption is used twice below, as
        // an attribute and as the visible caption.
        const std::string caption =
            fmt::format("{} of {}, mode {}", codeText(code), esc(r.modelName), esc(modesWords(groupModes)));
        out += fmt::format("<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"{0}\"><table>\n"
                           "<caption>{0}</caption>\n<tbody>\n",
                           caption);
        auto row = [&out](std::string_view label, std::string_view field, const std::string& html) {
            out += fmt::format("<tr data-field=\"{}\"><th scope=\"row\">{}</th><td>{}</td></tr>\n", field, label, html);
        };
        if (!d) {
            row("Not decoded", "error", esc(d.error().message));
        } else {
            // The first decoded group decides the type; a later group does not change it.
            if (!type) type = d->dataType;
            row("Data type", "dataType",
                fmt::format("{} (<code>{}</code>)", camdb::dataTypeName(d->dataType),
                            hex(static_cast<uint16_t>(d->dataType), 4)));
            row("Access", "settable", d->settable ? "get/set" : "get only");
            row("Factory default", "default", valueHtml(code, d->factoryDefault, names));
            row("Current value", "current", valueHtml(code, d->current, names));
            if (d->form == camdb::Form::Enumeration) {
                std::string list = fmt::format("enumeration of {} value{}<ul class=\"values\">", d->enumeration.size(),
                                               d->enumeration.size() == 1 ? "" : "s");
                for (const camdb::PropertyValue& v : d->enumeration) list += "<li>" + valueHtml(code, v, names) + "</li>";
                row("Form", "enumeration", list + "</ul>");
            } else {
                row("Form", "form", "none");
            }
            // With 24 bytes in all, a dataset of 20 and 4 trailing zeros, this prints "24 bytes
            // (dataset 20, then 4 zero bytes)". Without trailing zeros the total stands alone.
            row("Size", "datasetBytes",
                d->trailingZeros == 0 ? fmt::format("{} bytes", bytes.size())
                                      : fmt::format("{} bytes (dataset {}, then {} zero bytes)", bytes.size(),
                                                    d->datasetBytes, d->trailingZeros));
        }
        out += "</tbody></table></div>\n";
        // Written after both branches, so the bytes can be read even when decoding failed. The
        // block starts closed, and the page's script opens it before printing, as paper has
        // nothing to click.
        out += fmt::format("<details data-field=\"bytes\"><summary>Dataset bytes, mode {} ({} bytes)</summary>"
                           "<pre>{}</pre></details>\n",
                           esc(modesWords(groupModes)), bytes.size(), hexBlock(bytes));
    }
    if (valueBytes) {
        std::string text;
        // The value bytes are read with the type of a description, so without a decoded one they
        // cannot be interpreted. The sentence then says so, and the bytes are still listed below
        // it.
        if (!type) {
            text = "no description gives its data type";
        } else {
            camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(*valueBytes, *type);
            text = v ? valueHtml(code, *v, names) : esc(v.error().message);
        }
        out += fmt::format("<p data-field=\"value\">Value function: {}</p>\n", text);
        out += fmt::format("<details data-field=\"valueBytes\"><summary>Value bytes ({} bytes)</summary>"
                           "<pre>{}</pre></details>\n",
                           valueBytes->size(), hexBlock(*valueBytes));
    }
    return out + "</section>\n";
}

}  // namespace

// The file is opened after the last library call, so a library error returns early and leaves an
// existing output file as it was.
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
        // This has to come before the move on the next line, which may empty the view's strings.
        // If an ID came up twice, emplace would keep the first name.
        idNames.emplace(view->modelId, view->modelName);
        models.push_back(std::move(*view));
    }
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return fail(names.error());

    const std::optional<LibraryVersion> library = libraryVersion();
    // A version that cannot be found is not an error here; the title and the header then say
    // unknown.
    const std::string version = library && library->version ? *library->version : "unknown";

    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    h += fmt::format("<meta name=\"generator\" content=\"camdb inspector {}\">\n", CAMDB_INSPECTOR_VERSION);
    h += fmt::format("<title>camdb catalogue, library {}</title>\n", esc(version));
    // The style is passed as an argument and not as part of the format string, so its braces are
    // not read as placeholders. The script at the end of the page is inserted the same way.
    h += fmt::format("<style>{}</style>\n</head>\n<body>\n", kStyle);
    h += "<a class=\"skip\" href=\"#main\">Skip to the content</a>\n<header>\n";
    h += fmt::format("<h1>camdb catalogue</h1>\n<p>Library version <span id=\"libraryVersion\" "
                     "data-library-version=\"{0}\">{0}</span>, JSON contract <code id=\"format\" "
                     "data-format=\"{1}\">{1}</code>: {2} catalogue models, {3} property codes, {4} names in the "
                     "model-name list.</p>\n",
                     esc(version), kDumpFormat, models.size(), std::size(kPropertyCodes), names->size());
    h += "<nav aria-label=\"Contents\"><ul><li><a href=\"#models\">Models</a></li><li><a href=\"#coverage\">Coverage "
         "matrix</a></li><li><a href=\"#gaps\">Intended gaps</a></li><li><a href=\"#names\">Model-name list</a></li>"
         "<li><a href=\"#records\">Each model</a></li></ul></nav>\n</header>\n<main id=\"main\">\n";
    // Starts hidden because the box does nothing without the script, which reveals it. The script
    // finds the form, the input and the status output by these ids, so they must change together.
    h += "<div class=\"filter\" id=\"filter-form\" role=\"search\" hidden>"
         "<label for=\"filter\">Filter models by name, alias or ID</label>"
         "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">"
         "<output id=\"filter-status\" for=\"filter\" aria-live=\"polite\"></output></div>\n";

    // Overview.
    h += "<section id=\"models\" aria-labelledby=\"models-h\">\n<h2 id=\"models-h\">Models</h2>\n"
         "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Models\"><table>\n"
         "<caption>The catalogue, in catalogue order</caption>\n<thead><tr><th scope=\"col\">Position</th>"
         "<th scope=\"col\">Model ID</th><th scope=\"col\">Model name</th><th scope=\"col\">Alias names</th>"
         "<th scope=\"col\">Image sizes</th></tr></thead>\n<tbody>\n";
    // The models keep the order in which modelIds returned them, and positions count from zero.
    // The script takes the rows of this table as its count of models, so each model must have
    // exactly one row here.
    for (std::size_t i = 0; i < models.size(); ++i) {
        const RecordView& r = models[i];
        std::string aliases, sizes;
        for (const std::string& a : r.aliases) aliases += (aliases.empty() ? "" : ", ") + esc(a);
        for (const camdb::ImageSize& s : r.imageSizes)
            sizes += fmt::format("{}{} {}×{}", sizes.empty() ? "" : ", ", esc(s.label), s.width, s.height);
        h += fmt::format("<tr{}><td>{}</td><td><code>{}</code></td><th scope=\"row\"><a href=\"#{}\">{}</a></th>"
                         "<td>{}</td><td>{}</td></tr>\n",
                         modelAttributes(r), i, hex(r.modelId, 8), modelAnchor(r.modelId), esc(r.modelName),
                         aliases.empty() ? "—" : aliases, sizes.empty() ? "—" : sizes);
    }
    h += "</tbody></table></div>\n</section>\n";

    // Coverage, as `camdb matrix` counts it: a description in any known mode.
    const std::vector<std::optional<int32_t>> modes(std::begin(kModes), std::end(kModes));
    h += "<section id=\"coverage\" aria-labelledby=\"coverage-h\">\n<h2 id=\"coverage-h\">Coverage matrix</h2>\n";
    h += fmt::format("<p>A cell says what answers a name: <b>both</b> a description and a value, the <b>desc</b>ription "
                     "only, the <b>value</b> only, or nothing (—); a description counts when it answers in any of "
                     "the modes {}. An intended <b>gap</b> links to its reason. Each cell links to the answer.</p>\n",
                     esc(modesWords(modes)));
    h += "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Coverage matrix\"><table class=\"matrix\">\n"
         "<caption>Catalogue names × property codes</caption>\n<thead><tr><th scope=\"col\">Name</th>";
    for (uint16_t code : kPropertyCodes)
        h += fmt::format("<th scope=\"col\" data-code=\"{0}\"><abbr title=\"{1}\">{0}</abbr></th>", codeText(code),
                         esc(camdb::findProperty(code)->label));
    h += "</tr></thead>\n<tbody>\n";
    for (const RecordView& r : models) {
        // The model's own name comes first, so n is zero for it and nonzero for aliases: a model
        // with two aliases gets three rows. All of them carry the same model attributes, so the
        // filter shows or hides them together.
        std::vector<std::string> rowNames{r.modelName};
        rowNames.insert(rowNames.end(), r.aliases.begin(), r.aliases.end());
        for (std::size_t n = 0; n < rowNames.size(); ++n) {
            const std::string& key = rowNames[n];
            h += fmt::format("<tr{} data-key=\"{}\"><th scope=\"row\"{}>{}{}</th>", modelAttributes(r), esc(key),
                             n ? " class=\"alias\"" : "", n ? "alias " : "", esc(key));
            for (uint16_t code : kPropertyCodes) {
                // Asks with the row's own name and not the model's, so an alias that answers
                // differently from its model shows up as such.
                camdb::Result<Coverage> cell = coverage(key, code, modes);
                if (!cell) return fail(cell.error());
                const std::optional<std::size_t> gap = gapOf(key, code);
                // The test for both comes first, since the two after it look at one answer each.
                // The word serves as link text and as the cell's CSS class, so renaming it means
                // changing the style too.
                const char* kind = cell->description && cell->value ? "both"
                                   : cell->description              ? "desc"
                                   : cell->value                    ? "value"
                                                                    : nullptr;
                // An answer takes precedence over a listed gap, so the gap appears only when
                // neither function answers. Alias rows link to the section of their model, because
                // property sections are written per model and not per name.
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

    h += "<section id=\"gaps\" aria-labelledby=\"gaps-h\">\n<h2 id=\"gaps-h\">Intended gaps</h2>\n<ol>\n";
    // The position in tableGaps is the index gapOf returns, so walking the same array in order
    // gives each entry the anchor that the other sections link to.
    for (std::size_t i = 0; i < std::size(camdb::tableGaps); ++i) {
        const camdb::TableGap& gap = camdb::tableGaps[i];
        std::string codes;
        for (uint16_t code : gap.codes) codes += (codes.empty() ? "" : ", ") + codeText(code);
        h += fmt::format("<li id=\"{}\"><b>{}</b>, <code>{}</code>: {}.</li>\n", gapAnchor(i), esc(gap.name), codes,
                         esc(gap.reason));
    }
    h += "</ol>\n</section>\n";

    // The model-name list and the record each name selects.
    h += "<section id=\"names\" aria-labelledby=\"names-h\">\n<h2 id=\"names-h\">Model-name list</h2>\n"
         "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Model-name list\"><table>\n"
         "<caption>Each name of the list and the record it selects</caption>\n<thead><tr><th scope=\"col\">#</th>"
         "<th scope=\"col\">Name</th><th scope=\"col\">Selects</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::string& name = (*names)[i];
        camdb::Result<camdb::Record> record = camdb::Record::byName(name);
        // Stays as it is when the lookup is refused with a Status error: the name keeps its row,
        // marked as having no record and without a model ID. Other errors end the run.
        std::string selects = "<span class=\"muted\">no record</span>", idAttr;
        if (record) {
            camdb::Result<uint32_t> id = record->modelId();
            if (!id) return fail(id.error());
            // A record whose ID is not in the map is shown by its ID, with no name after it.
            const auto it = idNames.find(*id);
            selects = fmt::format("<a href=\"#{}\"><code>{}</code> {}</a>", modelAnchor(*id), hex(*id, 8),
                                  it != idNames.end() ? esc(it->second) : "");
            // The row gets the ID but no model name attribute, which keeps it out of the script's
            // first pass. The second pass then shows it if its own name matches or if the first
            // pass marked the model it selects as shown.
            idAttr = fmt::format(" data-model-id=\"{}\"", hex(*id, 8));
        } else if (record.error().kind != camdb::ErrorKind::Status) {
            return fail(record.error());
        }
        h += fmt::format("<tr data-name=\"{0}\"{1}><td>{2}</td><th scope=\"row\">{0}</th><td>{3}</td></tr>\n",
                         esc(name), idAttr, i, selects);
    }
    h += "</tbody></table></div>\n</section>\n";

    // One section per model.
    h += "<section id=\"records\" aria-labelledby=\"records-h\">\n<h2 id=\"records-h\">Each model</h2>\n";
    for (const RecordView& r : models) {
        // The attributes sit on the outer section, so the filter hides a model's record and all
        // its property sections in one go.
        h += fmt::format("<section class=\"model\" id=\"{}\"{} aria-labelledby=\"{}-h\">\n<h3 id=\"{}-h\">{} "
                         "<code>{}</code></h3>\n",
                         modelAnchor(r.modelId), modelAttributes(r), modelAnchor(r.modelId), modelAnchor(r.modelId),
                         esc(r.modelName), hex(r.modelId, 8));
        h += recordHtml(r);
        for (uint16_t code : kPropertyCodes) {
            camdb::Result<std::string> p = propertyHtml(r, code, idNames);
            if (!p) return fail(p.error());
            // An empty string means that the property does not concern this model, and appending
            // it leaves no trace on the page.
            h += *p;
        }
        h += "</section>\n";
    }
    h += "</section>\n</main>\n";
    h += fmt::format("<footer><p>Written by the camdb inspector {} from the library's answers.</p></footer>\n",
                     CAMDB_INSPECTOR_VERSION);
    // Comes last in the body, because the script looks up its elements as soon as it runs and they
    // must already exist. It is not escaped, since browsers do not decode character references
    // inside a script element.
    h += fmt::format("<script>{}</script>\n</body>\n</html>\n", kScript);

    // Binary mode keeps line ends as single newline characters on Windows too, so the bytes do not
    // depend on the platform.
    std::FILE* file = std::fopen(options.html.c_str(), "wb");
    if (!file) return fail(kExitFailure, fmt::format("cannot write {}", quotedText(options.html)));
    // The outcome is stored and not acted on yet, so that the file is closed after a short write
    // as well.
    const bool written = std::fwrite(h.data(), 1, h.size(), file) == h.size();
    // fclose stands first because the second operand of an "or" can be skipped: in the other
    // order, a failed write would leave the file open. Its result matters too, since buffered data
    // may reach the disk only at closing and fail there.
    if (std::fclose(file) != 0 || !written)
        return fail(kExitFailure, fmt::format("cannot write {}", quotedText(options.html)));
    fmt::print("wrote {}\n", options.html);
    return kExitOk;
}

}  // namespace inspector
