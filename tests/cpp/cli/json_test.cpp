// The inspector's JSON: `dump` parsed back and checked against what the library
// answers through its C API right now, the --json forms of the other commands on a
// few models, and errors as JSON. (tests/cpp/cli/json_schemas_test.py holds every
// output against its schema in docs/schemas/.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "run_camdb.h"
#include "tests/support/expected_catalogue.h"
#include "tests/support/known_names.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using inspector_test::runInspector;
using Json = nlohmann::json;

// Runs camdb and parses its standard output. The exit code must be 0 and standard error empty, so
// a stray warning fails a test even when the JSON is good. The checks are EXPECTs, which don't
// stop the caller: after a failure it still gets a value back and goes on with it.
Json runJson(const std::vector<std::string>& args) {
    const inspector_test::Run run = runInspector(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The third argument turns parse exceptions off. Bad text then gives a discarded value, which
    // the next line reports together with the first 200 characters of the output.
    Json j = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << run.out.substr(0, 200);
    return j;
}

// Zero-padded to eight uppercase digits, so an id compares as text: 0x1170000 gives "0x01170000".
// That is ten characters and the terminator, which fit in the 16 bytes.
std::string modelIdText(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

// Two uppercase digits per byte, high half first, in memory order and without separators: the
// bytes 01 00 00 00 give "01000000", not the number turned round. Expected strings in the tests
// below have to be written the same way.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The library's own answer, straight through the C API.
struct Answer {
    int32_t status;
    std::vector<uint8_t> bytes;
};

using PropertyFunction = int32_t(CAMDB_CALL*)(const char*, uint32_t, uint32_t*, void*, const int32_t*);

// Asks twice: first with a null buffer to learn the size, then with a buffer to get the bytes. A
// failing status from either call comes back with no bytes. `mode` is JSON null or a number, as it
// stands in the dump's "modes" lists.
Answer ask(PropertyFunction f, const std::string& model, uint32_t code, const Json& mode) {
    int32_t modeValue = mode.is_null() ? 0 : mode.get<int32_t>();
    // A null mode becomes a null pointer, not a pointer to 0. The dump lists null and 0 as
    // separate modes, so they have to reach the library as different calls.
    const int32_t* modePointer = mode.is_null() ? nullptr : &modeValue;
    uint32_t size = 0;
    int32_t status = f(model.c_str(), code, &size, nullptr, modePointer);
    if (status != StatusOk) return {status, {}};
    // One byte more than asked for, so that data() is not null when the size is 0. An empty vector
    // may give a null pointer, and the second call would then look like another size query.
    std::vector<uint8_t> bytes(size + 1, 0);
    status = f(model.c_str(), code, &size, bytes.data(), modePointer);
    // `size` was passed by address again, so this takes the length as the second call left it and
    // drops the spare byte before the bytes are compared.
    bytes.resize(size);
    return {status, status == StatusOk ? bytes : std::vector<uint8_t>{}};
}

// Reads a text item with the same size-then-data pair of calls. A failure or an empty item gives
// "<no item>", which shows up in the failed comparison instead of stopping the test. The string
// ends at the first zero byte, so the terminator that the buffer may hold is not part of the
// result.
std::string itemText(CamData* record, uint32_t item) {
    uint32_t size = 0;
    if (RKGetCamData(record, item, &size, nullptr) != StatusOk || size == 0) return "<no item>";
    std::vector<char> text(size);
    if (RKGetCamData(record, item, &size, text.data()) != StatusOk) return "<no item>";
    return std::string(text.data());
}

// Both parts are needed: a key comes back once for every code it answers. The result points into
// `dump` and is valid as long as that document is. It is null when there is no such pair, so
// callers assert on it before they dereference it.
const Json* findProperty(const Json& dump, const std::string& key, const std::string& code) {
    for (const Json& p : dump["properties"])
        if (p["key"] == key && p["code"] == code) return &p;
    return nullptr;
}

// Runs `camdb dump` once for the whole suite and lets its tests share the parsed result. They see
// it through a const reference, so no test can change what the next one reads. dump() doesn't
// check the pointer and may be used only between the suite's set-up and tear-down.
class Dump : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dump_ = new Json(runJson({"dump"})); }
    static void TearDownTestSuite() {
        delete dump_;
        dump_ = nullptr;
    }
    static const Json& dump() { return *dump_; }

private:
    static Json* dump_;
};
Json* Dump::dump_ = nullptr;

