// A model's sheet on the catalogue page: its record's items, then a row per answer of
// each property, all read from the catalogue model.
#include <algorithm>

#include <fmt/format.h>

#include "catalogue_html.h"
#include "known.h"

namespace inspector::html {

namespace {

// How many allowed values a sheet shows before it folds the rest of a list.
constexpr std::size_t kListFoldsAfter = 8;

// The text goes in unescaped. The callers here pass fixed words such as "none" or "no form"; text
// from a record has to go through esc first.
std::string muted(std::string_view text) { return fmt::format("<span class=\"muted\">{}</span>", text); }

std::string hexBlock(std::span<const uint8_t> bytes) { return esc(hexBytes(bytes, 0)); }

// Only the bytes are escaped, by hexBlock. The field name and the summary are written as given, so
// they must be plain words or finished markup; the callers pass fixed field names and byte counts.
std::string bytesDetails(std::string_view field, std::string_view summary, std::span<const uint8_t> bytes) {
    return fmt::format("<details data-field=\"{}\"><summary>{}</summary><pre>{}</pre></details>", field, summary,
                       hexBlock(bytes));
}

// ---- the record's items

std::string itemHtml(const ItemRow& row, const ItemValue& value) {
    // std::visit needs one return type from all the lambdas, so each gives a std::string, and an
    // alternative that no lambda accepts does not compile. The size estimates have a branch for
    // that reason alone: recordHtml takes them out before it calls this, and their empty string
    // never reaches the page.
    return std::visit(
        Overloaded{
            [&](uint32_t n) {
                // The item's row, not the number, picks the form: decimal digits, or hex padded to
                // the width the row gives.
                return row.form == NumberForm::Decimal ? std::to_string(n)
                                                       : "<code>" + hex(n, row.hexDigits) + "</code>";
            },
            [](const std::string& text) { return esc(text); },
            [](const AliasList& aliases) {
                // An empty result doubles as the sign that no name has been added yet: it leaves
                // out the comma before the first name and, after the loop, turns an empty list
                // into "none".
                std::string out;
                for (const std::string& a : aliases.names) out += (out.empty() ? "" : ", ") + esc(a);
                return out.empty() ? muted("none") : out;
            },
            [](const std::vector<camdb::ImageSize>& sizes) { return imageSizesHtml(sizes); },
            [](const camdb::ThumbnailArea& a) {
                return fmt::format("left {}, right {}, top {}, bottom {}", a.left, a.right, a.top, a.bottom);
            },
            [](const camdb::ThumbnailSize& s) { return fmt::format("{} × {}", s.width, s.height); },
            [](const std::vector<camdb::SizeEstimate>&) { return std::string(); },
        },
        value);
}

// Gives a block of its own, not a dt and dd pair, because recordHtml places it after the dl. The
// model's name is escaped for the attribute; the row's key and number go in as they are.
std::string sizeEstimatesHtml(const std::string& modelName, const ItemRow& row,
                              const std::vector<camdb::SizeEstimate>& estimates) {
    // Without estimates a sentence takes the place of the table, which would otherwise show a
    // header row over nothing.
    if (estimates.empty()) return fmt::format("<p>Item {}, {}: none.</p>\n", row.number, "size estimates");
    // The tabindex lets the keyboard reach the box and scroll it sideways. A region needs a label,
    // and the model's name in it tells the boxes of different sheets apart.
    std::string out = fmt::format(
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Size estimates of {}\"><table "
        "class=\"estimates\" data-field=\"{}\">\n<caption>Item {}, size estimates</caption>\n"
        "<thead><tr><th scope=\"col\">Quality</th><th scope=\"col\">Format</th><th scope=\"col\">Size</th>"
        "<th scope=\"col\">Estimated bytes</th></tr></thead>\n<tbody>\n",
        esc(modelName), row.key, row.number);
    for (const camdb::SizeEstimate& e : estimates)
        out += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", e.qualityCode, e.formatCode,
                           esc(sizeCodeText(e.sizeCode)), groupedDecimal(e.estimatedBytes));
    return out + "</tbody></table></div>\n";
}

// The record's items, compact: a grid of name and value, and a table (the size
// estimates) beside it.
std::string recordHtml(const RecordView& r, const std::string& nameAnchor) {
    // Two buffers, because a table cannot stand between the dt and dd pairs: pairs gather in items
    // and go inside the dl, tables gather in tables and follow it. Each buffer keeps the order of
    // kItems.
    std::string items, tables;
    for (const ItemRow& row : kItems) {
        const ItemValue& value = r.item(row.number);
        // get_if gives null for any other kind of value, so the kind of the value, not the item's
        // number, sends an item to the tables. The continue keeps it from getting a pair in the
        // grid as well.
        if (const auto* estimates = std::get_if<std::vector<camdb::SizeEstimate>>(&value)) {
            tables += sizeEstimatesHtml(r.modelName(), row, *estimates);
            continue;
        }
        items += fmt::format("<dt>{} {}</dt><dd data-field=\"{}\">{}</dd>\n", row.number, row.label, row.key,
                             itemHtml(row, value));
    }
    // The name anchor sits on the record, while the anchor by model ID sits on the sheet's body
    // around it (sheetHtml). A model thus has two addresses, and the script resolves either one to
    // the model ID before it opens the sheet.
    return fmt::format("<div class=\"record\" id=\"{}\">\n<dl class=\"items\" aria-label=\"Record items of {}\">\n{}"
                       "</dl>\n{}</div>\n",
                       nameAnchor, esc(r.modelName()), items, tables);
}

// ---- the properties

// What a column of the properties table shows of a decoded description.
enum class Field : uint8_t { None, DataType, Access, Default, Current, Allowed, Dataset };

// The columns of the properties table, in order: its heading, the label a cell
// takes where the table turns into cards, and the column's own style at full width
// and as cards. The code is the row's header cell; the value call's cell spans the
// rows of its code.
struct SheetColumn {
    // Written into the header cell as it stands, without escaping.
    std::string_view title;
    // Ends up inside a quoted CSS string in sheetCardStyle, so it must hold no double quote or
    // backslash. Empty means the cell gets no label.
    std::string_view cardLabel;
    // None marks a column that is not filled from a decoded description: propertyHtml writes those
    // cells itself, and answerCells passes over them.
    Field field;
    // CSS declarations without braces; empty means no rule. The first column's style is never
    // read, because the code's cell is a th and the rules count td elements.
    std::string_view wideStyle;
    std::string_view cardStyle;
};
// The order is shared with code that does not read it from here. propertyHtml writes code,
// property and modes by hand before the answer cells and the value call after them, so moving one
// of those four needs a change there too. The columns with a field must stay side by side, since
// one cell can span them all, and Dataset must stay the last of them, since answerCells puts the
// raw bytes of an undecoded answer there.
constexpr SheetColumn kSheetColumns[] = {
    {"Code", "", Field::None, "", ""},
    {"Property", "", Field::None, "min-width:8rem", "font-weight:600"},
    {"Modes", "Modes", Field::None, "", ""},
    {"Data type", "Type", Field::DataType, "", ""},
    {"Access", "Access", Field::Access, "", ""},
    {"Default", "Default", Field::Default, "", ""},
    {"Current", "Current", Field::Current, "", ""},
    {"Allowed values", "Allowed", Field::Allowed, "min-width:9rem", ""},
    {"Dataset", "Dataset", Field::Dataset, "width:6rem", ""},
    {"Value call", "Value call", Field::None, "", ""},
};
// Counts the columns from DataType to Dataset, now 6, at compile time, so the colspans follow when
// a column with a field is added or removed.
constexpr std::size_t kAnswerColumns = static_cast<std::size_t>(
    std::ranges::count_if(kSheetColumns, [](const SheetColumn& c) { return c.field != Field::None; }));

// An enumeration without values still gives "0 values:" and an empty list, which differs from "no
// form" for a description that is not an enumeration.
std::string allowedHtml(uint16_t code, const camdb::PropertyDescription& d, const ModelNames& names) {
    if (d.form != camdb::Form::Enumeration) return muted("no form");
    // A long list shows its first values and folds the rest, so that one property
    // does not take the sheet's screen.
    const std::size_t n = d.enumeration.size();
    // The margin of two avoids a fold that would hide only one or two values. With 10 values all
    // 10 are shown; with 11 the first 8 are shown and the fold says "and 3 more".
    const std::size_t shown = n > kListFoldsAfter + 2 ? kListFoldsAfter : n;
    std::string out = fmt::format("{} value{}: <ul class=\"inline\">", n, n == 1 ? "" : "s");
    for (std::size_t i = 0; i < n; ++i) {
        // Reached only when the list folds, since otherwise shown equals n and the loop ends
        // first. It closes the visible list and opens a second one inside the details element.
        if (i == shown)
            out += fmt::format("</ul><details class=\"more\"><summary>and {} more</summary><ul class=\"inline\">",
                               n - shown);
        out += "<li><span class=\"n\">" + valueHtml(code, d.enumeration[i], names) + "</span></li>";
    }
    // The closing tags must match what the loop opened: after a fold both the inner list and the
    // details element are still open.
    return out + (shown < n ? "</ul></details>" : "</ul>");
}

// The summary splits the size when zero bytes follow the dataset: an answer of 40 bytes with a
// dataset of 36 reads "40 bytes (dataset 36, then 4 zero bytes)". The block below shows all the
// bytes, the zeros included. The script's descriptionNode builds the same wording for the
// comparison, so the two should change together.
std::string datasetHtml(const camdb::PropertyDescription& d, std::span<const uint8_t> bytes) {
    const std::string size = d.trailingZeros == 0 ? fmt::format("{} bytes", bytes.size())
                                                  : fmt::format("{} bytes (dataset {}, then {} zero bytes)",
                                                                bytes.size(), d.datasetBytes, d.trailingZeros);
    return bytesDetails("bytes", size, bytes);
}

std::string fieldHtml(Field field, uint16_t code, const camdb::PropertyDescription& d, std::span<const uint8_t> bytes,
                      const ModelNames& names) {
    // There is no default label, so a compiler that checks switches can point out a new Field
    // without a case. None falls through to the empty string, which answerCells never asks for.
    switch (field) {
        case Field::DataType:
            return fmt::format("<abbr title=\"data type code {}\">{}</abbr>", hex(static_cast<uint16_t>(d.dataType), 4),
                               camdb::dataTypeName(d.dataType));
        case Field::Access: return d.settable ? "get/set" : "get";
        case Field::Default: return valueHtml(code, d.factoryDefault, names);
        case Field::Current: return valueHtml(code, d.current, names);
        case Field::Allowed: return allowedHtml(code, d, names);
        case Field::Dataset: return datasetHtml(d, bytes);
        case Field::None: break;
    }
    return "";
}

// The cells after the modes of one group's answer.
std::string answerCells(uint16_t code, const ModeGroup& g, const ModelNames& names) {
    // An answer that came but could not be decoded keeps its bytes in view. The error spans all
    // the answer columns but the last, 5 of 6, and the bytes take the last, so the value call's
    // cell still lands in its own column. The return also guards the dereference of the
    // description below.
    if (!g.description)
        return fmt::format("<td colspan=\"{}\">not decoded: {}</td><td>{}</td>", kAnswerColumns - 1,
                           esc(g.decodeError),
                           bytesDetails("bytes", fmt::format("{} bytes", g.answer.bytes.size()), g.answer.bytes));
    std::string out;
    // Walks the same list that writes the table's header cells, so cells and headings stay in
    // step.
    for (const SheetColumn& column : kSheetColumns)
        if (column.field != Field::None)
            out += "<td>" + fieldHtml(column.field, code, *g.description, g.answer.bytes, names) + "</td>";
    return out;
}

// Null means the catalogue holds nothing for this code, and it reads the same as a value call that
// got no answer.
std::string valueCallHtml(const PropertyAnswers* p, const ModelNames& names) {
    if (!p || !p->value.answered()) return muted("no answer");
    // An answered call has three outcomes: a decoded value; bytes that cannot be read because no
    // description gives their type; or a type that is known and a decoding that failed, with its
    // error. The raw bytes follow in all three cases, so a reader can check them.
    const std::string text = p->decodedValue ? valueHtml(p->code, *p->decodedValue, names)
                             : !p->dataType() ? std::string("no description gives its data type")
                                              : esc(p->valueError);
    return fmt::format("<span class=\"v\">{}</span>{}", text,
                       bytesDetails("valueBytes", fmt::format("{} bytes", p->value.bytes.size()), p->value.bytes));
}

// A sheet row: its modes, as data and as words, its class and its cells.
struct SheetRow {
    // An empty optional stands for the call made without a mode; it is written as "none" in words
    // and as null in the data.
    std::vector<std::optional<int32_t>> modes;
    // modesText and cells are finished markup, escaped where they are built, and propertyHtml adds
    // them unchanged. cls is a bare class name, or empty for no class attribute.
    std::string modesText, cls, cells;
};

// The rows of one code: one per group of the property's own modes that gives the same
// answer, decoded; one for the modes that give none (with the gap that says why).
std::vector<SheetRow> propertyRows(const Catalogue& c, const std::string& name, const camdb::PropertyInfo& info,
                                   const ModelNames& names) {
    // The call without a mode comes first, then the property's own modes: for modes 1 and 4 the
    // list is none, 1, 4. It is never empty, so each code has at least one mode to sort into
    // answered or silent.
    std::vector<std::optional<int32_t>> asked{std::nullopt};
    asked.insert(asked.end(), info.modes().begin(), info.modes().end());
    const PropertyAnswers* p = c.find(name, info.code);
    const std::optional<std::size_t> gap = c.gapOf(name, info.code);

    // Groups are told apart by their address in p->descriptions and stay in the order in which a
    // mode first reached them. The pointers refer into the catalogue and are used only within this
    // call.
    std::vector<std::pair<const ModeGroup*, std::vector<std::optional<int32_t>>>> answered;
    std::vector<std::optional<int32_t>> silent;
    std::string failure;
    for (const std::optional<int32_t>& mode : asked) {
        const ModeGroup* group = nullptr;
        // The search does not stop at the first match, so if two groups listed the same mode, the
        // later one would count.
        if (p)
            for (const ModeGroup& g : p->descriptions)
                if (std::ranges::find(g.modes, mode) != g.modes.end()) group = &g;
        // A mode is silent both when no group lists it and when its group's call got no answer.
        // Only the second case can carry a failure text, and the last one found speaks for the
        // whole silent row.
        if (!group || !group->answer.answered()) {
            if (group && !group->answer.failure.empty()) failure = group->answer.failure;
            silent.push_back(mode);
            continue;
        }
        auto same = std::ranges::find_if(answered, [group](const auto& a) { return a.first == group; });
        if (same == answered.end()) answered.push_back({group, {mode}});
        else same->second.push_back(mode);
    }
    const bool valueAnswers = p && p->value.answered();
    // With no answer and no known gap the code gets no row at all. If only the value call
    // answered, the code goes on: every asked mode is then silent, and that one row gives the
    // value call's cell a place.
    if (answered.empty() && !valueAnswers && !gap) return {};

    std::vector<SheetRow> rows;
    // "any" is written only when one group covers every asked mode. With none, 1 and 4 in one
    // group the row says "any"; if mode 4 stays silent, the rows say "none, 1" and "4".
    const bool oneAnswer = answered.size() == 1 && silent.empty();
    for (const auto& [group, modes] : answered)
        rows.push_back({modes, oneAnswer ? "any" : esc(modesWords(modes)), "", answerCells(info.code, *group, names)});
    if (!silent.empty()) {
        std::string why = failure.empty() ? "no description answers" : "the call failed: " + esc(failure);
        // The gap is an index into c.gaps, and gapAnchor makes the link's target from the same
        // index. By now why is already escaped, so only the reason still needs it.
        if (gap) why = fmt::format("{}: <a href=\"#{}\">{}</a>", why, gapAnchor(*gap), esc(c.gaps[*gap].reason));
        // When nothing answered, this is the code's only row and its modes read "any" too. The
        // class "none" greys the row and, among the cards, takes the label off the cell that spans
        // the answer columns.
        rows.push_back({silent, answered.empty() ? "any" : esc(modesWords(silent)), "none",
                        fmt::format("<td colspan=\"{}\">{}</td>", kAnswerColumns, why)});
    }
    return rows;
}

std::string propertyHtml(const Catalogue& c, const RecordView& r, const camdb::PropertyInfo& info,
                         const ModelNames& names) {
    // No rows give an empty string, so such a code has no anchor on the page either.
    const std::vector<SheetRow> rows = propertyRows(c, r.modelName(), info, names);
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SheetRow& row = rows[i];
        // Only the first row takes the property's anchor, since an id may occur once in a page.
        // The code is repeated in every row's header cell, so that each row still names its
        // property when it stands alone as a card.
        out += fmt::format("<tr{}{} data-code=\"{}\" data-modes=\"{}\"><th scope=\"row\">{}</th><td>{}</td><td>{}</td>{}",
                           i == 0 ? fmt::format(" id=\"{}\"", propertyAnchor(r.modelId(), info.code)) : "",
                           row.cls.empty() ? "" : fmt::format(" class=\"{}\"", row.cls), codeText(info.code),
                           modesAttribute(row.modes), codeText(info.code), esc(info.label), row.modesText, row.cells);
        // The value call has no mode: one cell beside all the rows of its code.
        if (i == 0)
            out += fmt::format("<td{}>{}</td>", rows.size() > 1 ? fmt::format(" rowspan=\"{}\"", rows.size()) : "",
                               valueCallHtml(c.find(r.modelName(), info.code), names));
        out += "</tr>\n";
    }
    return out;
}

