// The rules both property functions share, checked on the codes 0x0001, 0x5A01,
// 0x5A02 and 0xD00A..0xD01F: which codes are answered, how the code argument and
// the model name are read, and what the value function does with its last argument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "prop_calls.h"
#include "row_keys.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAreArray;

// Every code listed here has a description; hasValue says whether the value function answers it
// too.
struct Code {
    uint16_t code;
    bool hasValue;
};

// Tests that loop over this table cover a new code as soon as it is added, provided "Fennic W8"
// has a description for it under kOpenMode.
const std::vector<Code> kCodes = {
    {0x0001, true},  {0x5A01, true},  {0x5A02, true},  {0xD00A, false}, {0xD00C, false},
    {0xD00D, false}, {0xD010, false}, {0xD011, false}, {0xD012, false}, {0xD013, false},
    {0xD01C, false}, {0xD01D, false}, {0xD01E, false}, {0xD01F, false},
};

// A mode every one of these codes answers "Fennic W8" with (0xD01E needs 0x7FFF).
const int32_t kOpenMode = 0x7FFF;

TEST(PropFrame, HighBitsOfTheCodeAreIgnored) {
    for (const Code& c : kCodes) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
        const Answer base = describe("Fennic W8", c.code, &kOpenMode);
        // Without this check, two refused calls could compare equal and the loop below would prove
        // nothing.
        ASSERT_EQ(base.status, StatusOk);
        // The three patterns set the lowest upper bit, the highest one, and all sixteen. Code
        // 0x5A01, for instance, is also asked for as 0x00015A01, 0x80005A01 and 0xFFFF5A01.
        for (uint32_t high : {0x00010000u, 0x80000000u, 0xFFFF0000u}) {
            EXPECT_EQ(describe("Fennic W8", high | c.code, &kOpenMode).bytes, base.bytes);
            if (c.hasValue) {
                EXPECT_EQ(value("Fennic W8", high | c.code).bytes, value("Fennic W8", c.code).bytes);
            }
        }
    }
}

// The dataset carries the low 16 bits only.
TEST(PropFrame, Code65537IsAnsweredAsCodeOne) {
    // 65537 is 0x10001, whose low half is 0x0001. The answer must therefore start with 01 00, with
    // no trace of the extra bit.
    const Answer a = describe("Astra Y3", 65537);
    ASSERT_EQ(a.status, StatusOk);
    EXPECT_THAT(a.bytes, ElementsAreArray<uint8_t>({0x01, 0x00, 0x06, 0x00, 0x00, 0x11, 0x10, 0x01, 0x00, 0x11, 0x10,
                                                    0x01, 0x00, 0x00}));
    EXPECT_THAT(value("Astra Y3", 65537).bytes, ElementsAreArray<uint8_t>({0x11, 0x10, 0x01, 0x00}));
}

// Codes next to and between the handled ones.
TEST(PropFrame, UnhandledCodesAreRefused) {
    // The last two codes have upper bits set and reduce to 0xD00B and 0x0000. Neither is handled,
    // so ignoring the upper bits must not turn them into an answer.
    for (uint32_t code : {0x0000u, 0x0002u, 0x5A00u, 0x5A03u, 0xD009u, 0xD00Bu, 0xD00Eu, 0xD00Fu, 0xD014u, 0xD01Bu,
                          0xD020u, 0xFFFFu, 0x1D00Bu, 0x10000u}) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << code);
        // These names have rows for handled codes, so a refusal here is due to the code and not to
        // the name.
        for (const char* name : {"Fennic W8", "Fennic K6", "Astra Y3"}) {
            EXPECT_EQ(describe(name, code, &kOpenMode).status, StatusNotAvailable);
            EXPECT_EQ(describe(name, code).status, StatusNotAvailable);
            EXPECT_EQ(value(name, code).status, StatusNotAvailable);
        }
    }
}

TEST(PropFrame, ValueFunctionRefusesDescriptionOnlyCodes) {
    for (const Code& c : kCodes) {
        if (c.hasValue) continue;
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
        // Shows first that the model, code and mode are good enough for a description, so the
        // refusals that follow can only come from the value function.
        ASSERT_EQ(describe("Fennic W8", c.code, &kOpenMode).status, StatusOk);
        EXPECT_EQ(value("Fennic W8", c.code, &kOpenMode).status, StatusNotAvailable);
        EXPECT_EQ(value("Fennic W8", c.code).status, StatusNotAvailable);
    }
}