TEST_F(Dump, SaysItsFormatAndWhichLibraryAnswered) {
    EXPECT_EQ(dump()["format"], "camdb-dump/2");
    // Read from the loaded library (the DLL's version resource, the real name of
    // libcamdb.so), which is the build's own here.
    EXPECT_EQ(dump()["libraryVersion"], CAMDB_VERSION);
}

TEST_F(Dump, CatalogueRecordsMatchTheLibrary) {
    const Json& catalogue = dump()["catalogue"];
    ASSERT_EQ(catalogue.size(), std::size(expected::kCatalogue)) << camdb_test::fixtureDifference();
    // `position` indexes the dump's array and the library's enumeration alike, so the order of the
    // records is checked along with their contents.
    for (uint32_t position = 0; position < catalogue.size(); ++position) {
        const Json& entry = catalogue[position];
        SCOPED_TRACE(position);
        uint32_t id = 0;
        ASSERT_EQ(RKEnumCamModelID(position, &id), StatusOk);
        EXPECT_EQ(entry["modelId"], modelIdText(id));
        CamData* record = nullptr;
        ASSERT_EQ(RKCamDataResetByID(id, &record), StatusOk);
        EXPECT_EQ(entry["modelName"], itemText(record, 2));
        EXPECT_EQ(entry["aliasNames"], itemText(record, 3));
        uint32_t size = 0;
        uint32_t count = 0;
        // Items 18 and 7 are read straight into a number, without the size query that the texts
        // need. For item 18 the number must match both the count the dump states and the length of
        // its list; for item 7 there is just the list to compare.
        ASSERT_EQ(RKGetCamData(record, 18, &size, &count), StatusOk);
        EXPECT_EQ(entry["sizeEstimateCount"], count);
        EXPECT_EQ(entry["sizeEstimates"].size(), count);
        ASSERT_EQ(RKGetCamData(record, 7, &size, &count), StatusOk);
        EXPECT_EQ(entry["imageSizes"].size(), count);
        // The loop gets a new record from RKCamDataResetByID for every position, so it has to give
        // this one back before the next.
        EXPECT_EQ(RKCamDataRelease(record), StatusOk);
    }
    // Two spot checks against the catalogue itself.
    EXPECT_EQ(catalogue[38]["modelId"], "0x01170000");
    // Literal values, so they would catch a change that moved the dump and the library together.
    // nlohmann turns a braced list of name-value pairs into an object, and the outer parentheses
    // keep the macro from splitting it at its commas.
    EXPECT_EQ(catalogue[20]["imageSizes"][3], (Json{{"label", "Small"}, {"width", 640}, {"height", 480}}));
    EXPECT_EQ(catalogue[23]["thumbnailSize"], (Json{{"width", 168}, {"height", 112}}));
}

TEST_F(Dump, ModelNamesMatchTheLibrary) {
    const Json& names = dump()["modelNames"];
    ASSERT_EQ(names.size(), std::size(expected::kModelNames)) << camdb_test::fixtureDifference();
    uint32_t count = 0;
    // With a null buffer the call just reports the count. It is asserted against the fixture
    // before the buffer is sized by it and before `names` is indexed up to it.
    ASSERT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
    ASSERT_EQ(count, std::size(expected::kModelNames)) << camdb_test::fixtureDifference();
    // Four bytes come first, then 260 bytes per name. Name 2, for example, starts at 4 + 260 * 2 =
    // 524.
    std::vector<char> buffer(4 + 260 * count, 0);
    ASSERT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk);
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(names[i], std::string(&buffer[4 + 260 * i])) << i;
    EXPECT_EQ(names[0], "Fennic K1");
    EXPECT_EQ(names[count - 1], std::end(expected::kModelNames)[-1]);
    // The row keys start with the model-name list and hold each key once.
    const Json& keys = dump()["rowKeys"];
    // An ASSERT, because the loop below indexes `keys` as far as `names` goes. There may be more
    // keys than names: the rows that are no model's come in addition.
    ASSERT_GE(keys.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(keys[i], names[i]);
    for (const char* key : {"Vela 80, RK W8, Orla 80", "Kiva73i", "ShootingModeM", "Open", "Max"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), Json(key)), 1) << key;
}

