// Enumerated properties 0xD00A..0xD013 and 0xD01C..0xD01F: every table swept
// over all known names, the literal datasets, and the mode rules of 0xD00A,
// 0xD01C and 0xD01E.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAreArray;

// Checks description answers byte for byte against tables of model names and value lists. For each
// table, EnumTable sends the names from allNames through describe, looks up the expected list with
// listFor and compares the answer with the bytes from encode. Other tests vary the mode pointer or
// spell datasets out as literals. The modes of 0xD01E without a row are tested apart, because size
// query and call differ there and describe would report that as a failure. The lists at namespace
// scope are built in the order written, so each must stand above the tables that use it.
const std::vector<const char*> kW8(std::begin(kW8Names), std::end(kW8Names));
const std::vector<const char*> kW9(std::begin(kW9Names), std::end(kW9Names));

// Every name the sweeps try: the row keys of the big tables, the keys that only
// mapped lookups use, and one unknown name.
std::vector<const char*> allNames() {
    // A name used in a table but absent from this list is never tried; the sweep notices it only
    // through its count of answered names.
    std::vector<const char*> all(std::begin(kRowKeys), std::end(kRowKeys));
    for (const char* extra : {"ShootingModeM", "Not K7", "Not K7 Exp", "K7 Exp", "Open", "Max", "Fennic Z9"})
        all.push_back(extra);
    return all;
}

// Selects the encoding in encode. Enum8TwoZeros has two zero bytes behind the list that the
// element count leaves out, and Plain8 has no list at all.
enum class Form { Enum8, Enum16, Enum8TwoZeros, Plain8 };

// An empty value list still means that the names are answered, as in the 0xD00D table; a refused
// name is simply not listed.
struct RowSet {
    std::vector<const char*> names;
    std::vector<uint16_t> values;
};

// What one property answers, for one mode value, to every name: the names listed
// get their list, every other name 96.
struct TableCase {
    const char* label;
    uint16_t code;
    int32_t mode;
    Form form;
    uint8_t getSet;
    std::size_t answered;  // names answered, as the row counts give them
    std::vector<RowSet> rows;
};

// GoogleTest finds this overload through the namespace of TableCase and prints the label in place
// of a dump of the object's bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

// The list's width comes from the form, not from the values: the 8-bit forms keep only the low
// byte of each value, so a value above 0xFF needs Enum16.
Bytes encode(const TableCase& c, const std::vector<uint16_t>& values) {
    switch (c.form) {
        case Form::Enum8: return expect::enum8(c.code, c.getSet, values);
        case Form::Enum16: return expect::enum16(c.code, c.getSet, values);
        case Form::Enum8TwoZeros: return expect::enum8(c.code, c.getSet, values, 2);
        // The eight bytes end with form flag 0, so the values are not used. For 0xD00D the code
        // goes out as 0x0D, 0xD0.
        case Form::Plain8: return {uint8_t(c.code), uint8_t(c.code >> 8), 0x02, 0x00, c.getSet, 0xFF, 0x00, 0x00};
    }
    // Reached only if form holds none of the four enumerators.
    return {};
}

// The first set that names the model wins, so a name listed twice in one table would hide its
// second list. No value means refused, which differs from an empty list.
std::optional<std::vector<uint16_t>> listFor(const TableCase& c, const std::string& name) {
    for (const RowSet& set : c.rows)
        for (const char* n : set.names)
            if (name == n) return set.values;
    return std::nullopt;
}

const std::vector<uint16_t> kOpen = {0x18, 0x1B, 0x1D, 0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30, 0x33, 0x35,
                                     0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x55,
                                     0x58, 0x5B, 0x5D, 0x60, 0x63, 0x65, 0x68, 0x6B, 0x6D, 0x70, 0x73, 0x75,
                                     0x78, 0x7B, 0x7D, 0x80, 0x83, 0x85, 0x88, 0x8B, 0x8C};
// The first 43 of the 45 open values: the list ends at 0x88 and leaves out 0x8B and 0x8C. Adding
// or removing a value in kOpen shifts this cut.
const std::vector<uint16_t> kMax(kOpen.begin(), kOpen.begin() + 43);

