// camdb catalogue --html: the whole database as one self-contained HTML page, built
// section by section from the catalogue model that `camdb dump` prints, which the page
// also carries as JSON for its script. Nothing on the page comes from anywhere else,
// and nothing in it varies between runs (no date, no path), so two runs against the
// same library write the same bytes.
#include "catalogue_html.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include <fmt/format.h>

#include "catalogue_html_assets.h"
#include "commands.h"
#include "known.h"

namespace inspector {

namespace html {

// Works through the input once, so the ampersand of an entity just written is not escaped again.
// Both kinds of quote are covered, which lets the result stand in element text and in quoted
// attributes alike.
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

// Four hex digits, the full width of a 16-bit code. The same text serves as label, as data-code
// value and as part of an anchor.
std::string codeText(uint16_t code) { return hex(code, 4); }
// Links are built with this same function, so a change to the form here moves the link targets
// with it.
std::string modelAnchor(uint32_t id) { return "model-" + hex(id, 8); }
// Extends the model's anchor by the code, which keeps the same property of two models apart.
std::string propertyAnchor(uint32_t id, uint16_t code) { return modelAnchor(id) + "-" + codeText(code); }
// The index counts from 0 and the anchor from 1: the first gap is gap-1.
std::string gapAnchor(std::size_t index) { return fmt::format("gap-{}", index + 1); }
// Begins with a space so that it can follow a tag name directly.
std::string modelAttribute(uint32_t id) { return fmt::format(" data-model-id=\"{}\"", hex(id, 8)); }

// The ids the page gives its own parts; a name's anchor never takes one.
constexpr std::string_view kPageIds[] = {
    "main", "filter-form", "filter", "filter-status", "nav-compare", "libraryVersion", "format", "catalogue-data",
    "models", "models-h", "compare", "compare-h", "compare-a", "compare-b", "compare-only", "compare-status",
    "compare-table", "compare-a-h", "compare-b-h", "coverage", "coverage-h", "gaps", "gaps-h", "names", "names-h",
    "records", "records-h",
};

// Gives each model a readable anchor made from its name. Runs of characters other than letters and
// digits become one '-', with none at the start or end: "AB-1 / X" becomes "AB-1-X". Models are
// taken in catalogue order, so the first of two equal slugs stays plain and the later one gets its
// model ID appended.
std::map<uint32_t, std::string> nameAnchors(const Catalogue& c) {
    // Starting with the page's own ids makes a model called "names" collide at once, so it gets
    // the ID suffix and the section keeps its id.
    std::set<std::string> taken(std::begin(kPageIds), std::end(kPageIds));
    std::map<uint32_t, std::string> anchors;
    for (const RecordView& r : c.models) {
        std::string slug;
        for (char ch : r.modelName()) {
            // isalnum is defined only for unsigned char values and EOF; without the cast a
            // negative char would be undefined behaviour.
            if (std::isalnum(static_cast<unsigned char>(ch))) slug += ch;
            else if (!slug.empty() && slug.back() != '-') slug += '-';
        }
        while (!slug.empty() && slug.back() == '-') slug.pop_back();
        // These prefixes belong to modelAnchor and gapAnchor. A name that starts with one gets the
        // suffix even when no such anchor exists yet, so the test needs no list of them.
        const bool pagePattern = slug.starts_with("model-") || slug.starts_with("gap-");
        if (slug.empty() || pagePattern || taken.contains(slug)) slug.append("-").append(hex(r.modelId(), 8));
        taken.insert(slug);
        anchors[r.modelId()] = slug;
    }
    return anchors;
}

// Model names by ID, so that an ID shown on the page can have its name beside it.
ModelNames modelNames(const Catalogue& c) {
    ModelNames names;
    for (const RecordView& r : c.models) names.emplace(r.modelId(), r.modelName());
    return names;
}

std::string valueHtml(uint16_t code, const camdb::PropertyValue& value, const ModelNames& names) {
    switch (value.type) {
        case camdb::DataType::UInt8:
        case camdb::DataType::UInt16:
        case camdb::DataType::UInt32: {
            // Two hex digits per byte of the type, so leading zeros show the width: a UInt16 takes
            // four digits. The decimal value follows in brackets.
            std::string out = fmt::format("<code>{}</code> ({})", hex(value.number, 2 * camdb::scalarWidth(value.type)),
                                          value.number);
            // Only the value of code 0xD049 is looked up as a model ID. For other codes the search
            // is skipped, so a number that happens to equal an ID gets no name, and an ID without
            // a model is shown alone.
            const auto named = code == 0xD049 ? names.find(value.number) : names.end();
            if (named != names.end()) out += fmt::format(" — {}", esc(named->second));
            return out;
        }
        case camdb::DataType::AUInt32: {
            // The count comes first, with the plural "s" left off for exactly one element. An
            // empty array reads "0 elements" and an empty code element.
            std::string out = fmt::format("{} element{}: <code>", value.elements.size(),
                                          value.elements.size() == 1 ? "" : "s");
            for (std::size_t i = 0; i < value.elements.size(); ++i)
                out += fmt::format("{}{}", i ? ", " : "", value.elements[i]);
            return out + "</code>";
        }
        case camdb::DataType::Str: return fmt::format("<q>{}</q>", esc(value.text));
    }
    // Reached only when type holds none of the listed values. With no default in the switch, a
    // compiler can warn about an enumerator that has no case.
    return "?";
}

// The modes keep the order given and are joined by commas. The text is not escaped here;
// coverageHtml does that when it puts it into the page.
std::string modesWords(const std::vector<std::optional<int32_t>>& modes) {
    std::string out;
    for (const std::optional<int32_t>& m : modes) out += (out.empty() ? "" : ", ") + modeText(m);
    return out;
}

std::string modesAttribute(const std::vector<std::optional<int32_t>>& modes) {
    Json list = Json::array();
    for (const std::optional<int32_t>& m : modes) list.push_back(modeJson(m));
    // The list is written as JSON and then escaped, so quotes inside it cannot end the attribute.
    // The browser undoes the escaping, and a script reading the attribute gets plain JSON.
    return esc(list.dump());
}

// "Large 1600 × 1200": the camera's own name for the size, then the size.
std::string imageSizesHtml(const std::vector<camdb::ImageSize>& sizes) {
    // An empty list gets a word of its own, since a list element without items would show nothing.
    if (sizes.empty()) return "<span class=\"muted\">none</span>";
    std::string out = "<ul class=\"inline sizes\">";
    for (const camdb::ImageSize& s : sizes)
        out += fmt::format("<li><span class=\"n\">{}</span> <span class=\"n\">{} × {}</span></li>", esc(s.label),
                           s.width, s.height);
    return out + "</ul>";
}

namespace {

// ---- the sections, in page order

std::string headHtml(const std::string& version) {
    // The order of the style parts matters: the card rules inside the @media block come after the
    // wide ones and so win at equal specificity. Doubled braces in the format string come out as
    // the block's own single braces. The style texts are passed as arguments, so the braces in
    // them are not read as format fields.
    return fmt::format("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"generator\" content=\"camdb inspector {}\">\n"
                       "<title>camdb catalogue, library {}</title>\n<style>{}{}@media {}{{{}{}}}{}</style>\n"
                       "</head>\n<body>\n",
                       CAMDB_INSPECTOR_VERSION, esc(version), kCatalogueStyle, sheetWideStyle(), kNarrow,
                       kCatalogueCardStyle, sheetCardStyle(), kCataloguePrintStyle);
}

std::string headerHtml(const Catalogue& c, const std::string& version) {
    // Opens the main element, which pageHtml closes after the last section. The compare link and
    // the filter form are written hidden, because neither does anything without the script. The
    // version and the format each appear twice, as visible text and as a data attribute.
    return fmt::format(
        "<a class=\"skip\" href=\"#main\">Skip to the content</a>\n<header class=\"wrap\">\n"
        "<h1>camdb catalogue</h1>\n<p>Library version <span id=\"libraryVersion\" data-library-version=\"{0}\">{0}"
        "</span>, JSON contract <code id=\"format\" data-format=\"{1}\">{1}</code>: {2} catalogue models, {3} property "
        "codes, {4} names in the model-name list.</p>\n"
        "<nav aria-label=\"Contents\"><ul><li><a href=\"#models\">Models</a></li><li id=\"nav-compare\" hidden><a "
        "href=\"#compare\">Compare two</a></li><li><a href=\"#coverage\">Coverage matrix</a></li>"
        "<li><a href=\"#gaps\">Intended gaps</a></li>"
        "<li><a href=\"#names\">Model-name list</a></li><li><a href=\"#records\">Each model</a></li></ul></nav>\n"
        "</header>\n<main id=\"main\">\n"
        "<div class=\"filter wrap\" id=\"filter-form\" role=\"search\" hidden>"
        "<label for=\"filter\">Filter models by name, alias or ID</label>"
        "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">"
        "<output id=\"filter-status\" for=\"filter\" aria-live=\"polite\"></output></div>\n",
        esc(version), kDumpFormat, c.models.size(), std::size(kPropertyCodes), c.modelNames.size());
}

std::string modelsHtml(const Catalogue& c) {
    std::string out =
        "<section id=\"models\" class=\"wrap\" aria-labelledby=\"models-h\">\n<h2 id=\"models-h\">Models</h2>\n"
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the models\"><table class=\"cards\">\n"
        "<caption>The catalogue, in catalogue order; a name opens its sheet</caption>\n<thead><tr>"
        "<th scope=\"col\">#</th><th scope=\"col\">Model ID</th><th scope=\"col\">Model name</th>"
        "<th scope=\"col\">Alias names</th><th scope=\"col\">Image sizes</th></tr></thead>\n<tbody>\n";
    // The index is the model's position in the catalogue, counted from 0 as in the table of
    // runModels.
    for (std::size_t i = 0; i < c.models.size(); ++i) {
        const RecordView& r = c.models[i];
        std::string aliases;
        // Each alias is escaped before joining, so the result is ready HTML and must not be
        // escaped again.
        for (const std::string& a : r.aliases()) aliases += (aliases.empty() ? "" : ", ") + esc(a);
        // The link uses the anchor made from the model ID, not the one made from the name. A model
        // without aliases gets a dash and the class "none".
        out += fmt::format("<tr{}><td>{}</td><td><code>{}</code></td><th scope=\"row\"><a href=\"#{}\">{}</a></th>"
                           "<td{}>{}</td><td>{}</td></tr>\n",
                           modelAttribute(r.modelId()), i, hex(r.modelId(), 8), modelAnchor(r.modelId()),
                           esc(r.modelName()), aliases.empty() ? " class=\"none\"" : "",
                           aliases.empty() ? "—" : aliases, imageSizesHtml(r.imageSizes()));
    }
    return out + "</tbody></table></div>\n</section>\n";
}

// Filled by the script from the page's data; without it there is nothing to show.
std::string compareHtml() {
    // Fixed text with empty select elements and a placeholder row. The ids used here are also
    // listed in kPageIds, which stops a model name from taking one as its anchor; a new id needs
    // an entry there too.
    return "<section id=\"compare\" class=\"wrap\" aria-labelledby=\"compare-h\" hidden>\n"
           "<h2 id=\"compare-h\">Compare two models</h2>\n<div class=\"pick\">"
           "<label for=\"compare-a\">First model</label><select id=\"compare-a\"></select>"
           "<label for=\"compare-b\">Second model</label><select id=\"compare-b\"></select>"
           "<label><input type=\"checkbox\" id=\"compare-only\"> only the differing properties</label>"
           "<output id=\"compare-status\" aria-live=\"polite\"></output></div>\n"
           "<p>Each cell holds a model's answers for a code: per group of modes the data type, access, default, "
           "current value, allowed values and dataset size, then the value call's answer. Cells marked ≠ differ in "
           "some mode or in the value call. The filter above narrows the models to pick from.</p>\n"
           "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the comparison\">"
           "<table id=\"compare-table\">\n"
           "<caption>The answers of the two models side by side</caption>\n<thead><tr><th scope=\"col\">Property</th>"
           "<th scope=\"col\" id=\"compare-a-h\">First</th><th scope=\"col\" id=\"compare-b-h\">Second</th></tr>"
           "</thead>\n<tbody><tr><td colspan=\"3\">—</td></tr></tbody></table></div>\n</section>\n";
}

// One cell of the matrix: what answers the name for the code, as `camdb matrix`
// counts it (a description in any known mode).
std::string coverageCell(const Catalogue& c, const RecordView& r, const std::string& name, uint16_t code) {
    // Looks up the answers by name and not by model, so an alias row can differ from the row of
    // its model name. A null result means no answers for this name and code, and counts as neither
    // described nor valued.
    const PropertyAnswers* p = c.find(name, code);
    const bool described = p && p->describedInSomeMode(), valued = p && p->value.answered();
    // One word serves as the cell's class and as its text; null means that nothing answers.
    const char* kind = described && valued ? "both" : described ? "desc" : valued ? "value" : nullptr;
    // Alias rows link to the model's own property anchor, as the anchor is made from the model ID
    // and the code.
    if (kind)
        return fmt::format("<td class=\"{0}\"><a href=\"#{1}\">{0}</a></td>", kind, propertyAnchor(r.modelId(), code));
    // Gaps are looked up only after both kinds of answer are ruled out, so a name that does answer
    // is shown as answering even if a gap covers it.
    if (const std::optional<std::size_t> gap = c.gapOf(name, code))
        return fmt::format("<td class=\"gap\"><a href=\"#{}\" title=\"{}\">gap</a></td>", gapAnchor(*gap),
                           esc(c.gaps[*gap].reason));
    return "<td class=\"none\">—</td>";
}

std::string coverageHtml(const Catalogue& c) {
    const std::vector<std::optional<int32_t>> modes(std::begin(kModes), std::end(kModes));
    std::string out = fmt::format(
        "<section id=\"coverage\" aria-labelledby=\"coverage-h\">\n<div class=\"wrap\"><h2 id=\"coverage-h\">"
        "Coverage matrix</h2>\n<p>A cell says what answers a name: <b>both</b> a description and a value, the "
        "<b>desc</b>ription only, the <b>value</b> only, or nothing (—); a description counts when it answers in any "
        "of the modes {}. An intended <b>gap</b> links to its reason. Each cell links to the answer.</p></div>\n"
        "<div class=\"matrix-box\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the coverage matrix\"><table "
        "class=\"matrix\">\n<caption>Catalogue names × property codes</caption>\n<thead><tr><th scope=\"col\">Name</th>",
        esc(modesWords(modes)));
    // Every code in kPropertyCodes must be known to findProperty, because the result is used here
    // without a null test. The same holds in pageData.
    for (uint16_t code : kPropertyCodes)
        out += fmt::format("<th scope=\"col\" data-code=\"{0}\"><abbr title=\"{1}\">{0}</abbr></th>", codeText(code),
                           esc(camdb::findProperty(code)->label));
    out += "</tr></thead>\n<tbody>\n";
    for (const RecordView& r : c.models) {
        // One row per name: the model name first, then its aliases, so a model with two aliases
        // takes three rows. They share the model ID attribute and differ in data-key.
        std::vector<std::string> rowNames{r.modelName()};
        rowNames.insert(rowNames.end(), r.aliases().begin(), r.aliases().end());
        for (std::size_t n = 0; n < rowNames.size(); ++n) {
            // n is 0 for the model name itself; higher values mark the row as an alias in both
            // class and text.
            out += fmt::format("<tr{} data-key=\"{}\"><th scope=\"row\"{}>{}{}</th>", modelAttribute(r.modelId()),
                               esc(rowNames[n]), n ? " class=\"alias\"" : "", n ? "alias " : "", esc(rowNames[n]));
            for (uint16_t code : kPropertyCodes) out += coverageCell(c, r, rowNames[n], code);
            out += "</tr>\n";
        }
    }
    return out + "</tbody></table></div>\n</section>\n";
}

std::string gapsHtml(const Catalogue& c) {
    std::string out =
        "<section id=\"gaps\" class=\"wrap\" aria-labelledby=\"gaps-h\">\n<h2 id=\"gaps-h\">Intended gaps</h2>\n<ol>\n";
    // The position in c.gaps decides the anchor. coverageCell links with the index from gapOf, so
    // both must count in the same unfiltered list.
    for (std::size_t i = 0; i < c.gaps.size(); ++i) {
        const Gap& gap = c.gaps[i];
        std::string codes;
        for (uint16_t code : gap.codes) codes += (codes.empty() ? "" : ", ") + codeText(code);
        out += fmt::format("<li id=\"{}\"><b>{}</b>, <code>{}</code>: {}.</li>\n", gapAnchor(i), esc(gap.name), codes,
                           esc(gap.reason));
    }
    return out + "</ol>\n</section>\n";
}

// The model-name list and the record each name selects.
std::string namesHtml(const Catalogue& c, const ModelNames& names) {
    std::string out =
        "<section id=\"names\" class=\"wrap\" aria-labelledby=\"names-h\">\n<h2 id=\"names-h\">Model-name list</h2>\n"
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Table of the model-name list\"><table>\n"
        "<caption>Each name of the list and the record it selects</caption>\n<thead><tr><th scope=\"col\">#</th>"
        "<th scope=\"col\">Name</th><th scope=\"col\">Selects</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < c.modelNames.size(); ++i) {
        const std::string& name = c.modelNames[i];
        // The lookup is found by name and not by position, so the two lists need not have the same
        // order or length.
        const auto lookup = std::ranges::find(c.nameLookups, name, &NameLookup::name);
        // Stays in place both when the name has no lookup and when its lookup found no model.
        std::string selects = "<span class=\"muted\">no record</span>";
        if (lookup != c.nameLookups.end() && lookup->modelId) {
            const uint32_t id = *lookup->modelId;
            const auto named = names.find(id);
            // An ID without a known name is still linked, with only the ID as its text.
            selects = fmt::format("<a href=\"#{}\"><code>{}</code> {}</a>", modelAnchor(id), hex(id, 8),
                                  named != names.end() ? esc(named->second) : "");
        }
        // selects is already HTML and goes in as it is; only the name is escaped, and then used
        // twice.
        out += fmt::format("<tr data-name=\"{0}\"><td>{1}</td><th scope=\"row\">{0}</th><td>{2}</td></tr>\n", esc(name),
                           i, selects);
    }
    return out + "</tbody></table></div>\n</section>\n";
}

// One folded sheet per model; the address names the one to open.
std::string recordsHtml(const Catalogue& c, const std::map<uint32_t, std::string>& anchors, const ModelNames& names) {
    std::string out =
        "<section id=\"records\" class=\"wrap\" aria-labelledby=\"records-h\">\n<h2 id=\"records-h\">Each model</h2>\n"
        "<p>A model's record items and its properties, a row per answer. Each model opens on a click.</p>\n";
    // at() throws for a missing ID, but anchors is built from the same c.models, so each model has
    // an entry.
    for (const RecordView& r : c.models) out += sheetHtml(c, r, anchors.at(r.modelId()), names);
    return out + "</section>\n";
}

// What the script reads: the dump itself, and what the page adds to it (the codes'
// labels and modes, the gaps and the anchors by name).
Json pageData(const Catalogue& c, const std::map<uint32_t, std::string>& anchors) {
    Json codes = Json::array();
    for (uint16_t code : kPropertyCodes) {
        const camdb::PropertyInfo* info = camdb::findProperty(code);
        // Starts with null for the call without a mode, then adds the property's own modes: modes
        // 1 and 2 give [null, 1, 2].
        Json modes = Json::array({nullptr});
        for (int32_t m : info->modes()) modes.push_back(m);
        codes.push_back({{"code", codeText(code)}, {"label", info->label}, {"modes", modes}});
    }
    Json gaps = Json::array();
    // Runs over the gaps in the same order as gapsHtml, so the anchors match the ids in the page.
    // A gap not tied to one model carries null as its model ID.
    for (std::size_t i = 0; i < c.gaps.size(); ++i)
        gaps.push_back({{"anchor", gapAnchor(i)},
                        {"name", c.gaps[i].name},
                        {"modelId", c.gaps[i].modelId ? modelIdJson(*c.gaps[i].modelId) : Json(nullptr)}});
    Json byName = Json::object();
    // Keyed by anchor, so the anchors must be unique or one model would replace another here;
    // nameAnchors adds the model ID on a clash for that reason.
    for (const RecordView& r : c.models) byName[anchors.at(r.modelId())] = modelIdJson(r.modelId());
    return Json{{"dump", catalogueJson(c)}, {"codes", codes}, {"gaps", gaps}, {"anchors", byName}};
}

// JSON inside <script>: a "<" only ever stands in a string, where \u003C reads the same.
std::string dataHtml(const Json& data) {
    // esc would not do here, because browsers do not decode entities inside a script element. Left
    // as it is, a closing script tag within a name would end the element early and cut the data
    // short.
    std::string out;
    for (char ch : data.dump()) {
        if (ch == '<') out += "\\u003C";
        else out += ch;
    }
    return fmt::format("<script type=\"application/json\" id=\"catalogue-data\">{}</script>\n", out);
}

std::string footerHtml() {
    return fmt::format("<footer class=\"wrap\"><p>Written by the camdb inspector {} from the library's answers.</p>"
                       "</footer>\n",
                       CAMDB_INSPECTOR_VERSION);
}

}  // namespace

// Builds the anchors and names once and hands them to the sections and to the page data, so that
// ids in the markup and in the data agree. The data and then the script come last: by the time the
// script runs, the elements and the JSON it reads have been parsed.
std::string pageHtml(const Catalogue& c) {
    // A catalogue without a library version still gives a full page, with "unknown" in its place.
    // The functions that write the version escape it themselves.
    const std::string version = c.libraryVersion.value_or("unknown");
    const std::map<uint32_t, std::string> anchors = nameAnchors(c);
    const ModelNames names = modelNames(c);
    return headHtml(version) + headerHtml(c, version) + modelsHtml(c) + compareHtml() + coverageHtml(c) +
           gapsHtml(c) + namesHtml(c, names) + recordsHtml(c, anchors, names) + "</main>\n" + footerHtml() +
           dataHtml(pageData(c, anchors)) + fmt::format("<script>{}</script>\n</body>\n</html>\n", kCatalogueScript);
}

}  // namespace html

// The catalogue is read and the page built in memory before any output is opened, so a failed read
// leaves an existing file untouched.
int runCatalogue(const CatalogueOptions& options) {
    camdb::Result<Catalogue> catalogue = readCatalogue();
    if (!catalogue) return fail(catalogue.error());
    const std::string page = html::pageHtml(*catalogue);

    // options.html is the target path; empty or "-" sends the page to standard output. The exit
    // code is the one writeOutput returns.
    return writeOutput(page, options.html);
}

}  // namespace inspector