TEST_F(Dump, NameLookupsFollowTheNameRule) {
    std::map<std::string, Json> found;
    // A JSON null as the id stands for a name that finds no record, and that is what the last
    // three checks expect. A joined name is found as a whole: "Tarn40, Wexa60" has an id, while
    // its part "Tarn40" has none.
    for (const Json& l : dump()["nameLookups"]) found[l["name"]] = l["modelId"];
    EXPECT_EQ(found["Fennic W8"], "0x70333053");
    EXPECT_EQ(found["Kiva73i"], "0x70333056");
    EXPECT_EQ(found["Tarn40, Wexa60"], "0x70333051");
    EXPECT_TRUE(found["Vela 80"].is_null());
    EXPECT_TRUE(found["Selen60"].is_null());
    EXPECT_TRUE(found["Tarn40"].is_null());
}

// The dump puts modes with the same answer into one group. This undoes the grouping and asks the
// library again for every mode listed, so a mode put into the wrong group shows up as a difference
// in status or bytes.
TEST_F(Dump, EveryPropertyAnswerIsTheLibrarysAnswer) {
    const Json& properties = dump()["properties"];
    ASSERT_FALSE(properties.empty());
    std::size_t checked = 0;
    for (const Json& p : properties) {
        const std::string key = p["key"];
        // Base 16 accepts the "0x" in front: "0xD00A" gives 53258.
        const uint32_t code = std::stoul(p["code"].get<std::string>(), nullptr, 16);
        SCOPED_TRACE(key + " " + p["code"].get<std::string>());
        for (const Json& group : p["descriptions"]) {
            for (const Json& mode : group["modes"]) {
                const Answer a = ask(&CDGetDevicePropDesc, key, code, mode);
                EXPECT_EQ(group["status"], a.status) << mode;
                if (a.status == StatusOk) {
                    EXPECT_EQ(group["bytes"], hexOf(a.bytes)) << mode;
                }
                // Counts the description answers compared. Without the check on it at the end, a
                // dump with empty "descriptions" or "modes" lists would pass, having compared next
                // to nothing.
                ++checked;
            }
        }
        // The value is asked once per property with no mode, unlike the descriptions, since the
        // dump holds a single "value" for each.
        const Answer v = ask(&CDGetDevicePropValue, key, code, nullptr);
        EXPECT_EQ(p["value"]["status"], v.status);
        if (v.status == StatusOk) {
            EXPECT_EQ(p["value"]["bytes"], hexOf(v.bytes));
        }
    }
    EXPECT_GT(checked, 1000u);
}

TEST_F(Dump, KnownPropertiesAsLaidOut) {
    // "Astra-9X", 0x5A02: one answer for every mode, the value 1.
    const Json* fixed = findProperty(dump(), "Astra-9X", "0x5A02");
    ASSERT_NE(fixed, nullptr);
    // Asserted first because element 0 is read next. One group means that all six modes listed
    // below share one answer.
    ASSERT_EQ((*fixed)["descriptions"].size(), 1u);
    const Json& only = (*fixed)["descriptions"][0];
    EXPECT_EQ(only["modes"], Json::parse("[null, 0, 1, 4, 32766, 32767]"));
    EXPECT_EQ(only["bytes"], "025A060000" "01000000" "01000000" "00");
    EXPECT_EQ(only["description"]["default"], 1);
    EXPECT_EQ(only["description"]["dataType"], "UINT32");
    EXPECT_EQ((*fixed)["value"]["bytes"], "01000000");
    EXPECT_EQ((*fixed)["value"]["value"], 1);

    // "Fennic K6", 0xD00A: mode 4 selects its own answer.
    const Json* mapped = findProperty(dump(), "Fennic K6", "0xD00A");
    ASSERT_NE(mapped, nullptr);
    const Json& groups = (*mapped)["descriptions"];
    // Mode 4 has left the first group's list and forms the second, so the two lists together still
    // cover the same six modes as above.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]["modes"], Json::parse("[null, 0, 1, 32766, 32767]"));
    EXPECT_EQ(groups[0]["description"]["enumeration"], Json::parse("[0, 1, 2, 5, 6]"));
    EXPECT_EQ(groups[1]["modes"], Json::parse("[4]"));
    EXPECT_EQ(groups[1]["bytes"], "0AD0020001FF00020300000206");
    // Description and value have a status each: a property may describe itself and still have no
    // value to give.
    EXPECT_EQ((*mapped)["value"]["status"], StatusNotAvailable);

    // A key no model has: only 0xD00A answers "ShootingModeM".
    std::vector<std::string> codes;
    for (const Json& p : dump()["properties"])
        if (p["key"] == "ShootingModeM") codes.push_back(p["code"]);
    EXPECT_THAT(codes, ElementsAre("0xD00A"));
}