const std::vector<uint16_t> kD01f = {0x08, 0x0B, 0x0C, 0x0D, 0x10, 0x13, 0x14, 0x15, 0x18,
                                     0x1B, 0x1C, 0x1D, 0x20, 0x23, 0x24, 0x25, 0x28};

// Nine names that share the five-value list of 0xD00A in mode 0. In mode 4, Fennic K6 and Fennic
// K5 leave this group, so that table writes its names out.
const std::vector<const char*> kD00aFive = {"Fennic H1", "Fennic X5 ST", "Fennic H2", "Fennic W4", "Fennic W3",
                                            "Fennic K6", "Fennic K5",    "Fennic K7", "Fennic K8"};
const std::vector<const char*> kSixties = {"Fennic W6", "Nuvo Orla 60", "Vela Nuvo 60", "Fennic K4",
                                           "Fennic K3", "Fennic W7",    "Nuvo Orla 70", "Vela Nuvo 70"};

// A code whose answer depends on the mode has one entry per mode tested. The answered count is
// written separately from the rows as a cross-check: for 0xD00A it is 9 + 8 + 1 names and the 14
// of the two name groups, 32 together.
const std::vector<TableCase> kTables = {
    {"D00A", 0xD00A, 0, Form::Enum8, 0x01, 32,
     {{names({kD00aFive, kW8, kW9}), {0, 1, 2, 5, 6}},
      {kSixties, {0, 1, 2, 5}},
      {{"ShootingModeM"}, {0, 2, 6}}}},
    {"D00A_Mode4", 0xD00A, 4, Form::Enum8, 0x01, 32,
     {{{"Fennic H1", "Fennic X5 ST", "Fennic H2", "Fennic W4", "Fennic W3", "Fennic K7", "Fennic K8"}, {0, 1, 2, 5, 6}},
      {kSixties, {0, 1, 2, 5}},
      {names({{"ShootingModeM", "Fennic K6", "Fennic K5"}, kW8, kW9}), {0, 2, 6}}}},
    {"D00C", 0xD00C, 0, Form::Enum8, 0x01, 18,
     {{names({{"Fennic K6", "Fennic K5"}, kW8, kW9}), {0, 1, 4}},
      {{"Fennic K7", "Fennic K8"}, {0}}}},
    {"D00D", 0xD00D, 0, Form::Plain8, 0x00, 18,
     {{names({{"Fennic K6", "Fennic K5", "Fennic K7", "Fennic K8"}, kW8, kW9}), {}}}},
    {"D010", 0xD010, 0, Form::Enum8, 0x01, 16,
     {{names({{"Fennic K6", "Fennic K5"}, kW8, kW9}), {1, 3}}}},
    {"D011", 0xD011, 0, Form::Enum8, 0x01, 30,
     {{names({{"Fennic H1"}, kSixties, {"Fennic H2", "Fennic W4", "Fennic W3", "Fennic K6", "Fennic K5",
                                       "Fennic K7", "Fennic K8"}, kW8, kW9}),
       {1, 3}}}},
    {"D012", 0xD012, 0, Form::Enum16, 0x01, 18,
     {{names({{"Fennic K6", "Fennic K5", "Fennic K7", "Fennic K8"}, kW8, kW9}), {0x3001, 0x3003}}}},
    {"D013", 0xD013, 0, Form::Enum8, 0x01, 31,
     {{{"Fennic H1", "Fennic X5 ST"}, {0, 1, 2, 3, 4, 5}},
      {kSixties, {0, 1, 2, 3, 4}},
      {{"Fennic H2", "Fennic W4", "Fennic W3"}, {0, 1, 2, 3, 4, 5, 0x0E}},
      {names({{"Fennic K6", "Fennic K5", "Fennic K7", "Fennic K8"}, kW8, kW9}), {0, 1, 2, 3, 4, 0x0E}}}},
    {"D01C", 0xD01C, 0, Form::Enum16, 0x01, 18,
     {{{"Fennic K7"}, {0, 0x43, 0x48, 0x50, 0x58}},
      {names({{"Fennic K6", "Fennic K5", "Fennic K8"}, kW8, kW9}), {0, 0x40, 0x48, 0x50, 0x58}}}},
    {"D01C_Mode4", 0xD01C, 4, Form::Enum16, 0x01, 18,
     {{{"Fennic K7"}, {0x43, 0x48, 0x50, 0x58}},
      {names({{"Fennic K6", "Fennic K5", "Fennic K8"}, kW8, kW9}), {0x40, 0x48, 0x50, 0x58}}}},
    {"D01D", 0xD01D, 0, Form::Enum16, 0x01, 14,
     {{names({kW8, kW9}), {0x7FFF, 0x7FFE}}}},
    {"D01E_Open", 0xD01E, 0x7FFF, Form::Enum16, 0x01, 14,
     {{names({kW8, kW9}), kOpen}}},
    {"D01E_Max", 0xD01E, 0x7FFE, Form::Enum16, 0x01, 14,
     {{names({kW8, kW9}), kMax}}},
    {"D01F", 0xD01F, 0, Form::Enum8TwoZeros, 0x00, 31,
     {{names({{"Fennic H1", "Fennic W6", "Nuvo Orla 60", "Vela Nuvo 60", "Fennic X5 ST", "Fennic K4", "Fennic K3",
                "Fennic W7", "Nuvo Orla 70", "Vela Nuvo 70", "Fennic H2", "Fennic W4", "Fennic W3", "Fennic K6",
                "Fennic K5", "Fennic K7", "Fennic K8"},
               kW8, kW9}),
       kD01f}}},
};