// The value function must not even read its fifth argument.
TEST(PropFrame, ValueFunctionIgnoresItsFifthArgument) {
    const int32_t four = 4;
    // Address 1 is not a readable int32_t on ordinary platforms, so a function that dereferences
    // the pointer would crash here instead of passing unnoticed.
    const int32_t* const invalid = reinterpret_cast<const int32_t*>(1);
    for (const Code& c : kCodes) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
        // The list mixes models that answer, one that lacks only the 0x0001 row, and one with no
        // row at all, so the argument is shown to be ignored on refusals as well.
        for (const char* name : {"Astra-9X", "Astra Y3", "Fennic W8", "Kiva73i", "Fennic Z9"}) {
            const Answer reference = value(name, c.code);
            // StatusOk needs three things at once: a code with a value, a pair other than
            // "Kiva73i" with 0x0001, and a name other than "Fennic Z9".
            EXPECT_EQ(reference.status, c.hasValue && !(c.code == 0x0001 && std::string(name) == "Kiva73i") &&
                                                std::string(name) != "Fennic Z9"
                                            ? StatusOk
                                            : StatusNotAvailable);
            for (const int32_t* mode : {&four, &kOpenMode, invalid}) {
                const Answer a = value(name, c.code, mode);
                EXPECT_EQ(a.status, reference.status);
                EXPECT_EQ(a.bytes, reference.bytes);
            }
        }
    }
}

// Names are compared byte for byte: no case folding, no trimming.
TEST(PropFrame, NearMissNamesAreRefused) {
    std::vector<std::string> keys(std::begin(kRowKeys), std::end(kRowKeys));
    // Names that other tables key on are altered as well, because a loose comparison could go
    // wrong in those tables too.
    for (const char* extra : {"ShootingModeM", "Not K7", "Not K7 Exp", "K7 Exp", "Open", "Max"}) keys.push_back(extra);
    // An altered name can be a real key again: "RK W8" has no lower-case letters, so its
    // upper-case form is itself. Such results are looked up here and left out, as they would
    // rightly be answered.
    const std::set<std::string> known(keys.begin(), keys.end());
    std::vector<std::string> nearMisses;
    for (const std::string& key : keys) {
        std::string upper = key, lower = key;
        // The cast is required because toupper and tolower are undefined for negative values,
        // which a plain char may hold.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // Six variants per key: both letter cases, a space after, a space before, a tab after, and
        // the last character cut off.
        for (const std::string& miss : {upper, lower, key + " ", " " + key, key + "\t", key.substr(0, key.size() - 1)})
            if (known.count(miss) == 0) nearMisses.push_back(miss);
    }
    const int32_t four = 4;
    for (const std::string& miss : nearMisses) {
        SCOPED_TRACE('"' + miss + '"');
        for (const Code& c : kCodes) {
            // Each near miss is tried without a mode, with 4 and with 0x7FFF, so the refusal does
            // not hang on one particular mode.
            EXPECT_EQ(describe(miss.c_str(), c.code).status, StatusNotAvailable) << std::hex << c.code;
            EXPECT_EQ(describe(miss.c_str(), c.code, &four).status, StatusNotAvailable) << std::hex << c.code;
            EXPECT_EQ(describe(miss.c_str(), c.code, &kOpenMode).status, StatusNotAvailable) << std::hex << c.code;
            EXPECT_EQ(value(miss.c_str(), c.code).status, StatusNotAvailable) << std::hex << c.code;
        }
    }
}

TEST(PropFrame, EmptyAndOverlongNamesAreRefused) {
    const std::string overlong(300, 'x');
    // The 9 characters of the key plus 291 spaces make 300. Cutting the name short or trimming it
    // would turn it back into "Fennic W8", which is what this case rules out.
    const std::string overlongKey = std::string("Fennic W8") + std::string(291, ' ');
    const int32_t four = 4, zero = 0, maxMode = 0x7FFE;
    for (const std::string& name : {std::string(), overlong, overlongKey}) {
        SCOPED_TRACE(name.size());
        for (const Code& c : kCodes) {
            // The size query must already refuse, whatever the mode. 0x7FFE is included as the
            // neighbour just below kOpenMode.
            for (const int32_t* mode : {static_cast<const int32_t*>(nullptr), &zero, &four, &kOpenMode, &maxMode})
                EXPECT_EQ(sizeQuery(PropFn::Desc, name.c_str(), c.code, mode).status, StatusNotAvailable)
                    << std::hex << c.code;
            EXPECT_EQ(describe(name.c_str(), c.code, &kOpenMode).status, StatusNotAvailable) << std::hex << c.code;
            EXPECT_EQ(value(name.c_str(), c.code).status, StatusNotAvailable) << std::hex << c.code;
        }
    }
}

}  // namespace
}  // namespace camdb_test