TEST(InspectorJson, ModelsNamesAndRecord) {
    const Json modelList = runJson({"models", "--json"});
    EXPECT_EQ(modelList["format"], "camdb-models/1");
    const Json& models = modelList["models"];
    ASSERT_EQ(models.size(), std::size(expected::kCatalogue)) << camdb_test::fixtureDifference();
    EXPECT_EQ(models[38]["position"], 38);
    EXPECT_EQ(models[38]["modelId"], "0x01170000");
    // Here the aliases are an array. The `record` command below gives them as the library's one
    // string, joined by a comma without a space.
    EXPECT_EQ(models[34]["aliases"], Json::parse(R"(["Vela Nuvo 80", "Fennic W8", "Nuvo Orla 80"])"));
    EXPECT_EQ(models[27]["imageSizes"], Json::parse(R"([{"label": "640X480", "width": 640, "height": 480}])"));

    const Json nameList = runJson({"names", "--json"});
    EXPECT_EQ(nameList["format"], "camdb-names/1");
    const Json& names = nameList["names"];
    ASSERT_EQ(names.size(), std::size(expected::kModelNames)) << camdb_test::fixtureDifference();
    EXPECT_EQ(names[44], "Fennic K8");

    // The name asked for is the second alias of the record, not its first. "lookup" repeats what
    // was asked, a name here and an id further down, and doesn't say which name matched.
    const Json found = runJson({"record", "Selen60 MC", "--json"});
    EXPECT_EQ(found["format"], "camdb-record/1");
    EXPECT_EQ(found["lookup"], (Json{{"name", "Selen60 MC"}}));
    const Json& record = found["record"];
    EXPECT_EQ(record["modelId"], "0x70333050");
    EXPECT_EQ(record["aliasNames"], "Vela Kor 5,Selen60 MC");
    EXPECT_EQ(record["sizeEstimates"][0],
              (Json{{"qualityCode", 2}, {"formatCode", 1}, {"sizeCode", 2}, {"estimatedBytes", 51200}}));
    EXPECT_EQ(record["sizeEstimateCount"], 6);

    // An id may be given in decimal too: 1882402891 is 0x7033304B, and the answer states it in the
    // hexadecimal form.
    const Json byId = runJson({"record", "1882402891", "--json"});
    EXPECT_EQ(byId["lookup"], (Json{{"modelId", "0x7033304B"}}));
    EXPECT_EQ(byId["record"]["modelName"], "Fennic K6");
}

// Every "modelId" anywhere in `j`.
void collectModelIds(const Json& j, std::vector<Json>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "modelId") out.push_back(value);
            collectModelIds(value, out);
        }
    } else if (j.is_array()) {
        for (const Json& element : j) collectModelIds(element, out);
    }
}

TEST(InspectorJson, ModelIdsHaveOneFormEverywhere) {
    std::vector<Json> ids;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"dump"}, {"models", "--json"}, {"record", "Fennic W8", "--json"}, {"record", "0x01170000", "--json"}})
        collectModelIds(runJson(args), ids);
    // 41 catalogue records and 67 name lookups in the dump, 41 models, 2 + 2 in the records.
    EXPECT_GT(ids.size(), 41u + 41u + 4u);
    // `ids` counts the nulls as well, `found` just the ids that are text. Checking both against 86
    // makes sure that enough real ids went through the format checks.
    std::size_t found = 0;
    for (const Json& id : ids) {
        if (id.is_null()) continue;  // a name that finds no record
        // Must come before the conversion to std::string, which throws for a JSON value of another
        // type.
        ASSERT_TRUE(id.is_string()) << id;
        const std::string text = id;
        EXPECT_EQ(text.size(), 10u) << text;
        EXPECT_EQ(text.rfind("0x", 0), 0u) << text;
        // Starts at 2 to skip the "0x". Lowercase digits fail here, which keeps ids comparable as
        // plain text.
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << text;
        ++found;
    }
    EXPECT_GT(found, 41u + 41u + 4u);
}

