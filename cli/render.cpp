#include "render.h"

#include <algorithm>

#include <fmt/format.h>

namespace inspector {

namespace {

// Names of the SizeCode of a size estimate.
struct SizeCodeName {
    uint8_t code;
    std::string_view name;
};

// Size codes of a size estimate.
constexpr SizeCodeName kSizeCodeNames[] = {
    {0, "Large"},
    {1, "Middle/Medium1"},
    {2, "Small"},
    {3, "Medium2"},
};


// Hex digits shown for a scalar of each width.
int hexDigits(camdb::DataType type) { return static_cast<int>(2 * camdb::scalarWidth(type)); }

// This must stay the length of the longest item label, or that row's text moves out of its column.
constexpr std::size_t kLabelWidth = 19;  // "Size-estimate count"
// Column where an item's text starts: a 4-wide number, two spaces, the label and two more spaces,
// so 4 + 2 + 19 + 2 = 27. It has to match the format in itemLine.
constexpr std::size_t kItemIndent = 4 + 2 + kLabelWidth + 2;
constexpr std::size_t kFieldWidth = 11;  // "Value bytes"
// The same for fieldLine: two spaces, the label and two spaces, 2 + 11 + 2 = 15.
constexpr std::size_t kFieldIndent = 2 + kFieldWidth + 2;
constexpr std::size_t kScalarsPerLine = 8;
constexpr std::size_t kElementsPerLine = 8;

// The first line gets no indent because it follows a label on the same row, and no newline is
// added at the end because itemLine and fieldLine bring their own.
std::string indented(const std::vector<std::string>& lines, std::size_t indent) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
            out.append(indent, ' ');
        }
        out += lines[i];
    }
    return out;
}

std::string itemLine(uint32_t number, std::string_view label, std::string_view text) {
    return fmt::format("{:>4}  {:<{}}  {}\n", number, label, kLabelWidth, text);
}

std::string fieldLine(std::string_view label, std::string_view text) {
    return fmt::format("  {:<{}}  {}\n", label, kFieldWidth, text);
}

// The first loop measures the columns and the second pads to them, so widths 6000 and 640 line up
// as "6000" and " 640" before the "x".
std::vector<std::string> imageSizeLines(const std::vector<camdb::ImageSize>& sizes) {
    std::size_t label = 0, width = 0, height = 0;
    for (const camdb::ImageSize& s : sizes) {
        label = std::max(label, s.label.size());
        width = std::max(width, std::to_string(s.width).size());
        height = std::max(height, std::to_string(s.height).size());
    }
    std::vector<std::string> lines;
    for (const camdb::ImageSize& s : sizes)
        lines.push_back(fmt::format("{:<{}}  {:>{}} x {:>{}}", s.label, label, s.width, width, s.height, height));
    // An empty list still gives one line, so the item does not look cut off.
    if (lines.empty()) lines.push_back("(none)");
    return lines;
}

std::vector<std::string> sizeEstimateLines(const std::vector<camdb::SizeEstimate>& estimates) {
    if (estimates.empty()) return {"(none)"};
    Table table({{"Quality", Table::Right}, {"Format", Table::Right}, {"Size", Table::Left}, {"Bytes", Table::Right}});
    for (const camdb::SizeEstimate& e : estimates)
        table.add({std::to_string(e.qualityCode), std::to_string(e.formatCode), sizeCodeText(e.sizeCode),
                   groupedDecimal(e.estimatedBytes)});
    std::vector<std::string> lines;
    const std::string text = table.render();
    std::size_t start = 0;
    // Table::render ends every line with a newline, so find succeeds each time and start finishes
    // exactly at the end, without adding an empty last line.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Writes the elements in braces, eight to a line. With ten, the first line holds eight and ends in
// a comma, and the second holds two and the closing brace. No elements give "{}".
std::string elementsText(const std::vector<uint32_t>& elements, std::size_t indent) {
    std::vector<std::string> lines;
    std::string line = "{";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0 && i % kElementsPerLine == 0) {
            lines.push_back(line + ",");
            line.clear();
        } else if (i > 0) {
            line += ", ";
        }
        line += std::to_string(elements[i]);
    }
    lines.push_back(line + "}");
    return indented(lines, indent);
}

}  // namespace