// An empty fixture that carries the table as its parameter; both tests below run once for each
// entry of kTables.
class EnumTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(EnumTable, EveryNameAnswersItsListOrIsRefused) {
    const TableCase& c = GetParam();
    std::size_t answered = 0;
    for (const char* name : allNames()) {
        SCOPED_TRACE(name);
        // The address of the mode stays valid during the call because c refers to the parameter
        // that GoogleTest holds.
        const Answer desc = describe(name, c.code, &c.mode);
        const auto list = listFor(c, name);
        if (!list) {
            EXPECT_EQ(desc.status, StatusNotAvailable);
            continue;
        }
        ++answered;
        ASSERT_EQ(desc.status, StatusOk);
        EXPECT_THAT(desc.bytes, ElementsAreArray(encode(c, *list)));
    }
    // Comparing answers alone would miss a misspelt name in a table: the sweep never meets it, and
    // only this count comes out too low.
    EXPECT_EQ(answered, c.answered);
}

// None of these codes has a value: the value function refuses every name.
TEST_P(EnumTable, ValueFunctionRefusesEveryName) {
    // The table's own mode is passed, so for 0xD01E the refusal is also seen with the two modes
    // that its description accepts.
    const TableCase& c = GetParam();
    for (const char* name : allNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(value(name, c.code, &c.mode).status, StatusNotAvailable);
    }
}

// The label becomes part of the test name, so labels must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, EnumTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.label); });

// Modes that are not 4 (nor 0x7FFF or 0x7FFE); a null pointer reads as 0.
const std::vector<std::optional<int32_t>> kPlainModes = {std::nullopt, 0, 1, 3, 5, -1, -4, 0x10004, 0x40004};

// The pointer leads into the caller's optional and is good only as long as that object lives. The
// loops therefore take their modes by reference from a vector that outlasts the call.
const int32_t* modePointer(const std::optional<int32_t>& mode) { return mode ? &*mode : nullptr; }