// The header cells come from kSheetColumns, while the rows come in the order of kPropertyCodes,
// the same for every model.
std::string propertiesHtml(const Catalogue& c, const RecordView& r, const ModelNames& names) {
    std::string heads;
    for (const SheetColumn& column : kSheetColumns) heads += fmt::format("<th scope=\"col\">{}</th>", column.title);
    std::string out = fmt::format(
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Properties of {0}\"><table class=\"props "
        "cards\">\n<caption>Properties of {0}: a row per answer, bytes on a click</caption>\n<thead><tr>{1}</tr>"
        "</thead>\n<tbody>\n",
        esc(r.modelName()), heads);
    // Each code in kPropertyCodes must be one that findProperty knows, because its result is
    // dereferenced at once.
    for (uint16_t code : kPropertyCodes) out += propertyHtml(c, r, *camdb::findProperty(code), names);
    return out + "</tbody></table></div>\n";
}

}  // namespace

// A cell's place among its row's td elements, for nth-of-type: the code is a th.
std::string sheetWideStyle() {
    std::string out;
    // Starts at 1 because column 0 is the th. From there the index equals the cell's place among
    // the td elements: "Allowed values" has index 7 and gives ".props
    // td:nth-of-type(7){min-width:9rem}". The doubled braces are how fmt writes a literal brace.
    for (std::size_t i = 1; i < std::size(kSheetColumns); ++i)
        if (!kSheetColumns[i].wideStyle.empty())
            out += fmt::format(".props td:nth-of-type({}){{{}}}\n", i, kSheetColumns[i].wideStyle);
    return out;
}