// A code outside the table is shown as its bare number, so 1 gives "1 Middle/Medium1" and 9 gives
// "9".
std::string sizeCodeText(uint8_t code) {
    for (const SizeCodeName& row : kSizeCodeNames)
        if (row.code == code) return fmt::format("{} {}", code, row.name);
    return fmt::format("{}", code);
}

// The digit count is a minimum: 0x1F with 4 digits gives "0x001F", and a larger value is written
// in full rather than cut.
std::string hex(uint32_t value, int digits) { return fmt::format("0x{:0{}X}", value, digits); }

std::string groupedDecimal(uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: for 1234567, six remain at
        // i = 1 and three at i = 4, giving "1,234,567". The i > 0 test keeps a comma from leading
        // "123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Modes from 0 to 255 are shown in decimal and others as their 32-bit pattern in hex, so 256 gives
// "0x100" and -1 gives "0xFFFFFFFF". A null mode is "none", distinct from "0".
std::string modeText(std::optional<int32_t> mode) {
    if (!mode) return "none";
    if (*mode >= 0 && *mode <= 255) return std::to_string(*mode);
    return fmt::format("0x{:X}", static_cast<uint32_t>(*mode));
}

std::string quotedText(std::string_view text) { return fmt::format("\"{}\"", text); }

std::string hexBytes(std::span<const uint8_t> bytes, std::size_t indent) {
    std::vector<std::string> lines;
    // Sixteen bytes to a line, the last one shorter: 20 bytes give lines of 16 and 4.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::string line;
        for (std::size_t i = at; i < std::min(bytes.size(), at + 16); ++i)
            line += fmt::format("{}{:02X}", i == at ? "" : " ", bytes[i]);
        lines.push_back(line);
    }
    if (lines.empty()) lines.push_back("(none)");
    return indented(lines, indent);
}

Table::Table(std::vector<std::pair<std::string, Align>> columns) : columns_(std::move(columns)) {}

void Table::add(std::vector<std::string> cells) {
    // Gives every row exactly one cell per column: missing cells become empty and extra ones are
    // dropped. render relies on this when it indexes the widths by cell.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

// Widths are taken from the titles and all rows before anything is written, so render can only
// align what was added before the call.
std::string Table::render() const {
    std::vector<std::size_t> widths;
    for (const auto& [title, align] : columns_) widths.push_back(title.size());
    for (const auto& row : rows_)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    // Pads each cell to its column and then strips the trailing spaces, which a left-aligned last
    // column or empty last cells would leave behind.
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) out += "  ";
            const std::size_t pad = widths[c] - cells[c].size();
            if (columns_[c].second == Right) out += std::string(pad, ' ') + cells[c];
            else out += cells[c] + std::string(pad, ' ');
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out + "\n";
    };
    std::vector<std::string> titles;
    for (const auto& [title, align] : columns_) titles.push_back(title);
    std::string out = line(titles);
    for (const auto& row : rows_) out += line(row);
    return out;
}

namespace {

std::string itemText(const ItemRow& row, const ItemValue& value) {
    return std::visit(
        Overloaded{
            [&](uint32_t n) { return row.form == NumberForm::Decimal ? std::to_string(n) : hex(n, row.hexDigits); },
            [](const std::string& text) { return text.empty() ? std::string("(empty)") : text; },
            [](const AliasList& aliases) {
                return indented(aliases.names.empty() ? std::vector<std::string>{"(none)"} : aliases.names,
                                kItemIndent);
            },
            [](const std::vector<camdb::ImageSize>& sizes) { return indented(imageSizeLines(sizes), kItemIndent); },
            [](const camdb::ThumbnailArea& a) {
                return fmt::format("left {}, right {}, top {}, bottom {}", a.left, a.right, a.top, a.bottom);
            },
            [](const camdb::ThumbnailSize& s) { return fmt::format("{} x {}", s.width, s.height); },
            [](const std::vector<camdb::SizeEstimate>& estimates) {
                return indented(sizeEstimateLines(estimates), kItemIndent);
            },
        },
        value);
}

}  // namespace