// Properties without a mode rule answer the same whatever the mode value; those
// with one (0xD00A, 0xD01C) only treat 4 itself, as a whole 32-bit value, apart.
TEST(EnumModes, OnlyTheExactValueFourChangesAnAnswer) {
    std::vector<std::optional<int32_t>> anyModes = kPlainModes;
    for (int32_t m : {4, 0x7FFF, 0x7FFE}) anyModes.push_back(m);
    // 0xD01E is left out: it answers in two modes only, and its size query can succeed where the
    // call is refused, which describe counts as a failure.
    for (uint16_t code : {0xD00A, 0xD00C, 0xD00D, 0xD010, 0xD011, 0xD012, 0xD013, 0xD01C, 0xD01D, 0xD01F}) {
        const bool modeRule = code == 0xD00A || code == 0xD01C;
        // For the two codes with a rule, 4 would rightly change the answer, so they get only the
        // plain modes. Among these, 0x10004 has 4 in its low half and 0x40004 in both halves,
        // which shows up a comparison of 16 bits.
        const auto& modes = modeRule ? kPlainModes : anyModes;
        for (const char* name : allNames()) {
            const int32_t zero = 0;
            // Mode 0 gives the reference, so a null pointer is compared with an explicit 0. A
            // refusal is compared as well, with its status and empty bytes.
            const Answer reference = describe(name, code, &zero);
            for (const auto& mode : modes) {
                SCOPED_TRACE(::testing::Message() << std::hex << "code 0x" << code << " " << name << " mode 0x"
                                                  << (mode ? *mode : 0) << (mode ? "" : " (null)"));
                const Answer a = describe(name, code, modePointer(mode));
                EXPECT_EQ(a.status, reference.status);
                EXPECT_EQ(a.bytes, reference.bytes);
            }
        }
    }
}

// An empty list means refused here, unlike in RowSet, so an answer without a list cannot be
// written as a ModeCase.
struct ModeCase {
    const char* name;
    std::optional<int32_t> mode;
    std::vector<uint16_t> values;  // empty: refused
};

// In mode 4, Fennic K5, Fennic K6 and the names of both groups answer with the list of
// ShootingModeM, while Fennic K7, Fennic K8 and Fennic W6 keep their own. ShootingModeM is itself
// accepted as a name and answers the same in the modes tried.
TEST(EnumModes, D00aMapsOnlyItsNamesInModeFour) {
    const std::vector<uint16_t> five = {0, 1, 2, 5, 6}, four = {0, 1, 2, 5}, modeM = {0, 2, 6};
    std::vector<ModeCase> cases = {
        {"Fennic K6", 4, modeM},          {"Fennic K6", 0, five},         {"Fennic K6", std::nullopt, five},
        {"Fennic K6", 1, five},           {"Fennic K6", 0x10004, five},   {"Fennic K5", 4, modeM},
        {"Fennic K7", 4, five},           {"Fennic K8", 4, five},         {"Fennic W6", 4, four},
        {"ShootingModeM", 4, modeM},      {"ShootingModeM", 0, modeM},    {"ShootingModeM", std::nullopt, modeM},
        {"Astra Y3", 4, {}},              {"Astra Y3", 0, {}},            {"Astra Y3", std::nullopt, {}},
    };
    for (const char* n : names({kW8, kW9})) {
        cases.push_back({n, 4, modeM});
        // 0x10004 equals 4 in its low 16 bits, yet it must leave the five-value list in place.
        cases.push_back({n, 0x10004, five});
    }
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " mode " << (c.mode ? *c.mode : 0) << (c.mode ? "" : " (null)"));
        const Answer a = describe(c.name, 0xD00A, modePointer(c.mode));
        if (c.values.empty()) {
            EXPECT_EQ(a.status, StatusNotAvailable);
            continue;
        }
        ASSERT_EQ(a.status, StatusOk);
        EXPECT_THAT(a.bytes, ElementsAreArray(expect::enum8(0xD00A, 0x01, c.values)));
    }
}

TEST(EnumModes, D00aShootingModeMDataset) {
    const int32_t mode4 = 4;
    // Ten bytes come before the values, the last two of them the count: three values give 13 bytes
    // in mode 4, five give 15 without a mode.
    EXPECT_THAT(describe("Fennic K6", 0xD00A, &mode4).bytes,
                ElementsAreArray<uint8_t>({0x0A, 0xD0, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x02, 0x03, 0x00, 0x00, 0x02,
                                           0x06}));
    EXPECT_THAT(describe("Fennic K6", 0xD00A).bytes,
                ElementsAreArray<uint8_t>({0x0A, 0xD0, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x02, 0x05, 0x00, 0x00, 0x01,
                                           0x02, 0x05, 0x06}));
}

