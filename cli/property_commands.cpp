// camdb props, camdb prop, camdb matrix.
#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "columns.h"
#include "commands.h"
#include "known.h"
#include "model.h"
#include "render.h"
#include "suggest.h"

namespace inspector {

namespace {

std::string codeText(uint16_t code) { return hex(code, 4); }

constexpr std::string_view kCodesHint = "Run 'camdb props --codes' for the property codes and their labels.";

// The registry's label of a code the library answers (every such code is registered).
std::string_view labelOf(uint16_t code) {
    // A code that is not in the registry gives an empty label, not an error.
    const camdb::PropertyInfo* info = camdb::findProperty(code);
    return info != nullptr ? info->label : std::string_view{};
}

// The label column is 11 wide throughout these commands, which just fits "Not decoded", so that
// the texts after it line up.
std::string labelLine(uint16_t code) { return fmt::format("  {:<11}  {}\n", "Label", labelOf(code)); }

std::string modesText(const std::vector<std::optional<int32_t>>& modes) {
    std::string out;
    for (const std::optional<int32_t>& m : modes) {
        if (!out.empty()) out += ", ";
        out += modeText(m);
    }
    return out;
}

// The known modes as a vector, the form in which coverage also takes a single mode chosen by the
// user.
std::vector<std::optional<int32_t>> knownModes() {
    return std::vector<std::optional<int32_t>>(std::begin(kModes), std::end(kModes));
}

// True when some known property answers the name: a description in some known
// mode, or a value. What no property answers is no model or row key.
bool answersAnything(std::string_view model) {
    // Stops at the first answer, so a real name is cheap, while a name that nothing answers costs
    // a call for every code in every mode plus one value call per code. Any error, whatever its
    // kind, counts as no answer.
    for (uint16_t code : kPropertyCodes) {
        for (const std::optional<int32_t>& mode : kModes)
            if (camdb::describePropertyRaw(model, code, mode)) return true;
        if (camdb::propertyValueRaw(model, code)) return true;
    }
    return false;
}

// Every property command says so alike: exit 1, with the names closest to it that
// some property answers.
int failUnknownKey(std::string_view key) {
    // A shared row of one table: what it is, rather than a model that is not there.
    for (const camdb::InternalRowKey& row : camdb::internalRowKeys)
        if (row.key == key)
            return fail(kExitNotFound,
                        fmt::format("{} is no model but a shared row of {}'s table ({}), answered only for the "
                                    "models that table maps to it",
                                    quotedText(key), codeText(row.code), row.use),
                        StatusNotAvailable, "Run 'camdb matrix' for the row keys and what each answers.");
    // The candidates are the model names and aliases, followed by the row keys not already among
    // them, so that no name is suggested twice. The predicate lets a candidate be checked for an
    // answer before it is offered.
    camdb::Result<std::vector<std::string>> names = modelNamesAndAliases();
    if (!names) return fail(names.error());
    camdb::Result<std::vector<std::string>> keys = allRowKeys();
    if (!keys) return fail(keys.error());
    for (const std::string& k : *keys)
        if (std::find(names->begin(), names->end(), k) == names->end()) names->push_back(k);
    return failUnknownModel(key, *names, [](const std::string& name) { return answersAnything(name); });
}

// The description (and, when asked, the bare value) of one property, decoded.
struct Asked {
    // Both results start as errors, so a step that ask() never reached tests as false just like
    // one that failed.
    camdb::Result<std::vector<uint8_t>> bytes = camdb::Error{};
    camdb::Result<camdb::PropertyDescription> description = camdb::Error{};
    // Empty when the value was not asked for or the description did not decode; otherwise it holds
    // the value call's result, which may itself be an error.
    std::optional<camdb::Result<std::vector<uint8_t>>> valueBytes;
    // Set exactly when valueBytes holds bytes, so code that has checked those may dereference
    // this.
    std::optional<camdb::Result<camdb::PropertyValue>> value;
};

// Each step needs the one before: the description is decoded from the bytes, and the value is
// parsed by the data type in the description. It returns at the first step that fails, leaving the
// later fields as they started, so callers test them in the same order.
Asked ask(std::string_view model, uint16_t code, std::optional<int32_t> mode, bool withValue) {
    Asked a;
    a.bytes = camdb::describePropertyRaw(model, code, mode);
    if (!a.bytes) return a;
    a.description = camdb::decodeDescription(*a.bytes, code);
    if (!a.description || !withValue) return a;
    a.valueBytes = camdb::propertyValueRaw(model, code);
    if (*a.valueBytes) a.value = camdb::parsePropertyValue(**a.valueBytes, a.description->dataType);
    return a;
}

// Requires a decoded description, since both it and the bytes are dereferenced unchecked. A value
// that was not asked for, was refused or did not parse is left out, and the caller reports the
// reason.
PropertyAnswer answerOf(const Asked& a) {
    PropertyAnswer answer{*a.description, *a.bytes, std::nullopt, {}};
    // The first test asks whether there was a value to parse, the second whether it parsed.
    // Together they imply that valueBytes holds bytes.
    if (a.value && *a.value) {
        answer.value = **a.value;
        answer.valueBytes = **a.valueBytes;
    }
    return answer;
}

// Requires a.bytes to hold an answer, but copes with a description or value that does not decode:
// the raw bytes are still printed, with "error" or "valueError" in place of the decoded part. A
// refused value adds no field here.
Json askedJson(uint16_t code, const Asked& a) {
    Json j{{"code", codeText(code)}, {"label", labelOf(code)}, {"size", a.bytes->size()}, {"bytes", hexString(*a.bytes)}};
    if (a.description) j["description"] = descriptionJson(*a.description);
    else j["error"] = a.description.error().message;
    if (a.valueBytes && *a.valueBytes) {
        j["valueBytes"] = hexString(**a.valueBytes);
        if (*a.value) j["value"] = valueJson(**a.value);
        else j["valueError"] = a.value->error().message;
    }
    return j;
}

// Where the answer leaves the ISO 15740 layout, as the strict reading of its bytes
// (and of the value's, when shown) finds it: one line, or none for a standard answer.
std::string ptpNote(const Asked& a) {
    // Requires an answer whose description decoded. If the strict reading itself fails, its error
    // is the whole note and the value is not looked at.
    camdb::Result<camdb::StrictPtpDescription> strict = camdb::readStrictPtp(*a.bytes);
    if (!strict) return fmt::format("  {:<11}  not standard PTP: {}\n", "Note", strict.error().message);
    std::vector<camdb::PtpDeparture> departures = strict->departures;
    if (a.value && *a.value) {
        camdb::Result<camdb::StrictPtpValue> value = camdb::readStrictPtpValue(**a.valueBytes, a.description->dataType);
        if (!value) return fmt::format("  {:<11}  not standard PTP: {}\n", "Note", value.error().message);
        // The value's departures are added to the description's, so the two share one line and one
        // misread flag.
        departures.insert(departures.end(), value->departures.begin(), value->departures.end());
    }
    // After a misread text a standard parser reads on from where the misreading
    // ended, so what it leaves is said as where it stops.
    bool misread = false;
    // Found in a pass of its own, because the wording of trailing bytes below depends on it
    // wherever the misread text stands in the list.
    for (const camdb::PtpDeparture& d : departures) misread = misread || d.kind == camdb::PtpDepartureKind::CountedName;
    std::vector<std::string> fields, stops, follows;
    std::size_t fieldBytes = 0;
    for (const camdb::PtpDeparture& d : departures) {
        // Trailing bytes are worded in two ways. After a misread text they show where a standard
        // parser stops, as in "X at offset 40 (12 bytes unread)"; without one they are simply
        // extra, as in "12 zero bytes follow X (counted in the size)".
        if (d.kind == camdb::PtpDepartureKind::TrailingBytes) {
            if (misread)
                stops.push_back(fmt::format("{} at offset {} ({} bytes unread)", d.field, d.offset, d.count));
            else
                follows.push_back(fmt::format("{} {}bytes follow {} (counted in the size)", d.count,
                                              d.allZero ? "zero " : "", d.field));
        } else {
            fieldBytes = d.count;
            // Three field names are shortened for the prose of the note; any other name is shown
            // as the reader gives it.
            fields.push_back(d.field == "FactoryDefaultValue" ? "default"
                             : d.field == "CurrentValue"      ? "current"
                             : d.field == "the value"         ? "value"
                                                              : d.field);
        }
    }
    // Joins as "a", "a and b" or "a, b and c". The list must not be empty, since front() is taken
    // first; both kinds of caller below test for that.
    const auto listOf = [](const std::vector<std::string>& items) {
        std::string list = items.front();
        for (std::size_t i = 1; i < items.size(); ++i) {
            list += i + 1 == items.size() ? " and " : ", ";
            list += items[i];
        }
        return list;
    };
    // The order is fixed: extra bytes, then the misread texts, then where a parser stops. Parts
    // that are empty add no phrase, and with no phrase at all the note vanishes instead of
    // printing a bare label.
    std::vector<std::string> phrases = follows;
    if (!fields.empty())
        phrases.push_back(fields.size() == 1
                              ? fmt::format("{} is a {}-byte counted 8-bit text, not a PTP string", listOf(fields),
                                            fieldBytes)
                              : fmt::format("{} are {}-byte counted 8-bit texts, not PTP strings", listOf(fields),
                                            fieldBytes));
    if (!stops.empty()) phrases.push_back("a standard parser ends " + listOf(stops));
    if (phrases.empty()) return "";
    return fmt::format("  {:<11}  not standard PTP: {}\n", "Note", fmt::join(phrases, "; "));
}

}  // namespace

// Builds the text table and the JSON list in one pass over the registry and prints only the one
// asked for. It makes no property call, so it shows what is registered and not what a given model
// answers.
int runCodes(bool json) {
    Json list = Json::array();
    std::string text;
    std::size_t labelWidth = std::string_view("Label").size();
    // The width is found before any line is made, starting from the heading's own length, so that
    // the heading and the rows share their columns.
    for (const camdb::PropertyInfo& p : camdb::properties) labelWidth = std::max(labelWidth, p.label.size());
    for (const camdb::PropertyInfo& p : camdb::properties) {
        const char* answers = p.described && p.valued ? "description, value" : p.described ? "description" : "value";
        std::vector<std::string> modes;
        Json modeList = Json::array();
        for (int32_t m : p.modes()) {
            modes.push_back(modeText(m));
            modeList.push_back(modeJson(m));
        }
        // The second column is 18 wide because "description, value" has 18 characters.
        std::string line = fmt::format("{}  {:<18}  {:<{}}  {}", codeText(p.code), answers, p.label, labelWidth,
                                       fmt::join(modes, ", "));
        // A code without modes would end in the padding of its label column, so trailing spaces
        // are cut. The line starts with the code, so a character that is not a space is always
        // found.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
        list.push_back({{"code", codeText(p.code)}, {"label", p.label}, {"description", p.described},
                        {"value", p.valued}, {"modes", modeList}});
    }
    if (json) {
        Json j = formatted(kCodesFormat);
        j["codes"] = list;
        fmt::print("{}\n", j.dump(2));
        return kExitOk;
    }
    fmt::print("{} property codes, from the registry (camdb/properties.h)\n{:<6}  {:<18}  {:<{}}  {}\n{}",
               std::size(camdb::properties), "Code", "Answers", "Label", labelWidth, "Modes told apart", text);
    return kExitOk;
}

// Lists the row keys in the order of allRowKeys(), without those that no property answers. The
// result therefore matches what the other commands accept, which apply the same answersAnything
// test.
int runKeys(bool json) {
    camdb::Result<std::vector<std::string>> keys = allRowKeys();
    if (!keys) return fail(keys.error());
    std::vector<std::string> taken;
    for (const std::string& key : *keys)
        if (answersAnything(key)) taken.push_back(key);
    if (json) {
        Json j = formatted(kKeysFormat);
        j["keys"] = taken;
        fmt::print("{}\n", j.dump(2));
        return kExitOk;
    }
    std::string text;
    for (const std::string& key : taken) text += fmt::format("  {}\n", key);
    fmt::print("{} row keys the property commands take (the model-name list, then the tables' own keys)\n{}",
               taken.size(), text);
    return kExitOk;
}

// The codes and keys lists take precedence and ignore the model. Otherwise every known code is
// asked in the one chosen mode, with its value, and the text blocks and JSON entries are collected
// together, so that nothing is printed before it is clear that something answered.
int runProps(const PropsOptions& options) {
    if (options.codes) return runCodes(options.json);
    if (options.keys) return runKeys(options.json);
    std::string blocks;
    Json list = Json::array();
    int answered = 0;
    for (uint16_t code : kPropertyCodes) {
        const Asked a = ask(options.model, code, options.mode, true);
        if (!a.bytes) {
            // A bad argument lies in the request, not in one code, so it ends the command. Any
            // other error just means that this code is not listed.
            if (a.bytes.error().kind == camdb::ErrorKind::BadArgument) return fail(a.bytes.error());
            continue;
        }
        // Counted before decoding, so an answer whose bytes cannot be decoded still counts as an
        // answer and is listed.
        ++answered;
        list.push_back(askedJson(code, a));
        blocks += fmt::format("\nProperty {}\n{}", codeText(code), labelLine(code));
        if (!a.description) {
            blocks += fmt::format("  {:<11}  {}\n", "Not decoded", a.description.error().message);
            continue;
        }
        // Must come after the check on the description, which answerOf dereferences. A value that
        // does not parse gets its own line below, while one that the library refused is passed
        // over silently.
        blocks += propertyText(answerOf(a), false);
        if (a.value && !*a.value) blocks += fmt::format("  {:<11}  not decoded: {}\n", "Value", a.value->error().message);
    }
    // Nothing answered in this mode, but the name may still be good: if another mode or a value
    // call answers it, the mode is to blame, and only otherwise is the name reported as unknown.
    if (answered == 0) {
        if (answersAnything(options.model))
            return fail(kExitNotFound, fmt::format("no property answers {} with mode {}", quotedText(options.model),
                                                   modeText(options.mode)));
        return failUnknownKey(options.model);
    }
    if (options.json) {
        Json j = formatted(kPropsFormat);
        j.update(Json{{"model", options.model}, {"mode", modeJson(options.mode)}, {"properties", list}});
        fmt::print("{}\n", j.dump(2));
        return kExitOk;
    }
    // The codes other modes answer, so that the count agrees with the page's and serve's.
    const std::string others = propertyCountOthers(countProperties(readProperties(options.model)), answered);
    fmt::print("Properties of {}, mode {}: {} of {} codes answer{}\n{}", quotedText(options.model),
               modeText(options.mode), answered, std::size(kPropertyCodes),
               others.empty() ? "" : fmt::format(" ({})", others), blocks);
    return kExitOk;
}

// Shows one property, or finds the most telling reason why there is none. The causes are tried
// from the widest to the narrowest: a failure of the call, an unknown name, an unknown code, a
// property the model lacks in all known modes, and last a property that only other modes answer.
int runProp(const PropOptions& options) {
    const Asked a = ask(options.model, options.code, options.mode, options.value);
    if (!a.bytes) {
        const camdb::Error& e = a.bytes.error();
        if (e.kind != camdb::ErrorKind::Status) return fail(e);
        // Must come before the test of the code: for a name that nothing answers, a hint about
        // codes or modes would mislead.
        if (!answersAnything(options.model)) return failUnknownKey(options.model);
        if (!isKnownPropertyCode(options.code)) {
            // The registry's codes nearest in their hex digits: 0xD0AA, 0xD00A.
            std::vector<std::string> digits;
            // The "0x" is cut from both sides before comparing, so that the closeness rests on the
            // four digits alone; it is put back on the suggestions below.
            for (uint16_t code : kPropertyCodes) digits.push_back(codeText(code).substr(2));
            std::vector<std::string> near = closestNames(codeText(options.code).substr(2), digits,
                                                         [](const std::string&) { return true; });
            for (std::string& n : near) n.insert(0, "0x");
            return failSuggesting(kExitNotFound, fmt::format("unknown property code {}", codeText(options.code)), near,
                                  false, e.status, kCodesHint);
        }
        // The code is known and the name is good, so the known modes are tried in turn to tell "no
        // such property" from "not with this mode".
        std::vector<std::optional<int32_t>> answering;
        for (const std::optional<int32_t>& mode : kModes)
            if (camdb::describePropertyRaw(options.model, options.code, mode)) answering.push_back(mode);
        if (answering.empty())
            return fail(kExitNotFound,
                        fmt::format("{} has no property {}", quotedText(options.model), codeText(options.code)),
                        e.status);
        return fail(kExitNotFound, fmt::format("property {} of {} is not available with mode {}; it answers with mode {}",
                                               codeText(options.code), quotedText(options.model), modeText(options.mode),
                                               modesText(answering)),
                    e.status);
    }
    // Here an answer that does not decode is a failure, unlike in runProps, where it is one entry
    // among many. The code below relies on this check, since answerOf, ptpNote and valueBytes all
    // need a decoded description.
    if (!a.description) return fail(a.description.error());
    // A value the value function does not give is part of the answer, not a failure:
    // the description is shown all the same, the reason where the value would be,
    // and the exit code is 0 (the registry tells description-only codes apart).
    bool noValue = false;
    bool valueExpected = false;
    if (options.value) {
        // valueBytes can be dereferenced because the value was asked for and the description
        // decoded, the two conditions under which ask() fills it.
        if (!*a.valueBytes) {
            const camdb::Error& e = a.valueBytes->error();
            if (e.kind != camdb::ErrorKind::Status) return fail(e);
            // Only a refusal by status is taken as "no value"; other errors, and bytes that do not
            // parse, end the command with a failure.
            noValue = true;
            const camdb::PropertyInfo* info = camdb::findProperty(options.code);
            // A code without a registry entry is treated as one that should have a value, so the
            // text does not claim that the registry lists it as description only.
            valueExpected = info == nullptr || info->valued;
        } else if (!*a.value) {
            return fail(a.value->error());
        }
    }
    const std::string noValueText =
        !noValue ? std::string()
        : valueExpected
            ? fmt::format("the value function does not answer {} for {}", codeText(options.code),
                          quotedText(options.model))
            : fmt::format("the value function does not answer {} (the registry lists it as description only)",
                          codeText(options.code));
    if (options.json) {
        // The reason for a missing value goes into a field of its own, "noValue", apart from the
        // "valueError" that askedJson writes for bytes that do not parse.
        Json property = askedJson(options.code, a);
        if (noValue) property["noValue"] = noValueText;
        Json j = formatted(kPropFormat);
        j.update(Json{{"model", options.model}, {"mode", modeJson(options.mode)}, {"property", property}});
        fmt::print("{}\n", j.dump(2));
    } else {
        // The PTP note belongs to the text output only; the JSON carries the raw bytes instead.
        fmt::print("Property {} of {}, mode {}\n{}{}{}{}", codeText(options.code), quotedText(options.model),
                   modeText(options.mode), labelLine(options.code), propertyText(answerOf(a), options.hex),
                   noValue ? fmt::format("  {:<11}  none: {}\n", "Value", noValueText) : std::string(), ptpNote(a));
    }
    return kExitOk;
}

// Fills one cell of the matrix: whether a description answers in at least one of the given modes,
// and whether a value does. A refusal is just a "no", but a bad argument is returned, so that a
// wrong request does not look like an empty cell.
camdb::Result<Coverage> coverage(std::string_view key, uint16_t code, const std::vector<std::optional<int32_t>>& modes) {
    Coverage cell;
    for (const std::optional<int32_t>& mode : modes) {
        camdb::Result<std::vector<uint8_t>> bytes = camdb::describePropertyRaw(key, code, mode);
        if (!bytes && bytes.error().kind == camdb::ErrorKind::BadArgument) return bytes.error();
        cell.description = cell.description || bytes.ok();
    }
    // Asked once, outside the loop, because the value call takes no mode.
    cell.value = camdb::propertyValueRaw(key, code).ok();
    return cell;
}

// What the shown row keys that name no camera are: one line each, wrapped to the output.
std::string internalKeysNote(const std::vector<std::string>& keys) {
    std::string lines;
    std::size_t width = 0;
    // Measured over all shared rows, not just those shown, so the column stays equally wide
    // whichever keys were asked for.
    for (const camdb::InternalRowKey& row : camdb::internalRowKeys) width = std::max(width, row.key.size());
    for (const camdb::InternalRowKey& row : camdb::internalRowKeys)
        if (std::find(keys.begin(), keys.end(), row.key) != keys.end())
            lines += fmt::format("  {:<{}}  {}  {}\n", row.key, width, codeText(row.code), row.use);
    if (lines.empty()) return lines;
    const std::string head =
        "Row keys that name no camera: shared rows of one property's table, answered for the models that table "
        "maps to them (asked by their own names, they answer what the grid shows):\n";
    // The last argument is the column where the use text starts: a margin of 2, the key, a gap of
    // 2, the 6 characters of a code like 0xD10A, and a gap of 2. With keys up to 10 wide that is
    // 22, so wrapped lines continue under the text.
    return wrapLines(head + lines, outputColumns(), 2 + width + 2 + 6 + 2);
}

// Draws a grid of row keys against property codes. Rows and JSON are built completely before
// printing, so a failure in any cell leaves no partial table on the output.
int runMatrix(const MatrixOptions& options) {
    std::vector<std::string> keys = options.keys;
    // Keys given by the user are checked first, and the first unknown one ends the command. With
    // none given this loop does nothing, and all row keys are taken below without the check, so a
    // row may consist of dots only.
    for (const std::string& key : keys)
        if (!answersAnything(key)) return failUnknownKey(key);
    if (keys.empty()) {
        camdb::Result<std::vector<std::string>> all = allRowKeys();
        if (!all) return fail(all.error());
        keys = *all;
    }
    const std::vector<std::optional<int32_t>> modes =
        options.anyMode ? knownModes() : std::vector<std::optional<int32_t>>{options.mode};

    std::size_t keyWidth = std::string_view("Row key").size();
    for (const std::string& k : keys) keyWidth = std::max(keyWidth, k.size());
    // A code is split over two heading lines to keep its column three characters wide: 0xD10A
    // shows D1 above 0A. Each cell below is also three characters, two spaces and a mark, so the
    // widths must change together.
    std::string high = fmt::format("{:<{}}", "Row key", keyWidth);
    std::string low(keyWidth, ' ');
    Json codes = Json::array();
    for (uint16_t code : kPropertyCodes) {
        high += fmt::format(" {:02X}", code >> 8);
        low += fmt::format(" {:02X}", code & 0xFF);
        codes.push_back(codeText(code));
    }
    std::string text = fmt::format("{}\n{}\n", high, low);
    Json rows = Json::array();
    for (const std::string& key : keys) {
        std::string line = fmt::format("{:<{}}", key, keyWidth);
        Json described = Json::array(), valued = Json::array();
        for (uint16_t code : kPropertyCodes) {
            const camdb::Result<Coverage> cell = coverage(key, code, modes);
            if (!cell) return fail(cell.error());
            const bool description = cell->description, value = cell->value;
            // The marks are tested from both to neither: "#" needs description and value, "d" and
            // "v" mean just the one, and "." means no answer. The legend printed under the grid
            // must agree with them.
            line += description && value ? "  #" : description ? "  d" : value ? "  v" : "  .";
            if (description) described.push_back(codeText(code));
            if (value) valued.push_back(codeText(code));
        }
        text += line + "\n";
        rows.push_back({{"key", key}, {"description", described}, {"value", valued}});
    }
    if (options.json) {
        Json modeList = Json::array();
        for (const std::optional<int32_t>& m : modes) modeList.push_back(modeJson(m));
        Json j = formatted(kMatrixFormat);
        j.update(Json{{"modes", modeList}, {"codes", codes}, {"rows", rows}});
        fmt::print("{}\n", j.dump(2));
        return kExitOk;
    }
    text += "\n# description and value  d description only  v value only  . no answer\n";
    if (options.anyMode)
        text += fmt::format("A description counts when it answers in any of the modes {}.\n", modesText(modes));
    else
        text += fmt::format("Descriptions asked with mode {}; the value function takes no mode.\n",
                            modeText(options.mode));
    // Explains only the shared rows present among the keys shown, and adds nothing when there are
    // none.
    text += internalKeysNote(keys);
    fmt::print("{}", text);
    return kExitOk;
}

}  // namespace inspector