std::string recordText(const RecordView& r) {
    std::string out;
    for (const ItemRow& row : kItems) out += itemLine(row.number, row.label, itemText(row, r.item(row.number)));
    return out;
}

// Scalars are shown in hex, padded to their width, and in decimal: a UInt16 of 5 gives "0x0005
// (5)". The indent matters only for arrays, which can run over several lines.
std::string valueText(const camdb::PropertyValue& value, std::size_t indent) {
    switch (value.type) {
        case camdb::DataType::UInt8:
        case camdb::DataType::UInt16:
        case camdb::DataType::UInt32:
            return fmt::format("{} ({})", hex(value.number, hexDigits(value.type)), value.number);
        // One column further in, so that continuation lines start under the first element and not
        // under the opening brace.
        case camdb::DataType::AUInt32: return elementsText(value.elements, indent + 1);
        case camdb::DataType::Str: return quotedText(value.text);
    }
    // Reached only by a type outside the listed cases. As the switch has no default, a compiler
    // can warn when a new data type is not handled.
    return "?";
}

std::string propertyText(const PropertyAnswer& a, bool showBytes) {
    const camdb::PropertyDescription& d = a.description;
    std::string out;
    out += fieldLine("Data type", fmt::format("{} ({})", camdb::dataTypeName(d.dataType),
                                              hex(static_cast<uint16_t>(d.dataType), 4)));
    out += fieldLine("Access", d.settable ? "get/set" : "get");
    out += fieldLine("Default", valueText(d.factoryDefault, kFieldIndent));
    out += fieldLine("Current", valueText(d.current, kFieldIndent));
    if (d.form == camdb::Form::Enumeration) {
        std::vector<std::string> lines{
            fmt::format("enumeration, {} value{}", d.enumeration.size(), d.enumeration.size() == 1 ? "" : "s")};
        // Scalars are short, so they are packed several to a line, in hex only. Arrays and texts
        // have no scalar width and get a line each.
        if (camdb::scalarWidth(d.dataType) != 0) {
            std::string line;
            for (std::size_t i = 0; i < d.enumeration.size(); ++i) {
                // Starts a new line before the ninth value, the seventeenth and so on; the last
                // line is added after the loop, unless there were no values.
                if (i > 0 && i % kScalarsPerLine == 0) {
                    lines.push_back(line);
                    line.clear();
                }
                if (!line.empty()) line += "  ";
                line += hex(d.enumeration[i].number, hexDigits(d.dataType));
            }
            if (!line.empty()) lines.push_back(line);
        } else {
            for (const camdb::PropertyValue& v : d.enumeration) lines.push_back(valueText(v, kFieldIndent));
        }
        out += fieldLine("Form", indented(lines, kFieldIndent));
    } else {
        out += fieldLine("Form", "none");
    }
    // The size counts all bytes received. With trailing zeros it is broken down, as in "24 bytes
    // (dataset 20, then 4 zero bytes)".
    if (d.trailingZeros == 0)
        out += fieldLine("Size", fmt::format("{} bytes", a.bytes.size()));
    else
        out += fieldLine("Size", fmt::format("{} bytes (dataset {}, then {} zero bytes)", a.bytes.size(),
                                             d.datasetBytes, d.trailingZeros));
    if (showBytes) out += fieldLine("Bytes", hexBytes(a.bytes, kFieldIndent));
    // The value's bytes appear only together with a decoded value, since answerOf fills in both or
    // neither.
    if (a.value) {
        out += fieldLine("Value", valueText(*a.value, kFieldIndent));
        if (showBytes) out += fieldLine("Value bytes", hexBytes(a.valueBytes, kFieldIndent));
    }
    return out;
}