// Two choices make the four lists: Fennic K7 has 0x43 where the other names have 0x40, and mode 4
// drops the leading 0. Names outside the table are refused in either mode.
TEST(EnumModes, D01cPicksOneOfFourSharedLists) {
    const std::vector<uint16_t> k7 = {0, 0x43, 0x48, 0x50, 0x58}, k7Exp = {0x43, 0x48, 0x50, 0x58};
    const std::vector<uint16_t> notK7 = {0, 0x40, 0x48, 0x50, 0x58}, notK7Exp = {0x40, 0x48, 0x50, 0x58};
    const std::vector<ModeCase> cases = {
        {"Fennic K7", 4, k7Exp},
        {"Fennic K7", 0, k7},
        {"Fennic K7", std::nullopt, k7},
        {"Fennic K7", 0x10004, k7},
        {"Fennic K6", 4, notK7Exp},
        {"Fennic K6", 1, notK7},
        {"Fennic K8", 4, notK7Exp},
        {"Vela 80, RK W8, Orla 80", 4, notK7Exp},
        {"Vela 80, RK W8, Orla 80", std::nullopt, notK7},
        {"Fennic H1", 4, {}},
        {"Fennic H1", 0, {}},
        // The row keys themselves are no model names.
        {"Not K7", 0, {}},
        {"Not K7", 4, {}},
        {"K7 Exp", 4, {}},
        {"K7 Exp", std::nullopt, {}},
        {"Not K7 Exp", 4, {}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " mode " << (c.mode ? *c.mode : 0) << (c.mode ? "" : " (null)"));
        const Answer a = describe(c.name, 0xD01C, modePointer(c.mode));
        if (c.values.empty()) {
            EXPECT_EQ(a.status, StatusNotAvailable);
            continue;
        }
        ASSERT_EQ(a.status, StatusOk);
        EXPECT_THAT(a.bytes, ElementsAreArray(expect::enum16(0xD01C, 0x01, c.values)));
    }
}

TEST(EnumModes, D01cK7InModeFourDataset) {
    const int32_t mode4 = 4;
    // Twelve bytes precede the 16-bit values, so four values give 12 + 2 * 4 = 20 bytes.
    EXPECT_THAT(describe("Fennic K7", 0xD01C, &mode4).bytes,
                ElementsAreArray<uint8_t>({0x1C, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02,
                                           0x04, 0x00, 0x43, 0x00, 0x48, 0x00, 0x50, 0x00, 0x58, 0x00}));
}

// 0xD01E: the group names only; 0x7FFF selects "Open", 0x7FFE "Max". Any other
// mode, a null mode pointer included, is refused when a buffer is given, while
// its size query reports the "Open" size.
TEST(D01e, ModesWithoutARowAreRefusedButSizeQueriesReportOpen) {
    // 0x7FFD and 0x8000 lie just outside the two accepted values, while 0x17FFF and 0x17FFE match
    // them in the low 16 bits only.
    const std::vector<std::optional<int32_t>> modes = {std::nullopt, 0, 1, 4, 0x7FFD, 0x8000,
                                                      0x17FFF, 0x17FFE, -1, INT32_MIN};
    for (const char* name : names({kW8, kW9})) {
        for (const auto& mode : modes) {
            SCOPED_TRACE(::testing::Message() << name << " mode 0x" << std::hex << (mode ? *mode : 0)
                                              << (mode ? "" : " (null)"));
            // Size query and call are made separately, since describe demands that both give the
            // same status.
            const SizeAnswer size = sizeQuery(PropFn::Desc, name, 0xD01E, modePointer(mode));
            EXPECT_EQ(size.status, StatusOk);
            // 12 bytes before the list and 45 values of two bytes make 102.
            EXPECT_EQ(size.size, 102u);
            // fetch() also checks that count and buffer stay as they were.
            EXPECT_EQ(fetch(PropFn::Desc, name, 0xD01E, modePointer(mode), 102 + kSlack).status, StatusNotAvailable);
        }
    }
}

// For names outside the two groups the size query is refused too, even with 0x7FFF and 0x7FFE. The
// trailing space and the lower-case spelling show that a name must match exactly.
TEST(D01e, OtherNamesAreRefusedInEveryMode) {
    const std::vector<std::optional<int32_t>> modes = {std::nullopt, 0, 4, 0x7FFF, 0x7FFE};
    for (const char* name : {"Fennic K7", "Fennic K6", "Open", "Max", "", "Fennic W8 ", "fennic w8"}) {
        for (const auto& mode : modes) {
            SCOPED_TRACE(::testing::Message() << '"' << name << "\" mode 0x" << std::hex << (mode ? *mode : 0)
                                              << (mode ? "" : " (null)"));
            EXPECT_EQ(sizeQuery(PropFn::Desc, name, 0xD01E, modePointer(mode)).status, StatusNotAvailable);
            EXPECT_EQ(fetch(PropFn::Desc, name, 0xD01E, modePointer(mode), 102 + kSlack).status, StatusNotAvailable);
        }
    }
}