// Runs every case twice, plain and with --json, and rebuilds the plain text from the JSON fields.
// The two forms can't drift apart in wording without failing here.
TEST(InspectorJson, ErrorsAsJsonSayWhatThePlainLineSays) {
    struct Case {
        std::vector<std::string> args;  // without --json
        int exitCode;
        const char* kind;
        // 96 in the not-found cases, which exit with 1. The usage errors exit with 2 and have a
        // JSON null here.
        Json status;
        // An empty array is not the same as null: it expects the field to be there with nothing in
        // it, as for "Nope", while null expects no such field.
        Json suggestions;  // null: none given
        Json hint;         // null: none given
    };
    const char* codesHint = "Run 'camdb props --codes' for the property codes and their labels.";
    const char* usageHint = "Run 'camdb --help' or 'camdb <command> --help' for usage.";
    // The three `prop "Fennic K1"` cases differ on purpose. 0xD00A gets neither suggestions nor a
    // hint, 0xD00B gets near codes and the hint, and 0x1234 gets the hint with an empty list.
    const Case cases[] = {
        {{"record", "fennic k6"}, 1, "not-found", 96, Json::array({"Fennic K6"}), nullptr},
        {{"record", "K6"}, 1, "not-found", 96, Json::array({"Fennic K6"}), nullptr},
        {{"props", "Nope"}, 1, "not-found", 96, Json::array(), nullptr},
        {{"record", "0x1234"}, 1, "not-found", 96, nullptr, nullptr},
        {{"prop", "Fennic K1", "0xD00A"}, 1, "not-found", 96, nullptr, nullptr},
        {{"prop", "Fennic K1", "0xD00B"}, 1, "not-found", 96, Json::array({"0xD00A", "0xD00C", "0xD00D"}), codesHint},
        {{"prop", "Fennic K1", "0x1234"}, 1, "not-found", 96, Json::array(), codesHint},
        {{"matrix", "--key", "Tarn4"}, 1, "not-found", 96, Json::array({"Tarn40"}), nullptr},
        {{"prop", "Fennic K6", "0x10000"}, 2, "usage", nullptr, nullptr, nullptr},
        {{"record", "0x12G"}, 2, "usage", nullptr, nullptr, nullptr},
        {{"prop", "Fennic K6"}, 2, "usage", nullptr, nullptr, usageHint},
        {{"recrod", "x"}, 2, "usage", nullptr, Json::array({"record"}), "Run 'camdb --help' for the commands."},
    };
    for (const Case& c : cases) {
        // Reads args[1], so a new case needs at least two arguments.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const inspector_test::Run plain = runInspector(c.args);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const inspector_test::Run run = runInspector(args);
        EXPECT_EQ(plain.exitCode, c.exitCode);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Errors go to standard error in JSON form too, so a script that reads standard output
        // gets nothing instead of an error object.
        EXPECT_EQ(run.out, "");
        const Json e = Json::parse(run.err, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << run.err;
        EXPECT_EQ(e["format"], "camdb-error/2");
        EXPECT_EQ(e["error"], c.kind);
        EXPECT_EQ(e["exitCode"], c.exitCode);
        EXPECT_EQ(e["status"], c.status);
        if (c.suggestions.is_null()) EXPECT_FALSE(e.contains("suggestions"));
        else EXPECT_EQ(e["suggestions"], c.suggestions);
        // The message is the plain form's first line after "camdb: ", one line; the
        // hint its own field and the plain form's next line.
        const std::string message = e["message"];
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        if (c.hint.is_null()) {
            EXPECT_FALSE(e.contains("hint"));
            // The whole of the plain output is compared, so an extra line there fails as well.
            EXPECT_EQ("camdb: " + message + "\n", plain.err);
        } else {
            EXPECT_EQ(e["hint"], c.hint);
            EXPECT_EQ("camdb: " + message + "\n" + c.hint.get<std::string>() + "\n", plain.err);
        }
    }
    // dump speaks JSON only, its errors too; --json is no flag of it.
    const inspector_test::Run dump = runInspector({"dump", "--json"});
    EXPECT_EQ(dump.exitCode, 2);
    EXPECT_EQ(dump.out, "");
    const Json e = Json::parse(dump.err, nullptr, false);
    ASSERT_FALSE(e.is_discarded()) << dump.err;
    EXPECT_EQ(e["message"], "dump takes no --json: its output is JSON only");
    EXPECT_EQ(e["hint"], "Run 'camdb dump --help' for usage.");
}

TEST(InspectorJson, PropertiesAndMatrix) {
    const Json prop = runJson({"prop", "Fennic K1", "0xD049", "--value", "--json"});
    EXPECT_EQ(prop["format"], "camdb-prop/2");
    EXPECT_EQ(prop["model"], "Fennic K1");
    EXPECT_EQ(prop["property"]["label"], "Model ID");
    EXPECT_TRUE(prop["mode"].is_null());
    EXPECT_EQ(prop["property"]["bytes"], "49D0060000" "31303370" "31303370" "00");
    EXPECT_EQ(prop["property"]["valueBytes"], "31303370");
    // The bytes are in memory order, lowest first: 31 30 33 70 read as a number is 0x70333031, the
    // value on the next line.
    EXPECT_EQ(prop["property"]["value"], 0x70333031);

    const Json props = runJson({"props", "Fennic K6", "--mode", "4", "--json"});
    EXPECT_EQ(props["format"], "camdb-props/2");
    EXPECT_EQ(props["mode"], 4);
    std::vector<std::string> codes;
    for (const Json& p : props["properties"]) codes.push_back(p["code"]);
    // ElementsAre wants exactly these codes in this order, so a property that starts or stops
    // answering in mode 4 changes this list.
    EXPECT_THAT(codes, ElementsAre("0x0001", "0x5A01", "0x5A02", "0xD00A", "0xD00C", "0xD00D", "0xD010", "0xD011",
                                   "0xD012", "0xD013", "0xD01C", "0xD01F", "0xD02C", "0xD02D", "0xD032", "0xD040",
                                   "0xD041", "0xD046", "0xD047", "0xD048", "0xD049"));

    // A description-only code asked with --value: the description, and why no value.
    const Json described = runJson({"prop", "Fennic K6", "0xD00A", "--mode", "4", "--value", "--json"});
    // Mode 4 leaves fewer choices: without a mode the same property lists 0, 1, 2, 5 and 6, as the
    // dump test above expects.
    EXPECT_EQ(described["property"]["description"]["enumeration"], Json::array({0, 2, 6}));
    EXPECT_FALSE(described["property"].contains("valueBytes"));
    EXPECT_EQ(described["property"]["noValue"],
              "the value function does not answer 0xD00A (the registry lists it as description only)");

    // The registry and the row keys, for scripts and the completion.
    const Json registry = runJson({"props", "--codes", "--json"});
    EXPECT_EQ(registry["format"], "camdb-codes/1");
    // Compared with the table in camdb/properties.hpp, so a code added there needs no change here
    // unless it moves entry 3.
    ASSERT_EQ(registry["codes"].size(), std::size(camdb::properties));
    EXPECT_EQ(registry["codes"][3], Json::parse(R"({"code": "0xD00A", "label": "Capture enum D00A", "description": true,
                                                 "value": false, "modes": [4]})"));
    // Narrower than the dump's "rowKeys", which do hold "Open".
    const Json keys = runJson({"props", "--keys", "--json"});
    EXPECT_EQ(keys["format"], "camdb-keys/1");
    std::vector<std::string> keyList = keys["keys"];
    EXPECT_EQ(keyList.front(), "Fennic K1");
    EXPECT_THAT(keyList, Contains("ShootingModeM"));
    EXPECT_THAT(keyList, Contains("Vela 80, RK W8, Orla 80"));
    EXPECT_THAT(keyList, Not(Contains("Open")));  // a shared row that answers no call

    const Json matrix = runJson({"matrix", "--key", "Fennic K1", "--json"});
    EXPECT_EQ(matrix["format"], "camdb-matrix/1");
    // --key cuts the matrix down to one row. For this key the description and value lists are the
    // same, and 0xD00A is in neither, which agrees with the not-found case for "Fennic K1" in the
    // error test.
    ASSERT_EQ(matrix["rows"].size(), 1u);
    const Json expected = Json::parse(R"(["0x0001", "0x5A01", "0x5A02", "0xD02C", "0xD02D", "0xD032", "0xD046",
                                          "0xD047", "0xD048", "0xD049"])");
    EXPECT_EQ(matrix["rows"][0]["description"], expected);
    EXPECT_EQ(matrix["rows"][0]["value"], expected);
}

}  // namespace