// One unbroken run of digits for JSON, without prefix or spaces: the bytes 0A and FF give "0AFF",
// and no bytes give an empty string.
std::string hexString(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t b : bytes) out += fmt::format("{:02X}", b);
    return out;
}

// Starts a JSON document with its format name, to which the commands add their own keys.
Json formatted(std::string_view format) { return Json{{"format", format}}; }

// A string of eight hex digits, written as recordText shows it, not a JSON number.
Json modelIdJson(uint32_t modelId) { return hex(modelId, 8); }

// Null stands for a null mode pointer, which keeps it apart from mode 0. Unlike modeText, a
// negative mode keeps its sign here.
Json modeJson(std::optional<int32_t> mode) { return mode ? Json(*mode) : Json(nullptr); }

Json imageSizesJson(const std::vector<camdb::ImageSize>& sizes) {
    Json list = Json::array();
    for (const camdb::ImageSize& s : sizes) list.push_back({{"label", s.label}, {"width", s.width}, {"height", s.height}});
    return list;
}

Json recordJson(const RecordView& r) {
    Json j = Json::object();
    for (const ItemRow& row : kItems) {
        std::visit(Overloaded{
                       [&](uint32_t n) { j[row.key] = row.form == NumberForm::ModelId ? modelIdJson(n) : Json(n); },
                       [&](const std::string& text) { j[row.key] = text; },
                       [&](const AliasList& aliases) {
                           j[row.key] = aliases.text;
                           j["aliases"] = aliases.names;
                       },
                       [&](const std::vector<camdb::ImageSize>& sizes) { j[row.key] = imageSizesJson(sizes); },
                       [&](const camdb::ThumbnailArea& a) {
                           j[row.key] = {{"left", a.left}, {"right", a.right}, {"top", a.top}, {"bottom", a.bottom}};
                       },
                       [&](const camdb::ThumbnailSize& s) { j[row.key] = {{"width", s.width}, {"height", s.height}}; },
                       [&](const std::vector<camdb::SizeEstimate>& estimates) {
                           Json list = Json::array();
                           for (const camdb::SizeEstimate& e : estimates)
                               list.push_back({{"qualityCode", e.qualityCode},
                                               {"formatCode", e.formatCode},
                                               {"sizeCode", e.sizeCode},
                                               {"estimatedBytes", e.estimatedBytes}});
                           j[row.key] = list;
                       },
                   },
                   r.item(row.number));
    }
    return j;
}

// The JSON type follows the data type: a number for scalars, an array for AUInt32 and a string for
// Str. A type outside these cases gives null.
Json valueJson(const camdb::PropertyValue& value) {
    switch (value.type) {
        case camdb::DataType::UInt8:
        case camdb::DataType::UInt16:
        case camdb::DataType::UInt32: return value.number;
        case camdb::DataType::AUInt32: return value.elements;
        case camdb::DataType::Str: return value.text;
    }
    return nullptr;
}

Json descriptionJson(const camdb::PropertyDescription& d) {
    Json j{
        {"code", hex(d.code, 4)},
        {"dataType", camdb::dataTypeName(d.dataType)},
        {"settable", d.settable},
        {"default", valueJson(d.factoryDefault)},
        {"current", valueJson(d.current)},
        {"form", d.form == camdb::Form::Enumeration ? "enumeration" : "none"},
    };
    if (d.form == camdb::Form::Enumeration) {
        // Starting from an explicit array makes an enumeration without values come out as []
        // rather than null. With any other form the key is absent.
        Json values = Json::array();
        for (const camdb::PropertyValue& v : d.enumeration) values.push_back(valueJson(v));
        j["enumeration"] = values;
    }
    j["datasetBytes"] = d.datasetBytes;
    j["trailingZeros"] = d.trailingZeros;
    return j;
}

}  // namespace inspector