TEST(D01e, OpenAndMaxEnds) {
    const int32_t open = 0x7FFF, max = 0x7FFE;
    const Answer o = describe("Fennic W8", 0xD01E, &open);
    ASSERT_EQ(o.status, StatusOk);
    ASSERT_EQ(o.bytes.size(), 102u);
    // The first 14 bytes take in the count, 0x2D = 45, and the first value, 0x18.
    EXPECT_THAT(Bytes(o.bytes.begin(), o.bytes.begin() + 14),
                ElementsAreArray<uint8_t>({0x1E, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x2D, 0x00,
                                           0x18, 0x00}));
    EXPECT_THAT(Bytes(o.bytes.end() - 4, o.bytes.end()), ElementsAreArray<uint8_t>({0x8B, 0x00, 0x8C, 0x00}));
    const Answer m = describe("Fennic W8", 0xD01E, &max);
    ASSERT_EQ(m.status, StatusOk);
    // Two values fewer than the open list make the answer four bytes shorter, 102 - 4 = 98, and
    // the count 0x2B = 43.
    ASSERT_EQ(m.bytes.size(), 98u);
    EXPECT_THAT(Bytes(m.bytes.begin(), m.bytes.begin() + 14),
                ElementsAreArray<uint8_t>({0x1E, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x2B, 0x00,
                                           0x18, 0x00}));
    EXPECT_THAT(Bytes(m.bytes.end() - 4, m.bytes.end()), ElementsAreArray<uint8_t>({0x85, 0x00, 0x88, 0x00}));
}

// The bytes are written by hand, so they also catch a mistake that encode and the library might
// share. The values listed for 0xD01D, 0x7FFF and 0x7FFE, are the two modes that 0xD01E accepts.
// In the 0xD01F answer the count 0x11 = 17 covers the values but not the two zero bytes at the
// end: 10 + 17 + 2 = 29 bytes.
TEST(EnumDatasets, LiteralAnswers) {
    struct Literal {
        const char* name;
        uint16_t code;
        Bytes bytes;
    };
    const std::vector<Literal> literals = {
        {"Fennic K5", 0xD00D, {0x0D, 0xD0, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x00}},
        {"Fennic K7", 0xD00C, {0x0C, 0xD0, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x02, 0x01, 0x00, 0x00}},
        {"Fennic W8", 0xD012,
         {0x12, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01, 0x30, 0x03, 0x30}},
        {"Fennic W9", 0xD01D,
         {0x1D, 0xD0, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x02, 0x00, 0xFF, 0x7F, 0xFE, 0x7F}},
        {"Fennic H1", 0xD01F,
         {0x1F, 0xD0, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x02, 0x11, 0x00, 0x08, 0x0B, 0x0C, 0x0D, 0x10,
          0x13, 0x14, 0x15, 0x18, 0x1B, 0x1C, 0x1D, 0x20, 0x23, 0x24, 0x25, 0x28, 0x00, 0x00}},
    };
    for (const Literal& l : literals) {
        SCOPED_TRACE(::testing::Message() << l.name << " 0x" << std::hex << l.code);
        // No mode is given, so the call gets a null pointer, which these codes treat like 0.
        const Answer a = describe(l.name, l.code);
        ASSERT_EQ(a.status, StatusOk);
        EXPECT_THAT(a.bytes, ElementsAreArray(l.bytes));
    }
    // Both names are known to other properties, so being refused here depends on the code as well
    // as on the name.
    EXPECT_EQ(describe("Fennic H1", 0xD00D).status, StatusNotAvailable);
    EXPECT_EQ(describe("Fennic K7", 0xD01D).status, StatusNotAvailable);
}

}  // namespace
}  // namespace camdb_test