// These rules belong within the kNarrow width, next to kCatalogueCardStyle, which hides the header
// row; the labels written here stand in for the headings.
std::string sheetCardStyle() {
    std::string out;
    // Starting at 1 also makes the look at column i - 1 valid. That test holds once, at "Data
    // type" (index 3), the first column with a field. Its rule for tr.none has the more specific
    // selector, so it beats the label rule wherever it stands.
    for (std::size_t i = 1; i < std::size(kSheetColumns); ++i) {
        const SheetColumn& c = kSheetColumns[i];
        if (!c.cardStyle.empty()) out += fmt::format(" .props td:nth-of-type({}){{{}}}\n", i, c.cardStyle);
        if (!c.cardLabel.empty())
            out += fmt::format(" .props td:nth-of-type({})::before{{content:\"{}: \"}}\n", i, c.cardLabel);
        // A row with no answer spans the answer columns with one cell, which takes no label.
        if (c.field != Field::None && kSheetColumns[i - 1].field == Field::None)
            out += fmt::format(" .props tr.none td:nth-of-type({})::before{{content:\"\"}}\n", i);
    }
    return out;
}

// The body with the anchor lies inside a closed details element, so the heading, which names the
// section and carries the link, stays outside it and is visible while the sheet is folded.
std::string sheetHtml(const Catalogue& c, const RecordView& r, const std::string& nameAnchor, const ModelNames& names) {
    const std::size_t sizes = r.imageSizes().size();
    // One anchor serves as the body's id, the heading's link and, with "-h" added, the heading's
    // id. The script reads the model ID out of such an address by position, so the form "model-0x"
    // and eight digits must stay the same in both places.
    const std::string anchor = modelAnchor(r.modelId());
    // The heading links to the sheet, so an address or a click opens it even without script.
    return fmt::format("<section class=\"model\"{0} aria-labelledby=\"{1}-h\">\n<h3 id=\"{1}-h\"><a href=\"#{1}\">"
                       "{2}</a></h3>\n<details>\n<summary><code>{3}</code>, {4} image size{5}, {6}</summary>\n"
                       "<div class=\"body\" id=\"{1}\">\n<p class=\"back\"><a href=\"#models\">Back to the overview</a>"
                       "</p>\n{7}{8}</div>\n</details>\n</section>\n",
                       modelAttribute(r.modelId()), anchor, esc(r.modelName()), hex(r.modelId(), 8), sizes,
                       sizes == 1 ? "" : "s", propertyCountText(countProperties(c, r.modelName())),
                       recordHtml(r, nameAnchor), propertiesHtml(c, r, names));
}

}  // namespace inspector::html
