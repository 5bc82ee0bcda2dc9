// RKCamDataResetByConnection and the items that ask the camera, against a
// scripted camera that records every call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "camdb/camdb.h"
#include "support/fake_camera.h"
#include "support/item_reader.h"

namespace camdb_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The value passed to each connect; TearDown checks that the camera's calls carried it.
constexpr uint32_t kConnection = 0xC0DE0042;
// What the caller's record variable held before a call that must not write it.
CamData* const kPrevious = reinterpret_cast<CamData*>(uintptr_t(0x5EC0));

// Turns a case text into a test name, where GoogleTest does not accept blanks or punctuation:
// "Astra-9X" becomes "Astra_9X". Texts in one suite must still differ after this, since duplicate
// test names are refused. The cast is needed because isalnum is undefined for negative char
// values.
std::string idOf(const char* text) {
    std::string id;
    for (const char* p = text; *p != '\0'; ++p) id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return id;
}

// Reads a numeric item whose width is not fixed: two or four bytes, low byte first, so the bytes
// 34 12 give 0x1234. Other sizes record a failure and return 0. The checks are non-fatal because
// fatal ones need a void function, so a caller that expects 0 may pass its own comparison while
// the test still fails.
uint32_t itemNumber(CamData* record, uint32_t item) {
    const ItemAnswer answer = readItem(record, item);
    EXPECT_EQ(answer.status, StatusOk) << "item " << item;
    if (answer.bytes.size() == 2) return uint32_t(answer.bytes[0] | answer.bytes[1] << 8);
    if (answer.bytes.size() == 4) return le32(answer.bytes);
    ADD_FAILURE() << "item " << item << " answered " << answer.bytes.size() << " bytes";
    return 0;
}

// A camera the catalogue does not know.
class Connection : public ::testing::Test {
protected:
    // The descriptor name and the block's name differ on purpose, so a test can tell which of the
    // two ended up in the record. Tests change these defaults before they connect.
    void SetUp() override {
        camera.setDescriptorName("Zeta Q1");
        camera.deviceInfo.modelId = 0x70339999;
        camera.deviceInfo.modelName = "Zeta Q1 Pro";
    }
    void TearDown() override {
        // kPrevious is an invented address and must not reach the release. Tests that release a
        // record themselves set the variable to null afterwards, so that it is not released twice.
        if (record != kPrevious) RKCamDataRelease(record);
        EXPECT_EQ(camera.callsNotOn(kConnection), 0u) << "a call did not carry the connection value";
    }
    // Overwrites record on success. A loop that connects again must release the earlier record
    // first, or its pointer is lost.
    int32_t connect() { return RKCamDataResetByConnection(&camera, kConnection, &record); }

    // A live record goes on asking this object for items 18 and 19, so the camera must outlive it.
    // TearDown releases the record before the members are destroyed.
    FakeCamera camera;
    CamData* record = nullptr;
};

// --- catalogue names and failing descriptors ------------------------------------

struct CatalogueName {
    // The text the camera reports and the library looks up.
    const char* descriptorName;
    uint32_t modelId;
    // Expected item 2. It can differ from the looked-up name: "Nuvo Orla 90" gives "Vela 90, RK
    // W9, Orla 90".
    const char* modelName;
    // Expected item 18. Item 19 takes 7 bytes for each estimate, so 13 estimates make 91 bytes.
    uint32_t estimates;
};

const CatalogueName kCatalogueNames[] = {
    {"Fennic H2", 0x70333047, "Fennic H2", 13},
    {"Astra-9X", 0x7033304A, "Astra-9X", 4},
    {"Fennic W8", 0x70333053, "Vela 80, RK W8, Orla 80", 9},
    {"Nuvo Orla 90", 0x70333054, "Vela 90, RK W9, Orla 90", 9},
    {"Selen60 MC", 0x70333050, "Vela Kor5, Selen60", 6},
};

// Inherits the device information of an unknown camera from Connection, so catalogue values in the
// record cannot have come from the camera.
class CatalogueCamera : public Connection, public ::testing::WithParamInterface<CatalogueName> {};

TEST_P(CatalogueCamera, GetsTheCopyAndIsAskedNothingElse) {
    const CatalogueName& c = GetParam();
    camera.setDescriptorName(c.descriptorName);
    ASSERT_EQ(connect(), StatusOk);
    EXPECT_EQ(itemNumber(record, 1), c.modelId);
    EXPECT_EQ(textOf(readItem(record, 2).bytes), c.modelName);
    EXPECT_EQ(itemNumber(record, 18), c.estimates);
    EXPECT_EQ(readItem(record, 19).count, 7 * c.estimates);
    // Checked after the item reads, because items 18 and 19 are the ones that would ask the camera
    // if the record were a live one.
    EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor"));
}

// GoogleTest finds this overload through the parameter's namespace and prints the name in place of
// the raw contents.
void PrintTo(const CatalogueName& c, std::ostream* os) { *os << c.descriptorName; }

INSTANTIATE_TEST_SUITE_P(Names, CatalogueCamera, ::testing::ValuesIn(kCatalogueNames),
                         [](const auto& info) { return idOf(info.param.descriptorName); });

// The lookup needs the whole descriptor name, with case and blanks as they stand. "Vela 80" is
// only part of a model name in the catalogue and does not match either. A miss is no error: the
// library goes on to ask the camera.
TEST_F(Connection, NamesThatOnlyResembleACatalogueNameGiveALiveRecord) {
    for (const char* name : {"Fennic H2 ", "fennic h2", "Selen60", "Vela 80", ""}) {
        SCOPED_TRACE(name);
        camera.calls.clear();
        camera.setDescriptorName(name);
        ASSERT_EQ(connect(), StatusOk);
        EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
        EXPECT_EQ(itemNumber(record, 1), 0x70339999u);
        // Releasing and clearing here keeps the next round from losing this record and TearDown
        // from releasing it again.
        RKCamDataRelease(record);
        record = nullptr;
    }
}

// The camera's status comes back unchanged, a negative one included, and the library stops after
// the first call. The caller's variable must keep its old value, which is why it holds kPrevious
// and not null: a library that wrote null would otherwise go unnoticed.
TEST_F(Connection, AFailingDescriptorStatusIsPassedOnAndNothingIsHandedOut) {
    for (int32_t status : {96, 99, 0x2002, -1}) {
        SCOPED_TRACE(status);
        camera.calls.clear();
        camera.descriptorStatus = status;
        record = kPrevious;
        EXPECT_EQ(connect(), status);
        EXPECT_EQ(record, kPrevious);
        EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor"));
    }
}

// The status is judged before the name: a descriptor that would match the catalogue still gives no
// record when its call fails.
TEST_F(Connection, AFailingDescriptorIsNotReadEvenWhenItNamesACatalogueModel) {
    camera.setDescriptorName("Fennic H2");
    camera.descriptorStatus = 0x2002;
    record = kPrevious;
    EXPECT_EQ(connect(), 0x2002);
    EXPECT_EQ(record, kPrevious);
}

// --- the live record ------------------------------------------------------------

TEST_F(Connection, BuildsTheRecordFromTheDeviceInformation) {
    // Below 0x0600, so GetCapabilityCount is missing from the expected trace.
    camera.version = 0x0500;
    // The labels expected in item 8 are the parts before the colon, "Large" and "Small".
    camera.deviceInfo.formats = {{"Large:Fine", 2048, 1536}, {"Small:Fine", 640, 480}};
    camera.deviceInfo.left = 1;
    camera.deviceInfo.right = 150;
    camera.deviceInfo.top = 3;
    camera.deviceInfo.bottom = 110;
    record = kPrevious;
    ASSERT_EQ(connect(), StatusOk);
    // Fatal, because the reads below would otherwise use the invented address.
    ASSERT_NE(record, kPrevious);
    EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));

    EXPECT_EQ(itemNumber(record, 1), 0x70339999u);
    // The block's name, not the descriptor's.
    EXPECT_EQ(readItem(record, 2).bytes, Bytes(LE().text("Zeta Q1 Pro")));
    EXPECT_EQ(readItem(record, 3).bytes, Bytes{0});
    EXPECT_EQ(itemNumber(record, 4), 2u);
    EXPECT_EQ(itemNumber(record, 7), 2u);
    // One slot is 72 bytes: the label padded to 64, then width and height at 4 bytes each. Two
    // sizes therefore take 144 bytes.
    EXPECT_EQ(readItem(record, 8).bytes,
              Bytes(LE().text("Large", 64).u32(2048).u32(1536).text("Small", 64).u32(640).u32(480)));
    EXPECT_EQ(itemNumber(record, 9), 1u);
    // The order is left, right, top, bottom, not corner by corner.
    EXPECT_EQ(readItem(record, 11).bytes, Bytes(LE().u32(1).u32(150).u32(3).u32(110)));
    EXPECT_EQ(itemNumber(record, 13), 0x11111u);
    EXPECT_EQ(readItem(record, 16).bytes, Bytes(LE().u32(160).u32(120)));
    // Reading items other than 18 and 19 never asks the camera.
    EXPECT_EQ(camera.calls.size(), 3u);
}

// The descriptor name stays unknown throughout, so even the ids that also occur in the catalogue
// table give live records here. Only 0x7033304A gets 168 x 112; its neighbour 0x7033304B shows
// that the id is compared exactly.
TEST_F(Connection, ThumbnailSizeDependsOnTheModelIdAlone) {
    const struct {
        uint32_t modelId, width, height;
    } cases[] = {{0x7033304A, 168, 112}, {0, 160, 120}, {0x70333047, 160, 120}, {0x7033304B, 160, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modelId);
        camera.deviceInfo.modelId = c.modelId;
        ASSERT_EQ(connect(), StatusOk);
        EXPECT_EQ(readItem(record, 16).bytes, Bytes(LE().u32(c.width).u32(c.height)));
        RKCamDataRelease(record);
        record = nullptr;
    }
}

// The call succeeds although the camera writes nothing, so the record is built from zeros: id 0,
// an empty name that is just its terminator, no image sizes and no capabilities.
TEST_F(Connection, ABlockTheCameraLeavesUnwrittenGivesAnEmptyRecord) {
    // The library hands over a cleared block, so nothing the camera leaves out reads as data.
    camera.deviceInfo.write = false;
    ASSERT_EQ(connect(), StatusOk);
    EXPECT_EQ(itemNumber(record, 1), 0u);
    EXPECT_EQ(readItem(record, 2).bytes, Bytes{0});
    EXPECT_EQ(itemNumber(record, 7), 0u);
    EXPECT_EQ(readItem(record, 8).count, 0u);
    EXPECT_EQ(itemNumber(record, 10), 0u);
    EXPECT_EQ(itemNumber(record, 12), 0u);
    EXPECT_EQ(itemNumber(record, 14), 0u);
    // Four 32-bit thumbnail edges, all zero.
    EXPECT_EQ(readItem(record, 11).bytes, Bytes(16, 0));
}

TEST_F(Connection, TextFieldsWithoutTerminatorEndAtTheirField) {
    // 32 characters fill the name field; the format count that follows must not join the name.
    camera.deviceInfo.modelName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    camera.deviceInfo.formats = {{"Large:", 100, 200}};
    ASSERT_EQ(connect(), StatusOk);
    // The 32nd character, the 5, is dropped: 31 characters and the terminator remain.
    EXPECT_EQ(readItem(record, 2).bytes, Bytes(LE().text("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234")));
}

TEST_F(Connection, ADescriptorNameFillingItsFieldIsCut) {
    // 64 name bytes and no terminator: looked up as 63 characters, found nowhere.
    camera.descriptor.assign(68, 'Q');
    // A name that is too long is not an error; it misses the catalogue and takes the live path.
    ASSERT_EQ(connect(), StatusOk);
    EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
}

// This is the last of the connect calls, so version and descriptor have already succeeded. The
// failure must still leave the caller's variable as it was.
TEST_F(Connection, AFailingDeviceInformationRequestHandsNothingOut) {
    for (int32_t status : {0x2009, 96}) {
        SCOPED_TRACE(status);
        camera.calls.clear();
        camera.deviceInfoStatus = status;
        camera.deviceInfo.formats = {{"Large:", 100, 200}};
        record = kPrevious;
        EXPECT_EQ(connect(), status);
        EXPECT_EQ(record, kPrevious);
        EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
    }
}

// --- version and capability count -----------------------------------------------

struct VersionCase {
    // Shown on failure and, through idOf, used as the test name.
    const char* what;
    uint32_t version;
    // When false, the camera leaves the library's version variable alone. The library then behaves
    // as for a version below 0x600.
    bool writeVersion;
    // Returned by the version query. The library does not pass it on, and it does not stop the
    // connect.
    int32_t versionStatus;
    uint32_t capabilityCount;  // what GetCapabilityCount reports
    bool asked;                // GetCapabilityCount is called
    bool capability41;         // entry 41 lies inside the block the library made
};

// The camera reports 42 entries; entry 41 sets bit 30, which gives Item14Level 100
// only when the library made room for it.
const VersionCase kVersionCases[] = {
    {"below 0x600: 44 entries", 0x05FF, true, 0, 41, false, true},
    {"0x600 asks the count", 0x0600, true, 0, 42, true, true},
    {"0x600 with room for 41 entries", 0x0600, true, 0, 41, true, false},
    {"only the low 16 bits count", 0x000105FF, true, 0, 41, false, true},
    {"high bits with 0x600", 0xFFFF0600, true, 0, 41, true, false},
    {"version status ignored", 0x0700, true, 0x2007, 41, true, false},
    {"version left unwritten", 0, false, 0x2007, 41, false, true},
};

class Version : public Connection, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(Version, DecidesTheCapabilityCount) {
    const VersionCase& c = GetParam();
    camera.version = c.version;
    camera.writeVersion = c.writeVersion;
    camera.versionStatus = c.versionStatus;
    camera.capabilityCount = c.capabilityCount;
    // The block itself claims entries 0 to 41, so only the room the library made can hide entry
    // 41.
    camera.deviceInfo.capabilityEntries = 42;
    camera.deviceInfo.capabilities = {{40, kPresent | bit(29)}, {41, kPresent | bit(30)}};
    ASSERT_EQ(connect(), StatusOk);
    // The count has to be known before the block is requested, so its call stands between the two
    // queries.
    if (c.asked)
        EXPECT_THAT(camera.trace(),
                    ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "GetCapabilityCount", "QueryCamera(9)"));
    else
        EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "QueryCamera(9)"));
    EXPECT_EQ(itemNumber(record, 17), 1u);  // entry 40 is always inside
    EXPECT_EQ(itemNumber(record, 14), c.capability41 ? 100u : 0u);
}

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Cases, Version, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return idOf(info.param.what); });

// The count is used although its call reports a failure: the connect succeeds and bit 29 of entry
// 41 gives 110.
TEST_F(Connection, CapabilityCountStatusIsIgnored) {
    camera.version = 0x0600;
    camera.capabilityCount = 42;
    camera.capabilityCountStatus = 0x2047;
    camera.deviceInfo.capabilities = {{41, kPresent | bit(29)}};
    ASSERT_EQ(connect(), StatusOk);
    EXPECT_EQ(itemNumber(record, 14), 110u);
}

// Covers both ends of the accepted range. Zero entries are allowed too and simply leave the
// capability items empty.
TEST_F(Connection, CapabilityCountsThatFitSixteenBitsAreTaken) {
    for (uint32_t count : {0u, 1u, 65535u}) {
        SCOPED_TRACE(count);
        camera.version = 0x0600;
        camera.capabilityCount = count;
        camera.deviceInfo.capabilities = {{0, kPresent}, {1, kPresent | bit(30)}};
        ASSERT_EQ(connect(), StatusOk);
        // Entry 1 exists only from a count of 2 upwards. Counts 0 and 1 therefore give 0, and
        // 65535 gives 0x1F00.
        EXPECT_EQ(itemNumber(record, 10), count >= 2 ? 0x1F00u : 0u);
        RKCamDataRelease(record);
        record = nullptr;
    }
}

TEST_F(Connection, CapabilityCountsAboveSixteenBitsAreRefused) {
    // 0x3FFFFF5C entries would make the block size wrap to zero in 32 bits.
    for (uint32_t count : {65536u, 0x3FFFFF5Cu, 0x40000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        camera.calls.clear();
        camera.version = 0x0600;
        camera.capabilityCount = count;
        record = kPrevious;
        EXPECT_EQ(connect(), StatusNotAvailable);
        EXPECT_EQ(record, kPrevious);
        // The refusal comes before the block is requested, so the camera never gets a buffer of a
        // wrapped size.
        EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor", "QueryCamera(7)", "GetCapabilityCount"));
    }
}

// --- capability words -----------------------------------------------------------

struct Words {
    // The items checked together for each case. Items 4, 9 and 13 are 2, 1 and 0x11111 in every
    // row, whatever the entries hold; the others follow the entries.
    uint32_t item4, item5, item6, item9, item10, item12, item13, item14, item15, item17;
    // Memberwise comparison lets one check cover all the items and print both sides whole.
    bool operator==(const Words&) const = default;
};

// Each number before a colon is the item. Items 14, 15 and 17 are printed in decimal, so that the
// values 100 and 110 read as in the table; the others are in hexadecimal.
void PrintTo(const Words& w, std::ostream* os) {
    *os << std::hex << "{4:" << w.item4 << " 5:" << w.item5 << " 6:" << w.item6 << " 9:" << w.item9
        << " 10:" << w.item10 << " 12:" << w.item12 << " 13:" << w.item13 << " 14:" << std::dec << w.item14
        << " 15:" << w.item15 << " 17:" << w.item17 << "}";
}

// Entries 40 and 41 in the rows below: bit 30 or 29 of entry 40 sets item 5, and bit 29 alone also
// sets item 17. In entry 41, bit 30 gives 100 and bit 29 gives 110; with both set, 100 wins.
struct WordCase {
    const char* what;
    // Entry index to the 32-bit word the camera stores there.
    std::map<uint32_t, uint32_t> capabilities;
    std::optional<uint16_t> entries;  // default: all 44 the block holds
    // In the member order of Words: items 4, 5, 6, 9, 10, 12, 13, 14, 15, 17.
    Words expected;
};

constexpr uint32_t P = kPresent;

// An entry counts only with kPresent set and an index below the entry count: entry 41 is ignored
// at a count of 41 and read at 42. Entry 1 gives item 10 the value 0x0F00, or 0x1F00 with bit 30.
// It also sets item 6, unless entry 33 is present without its bit 30. Bit 28 or 27 of entry 33
// sets item 15. In entry 26, bits 30 and 28 give item 12 the value 5, bit 29 gives 2, and all
// three give 7.
const WordCase kWordCases[] = {
    {"nothing present", {}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap40 bit30", {{40, P | bit(30)}}, {}, {2, 1, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap40 bit29", {{40, P | bit(29)}}, {}, {2, 1, 0, 1, 0, 0, 0x11111, 0, 0, 1}},
    {"cap40 other bits", {{40, P | bit(28) | bit(27) | 1}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap40 bit31 clear", {{40, bit(30) | bit(29)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap1 bit30 without cap33", {{1, P | bit(30)}}, {}, {2, 0, 1, 1, 0x1F00, 0, 0x11111, 0, 0, 0}},
    {"cap1 without bit30", {{1, P}}, {}, {2, 0, 1, 1, 0x0F00, 0, 0x11111, 0, 0, 0}},
    {"cap1 bit31 clear", {{1, bit(30)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap1 and cap33 bit30", {{1, P}, {33, P | bit(30)}}, {}, {2, 0, 1, 1, 0x0F00, 0, 0x11111, 0, 0, 0}},
    {"cap1 and cap33 without bit30", {{1, P | bit(30)}, {33, P | bit(29)}}, {}, {2, 0, 0, 1, 0x1F00, 0, 0x11111, 0, 0, 0}},
    {"cap33 bit30 without cap1", {{33, P | bit(30)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap26 bits 30 29 28", {{26, P | bit(30) | bit(29) | bit(28)}}, {}, {2, 0, 0, 1, 0, 7, 0x11111, 0, 0, 0}},
    {"cap26 bits 30 28", {{26, P | bit(30) | bit(28)}}, {}, {2, 0, 0, 1, 0, 5, 0x11111, 0, 0, 0}},
    {"cap26 bit29", {{26, P | bit(29)}}, {}, {2, 0, 0, 1, 0, 2, 0x11111, 0, 0, 0}},
    {"cap26 bit27 only", {{26, P | bit(27)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap26 bit31 clear", {{26, bit(30) | bit(29) | bit(28)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap41 bits 30 29", {{41, P | bit(30) | bit(29)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 100, 0, 0}},
    {"cap41 bit30", {{41, P | bit(30)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 100, 0, 0}},
    {"cap41 bit29", {{41, P | bit(29)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 110, 0, 0}},
    {"cap41 bit28", {{41, P | bit(28)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"cap33 bit28", {{33, P | bit(28)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 1, 0}},
    {"cap33 bit27", {{33, P | bit(27)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 1, 0}},
    {"cap33 bit30 only", {{33, P | bit(30)}}, {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"index equal to entry count", {{41, P | bit(30)}}, 41, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"index below entry count", {{41, P | bit(30)}}, 42, {2, 0, 0, 1, 0, 0, 0x11111, 100, 0, 0}},
    {"entry count zero", {{1, P | bit(30)}, {41, P | bit(30)}}, 0, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
    {"entry count above the block", {{41, P | bit(29)}}, 0xFFFF, {2, 0, 0, 1, 0, 0, 0x11111, 110, 0, 0}},
    {"everything",
     {{1, P | bit(30)}, {26, P | bit(30) | bit(29) | bit(28)}, {33, P | bit(30) | bit(28)},
      {40, P | bit(30) | bit(29)}, {41, P | bit(30) | bit(29)}},
     {}, {2, 1, 1, 1, 0x1F00, 7, 0x11111, 100, 1, 1}},
    {"unconsulted entries", {{0, 0xFFFFFFFF}, {2, 0xFFFFFFFF}, {25, 0xFFFFFFFF}, {27, 0xFFFFFFFF}, {32, 0xFFFFFFFF},
      {34, 0xFFFFFFFF}, {39, 0xFFFFFFFF}, {42, 0xFFFFFFFF}, {43, 0xFFFFFFFF}},
     {}, {2, 0, 0, 1, 0, 0, 0x11111, 0, 0, 0}},
};

class CapabilityWords : public Connection, public ::testing::WithParamInterface<WordCase> {};

TEST_P(CapabilityWords, FollowTheEntries) {
    const WordCase& c = GetParam();
    camera.deviceInfo.capabilities = c.capabilities;
    // When empty, the block states its default entry count.
    camera.deviceInfo.capabilityEntries = c.entries;
    ASSERT_EQ(connect(), StatusOk);
    // The values are positional, so their order must follow the members of Words.
    const Words actual{itemNumber(record, 4),  itemNumber(record, 5),  itemNumber(record, 6),  itemNumber(record, 9),
                       itemNumber(record, 10), itemNumber(record, 12), itemNumber(record, 13), itemNumber(record, 14),
                       itemNumber(record, 15), itemNumber(record, 17)};
    EXPECT_EQ(actual, c.expected);
}

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Cases, CapabilityWords, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return idOf(info.param.what); });

TEST_F(Connection, EntriesPastTheCapabilityCountDoNotExist) {
    // Room for 41 entries, though the camera claims 65535: entry 41 lies past the block.
    camera.version = 0x0600;
    // Both limits apply. The stated 65535 would admit entry 41, but the room for 41 entries ends
    // at index 40.
    camera.capabilityCount = 41;
    camera.deviceInfo.capabilityEntries = 0xFFFF;
    camera.deviceInfo.capabilities = {{40, P | bit(29)}, {41, P | bit(30)}};
    ASSERT_EQ(connect(), StatusOk);
    // Entry 40 is the last one inside and is still read.
    EXPECT_EQ(itemNumber(record, 17), 1u);
    EXPECT_EQ(itemNumber(record, 14), 0u);
}

// --- image sizes ----------------------------------------------------------------

struct SizeCase {
    const char* what;
    std::vector<FakeFormat> formats;
    // The format count the camera states; set where it should disagree with the entries given.
    std::optional<uint32_t> count;
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> expected;  // label, width, height
    uint32_t bottom = 0;  // thumbnail Bottom, the bytes right after the 16th entry
};

// Entries named CRW before the colon are skipped, so these take up places without adding a size to
// the result.
std::vector<FakeFormat> rawFormats(int n) { return std::vector<FakeFormat>(n, FakeFormat{"CRW:x", 1, 2}); }

// Puts the only usable entry in the 16th place, so the result shows that reading gets that far.
std::vector<FakeFormat> sixteenWithLast() {
    std::vector<FakeFormat> f = rawFormats(15);
    f.push_back({"Last:x", 300, 200});
    return f;
}

// The label is the text before the first colon with its blanks removed; an entry without a colon
// or with an empty label is dropped. CRW is compared before the blanks go, so "CRW :x" stays and
// becomes "CRW". Of equal labels the first wins, and at most four are kept: A, B, C, D, E, A, F
// gives A to D. Only the first 19 of the 20 name characters count, so a colon in the 20th place is
// not found. A stated count above sixteen stops at sixteen.
const SizeCase kSizeCases[] = {
    {"blank removed duplicate and no colon", {{"Large:1", 2048, 1536}, {"Large :2", 1024, 768}, {"Large", 640, 480}}, {},
     {{"Large", 2048, 1536}}},
    {"CRW skipped before blanks go", {{"CRW:x", 1, 2}, {"CRW :x", 3000, 2000}}, {}, {{"CRW", 3000, 2000}}},
    {"blank inside the name", {{"Medium 1:x", 1600, 1200}}, {}, {{"Medium1", 1600, 1200}}},
    {"only blanks before the colon", {{" :x", 1, 2}, {"Small:y", 640, 480}}, {}, {{"Small", 640, 480}}},
    {"nothing before the colon", {{":x", 1, 2}}, {}, {}},
    {"blanks everywhere", {{" L a r g e :q", 10, 20}}, {}, {{"Large", 10, 20}}},
    {"first colon cuts", {{"A:B:C", 10, 20}}, {}, {{"A", 10, 20}}},
    {"case-sensitive", {{"Large:", 1, 2}, {"large:", 3, 4}, {"crw:", 5, 6}}, {},
     {{"Large", 1, 2}, {"large", 3, 4}, {"crw", 5, 6}}},
    {"width at 24 and height at 20", {{"Wide:", 4000, 3000}}, {}, {{"Wide", 4000, 3000}}},
    {"more than four distinct names",
     {{"A:", 1, 1}, {"B:", 2, 2}, {"C:", 3, 3}, {"D:", 4, 4}, {"E:", 5, 5}, {"A:", 6, 6}, {"F:", 7, 7}}, {},
     {{"A", 1, 1}, {"B", 2, 2}, {"C", 3, 3}, {"D", 4, 4}}},
    {"count above sixteen", sixteenWithLast(), 20, {{"Last", 300, 200}}, 0x003A5A5A},
    {"count below the entries", {{"A:", 1, 1}, {"B:", 2, 2}}, 1, {{"A", 1, 1}}},
    {"count zero", {{"A:", 1, 1}}, 0, {}},
    {"twenty characters without terminator", {{"ABCDEFGHIJKLMNOPQRST", 1, 0x3A}}, {}, {}},
    {"colon as the twentieth character", {{"ABCDEFGHIJKLMNOPQRS:", 1, 2}}, {}, {}},
    {"colon as the nineteenth character", {{"ABCDEFGHIJKLMNOPQR:x", 1, 2}}, {}, {{"ABCDEFGHIJKLMNOPQR", 1, 2}}},
};

class ImageSizes : public Connection, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ImageSizes, FollowTheNameRules) {
    const SizeCase& c = GetParam();
    camera.deviceInfo.formats = c.formats;
    camera.deviceInfo.formatCount = c.count;
    camera.deviceInfo.bottom = c.bottom;
    ASSERT_EQ(connect(), StatusOk);
    EXPECT_EQ(itemNumber(record, 7), c.expected.size());
    LE slots;
    // Builds the same 72-byte slots that item 8 returns. With no expected size the answer must be
    // empty.
    for (const auto& [label, width, height] : c.expected) slots.text(label, 64).u32(width).u32(height);
    const ItemAnswer answer = readItem(record, 8);
    EXPECT_EQ(answer.status, StatusOk);
    EXPECT_EQ(answer.bytes, slots.bytes());
}

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Cases, ImageSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return idOf(info.param.what); });

// --- size estimates asked of the camera -----------------------------------------

class LiveEstimates : public Connection {
protected:
    // The base must run first, because connect needs its device information. The calls of the
    // connect are cleared, so that the traces in the tests start with the requests the items make.
    void SetUp() override {
        Connection::SetUp();
        camera.estimates = {{1, 0, 5, 2000000}, {1, 2, 3, 150000}, {2, 0, 0, 3000000}};
        ASSERT_EQ(connect(), StatusOk);
        camera.calls.clear();
    }
    // The parameter that requests 27 and 28 both carry: 39 as four bytes, low byte first.
    static Bytes listParam() { return {39, 0, 0, 0}; }
    // The three estimates, packed as the host receives them.
    static Bytes packed() {
        // Seven bytes each: quality, format, size, then the byte count in four bytes. The scripted
        // {1, 0, 5, 2000000} thus starts with 5, 1, 0. Together they make 21 bytes.
        return LE().u8(5).u8(1).u8(0).u32(2000000).u8(3).u8(1).u8(2).u32(150000).u8(0).u8(2).u8(0).u32(3000000);
    }
};

// The number of estimates always takes 4 bytes, so its size is known without the camera.
TEST_F(LiveEstimates, CountSizeQueryAsksNothing) {
    uint32_t count = kCountSentinel;
    EXPECT_EQ(RKGetCamData(record, 18, &count, nullptr), StatusOk);
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(LiveEstimates, CountAsksTheLengthAndTheList) {
    EXPECT_EQ(readItem(record, 18).bytes, Bytes(LE().u32(3)));
    ASSERT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(28)"));
    EXPECT_EQ(camera.calls[0].param, listParam());
    // The length arrives as a 16-bit number, hence the 2-byte reply.
    EXPECT_EQ(camera.calls[0].replyBytes, 2u);
    EXPECT_EQ(camera.calls[1].param, listParam());
    // The list is an 8-byte header and 6 bytes an entry, 26 bytes for three estimates; the library
    // asks for just that many.
    EXPECT_EQ(camera.calls[1].replyBytes, 8u + 3u * 6u);
}

// The length alone is enough: (26 - 8) / 6 = 3 entries, at 7 bytes each 21.
TEST_F(LiveEstimates, EstimatesSizeQueryAsksOnlyTheLength) {
    uint32_t count = kCountSentinel;
    EXPECT_EQ(RKGetCamData(record, 19, &count, nullptr), StatusOk);
    EXPECT_EQ(count, 21u);
    EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)"));
}

TEST_F(LiveEstimates, EstimatesAskEverySettingInListOrder) {
    const ItemAnswer answer = readItem(record, 19);
    EXPECT_EQ(answer.status, StatusOk);
    EXPECT_EQ(answer.bytes, packed());
    // Size query, then the read: 27, then 27, 28 and one 29 per entry.
    ASSERT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(27)", "SendRequest(28)", "SendRequest(29)",
                                            "SendRequest(29)", "SendRequest(29)"));
    EXPECT_EQ(camera.calls[2].replyBytes, 26u);
    // Parameter of 29: size code, format code, quality code.
    EXPECT_EQ(camera.calls[3].param, (Bytes{0, 1, 5}));
    EXPECT_EQ(camera.calls[4].param, (Bytes{2, 1, 3}));
    EXPECT_EQ(camera.calls[5].param, (Bytes{0, 2, 0}));
    // Each estimate comes back as one 32-bit number.
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(camera.calls[i].replyBytes, 4u);
}

// Even when the third request fails after two good answers, nothing of them reaches the buffer.
// The count has been written by then, so a caller must go by the status and not by the count.
TEST_F(LiveEstimates, AFailingEstimateStopsTheWalkAndLeavesTheBufferAlone) {
    for (uint32_t failing : {1u, 3u}) {
        SCOPED_TRACE(failing);
        camera.calls.clear();
        camera.failEstimateAt = failing;
        // The slack behind the 21 bytes would reveal a write past the end.
        Bytes buffer(21 + kBufferSlack, kBufferFill);
        uint32_t count = kCountSentinel;
        EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), 0x2019);
        EXPECT_EQ(count, 21u);
        EXPECT_EQ(buffer, Bytes(21 + kBufferSlack, kBufferFill));
        std::vector<std::string> expected = {"SendRequest(27)", "SendRequest(28)"};
        // One request 29 for each setting up to and including the failing one: failing at 1 gives
        // one, failing at 3 gives three.
        expected.insert(expected.end(), failing, "SendRequest(29)");
        EXPECT_THAT(camera.trace(), ElementsAreArray(expected));
    }
}

TEST_F(LiveEstimates, AnEmptyListAsksNoEstimate) {
    // Just the header, so (8 - 8) / 6 = 0 entries.
    camera.listLength = 8;
    EXPECT_EQ(readItem(record, 18).bytes, Bytes(LE().u32(0)));
    camera.calls.clear();
    uint32_t count = kCountSentinel;
    uint8_t buffer[4] = {kBufferFill, kBufferFill, kBufferFill, kBufferFill};
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer), StatusOk);
    EXPECT_EQ(count, 0u);
    EXPECT_THAT(buffer, ::testing::Each(kBufferFill));
    // The list is still requested although it can hold no entry; only the estimates fall away.
    EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(28)"));
    EXPECT_EQ(camera.calls[1].replyBytes, 8u);
}

// Subtracting the 8-byte header from a shorter length would go below zero, so the library refuses
// it and does not request the list.
TEST_F(LiveEstimates, ALengthShorterThanTheHeaderIsRefused) {
    for (uint32_t length : {0u, 2u, 7u}) {
        SCOPED_TRACE(length);
        camera.listLength = length;
        camera.calls.clear();
        Bytes buffer(4 + kBufferSlack, kBufferFill);
        uint32_t count = kCountSentinel;
        EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), StatusNotAvailable);
        // Item 18 writes its fixed size before it asks the camera, so the count is set despite the
        // failure.
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(buffer, Bytes(4 + kBufferSlack, kBufferFill));

        count = kCountSentinel;
        EXPECT_EQ(RKGetCamData(record, 19, &count, nullptr), StatusNotAvailable);
        // The size of item 19 depends on the length, so without a usable one the count stays
        // untouched, with or without a buffer.
        EXPECT_EQ(count, kCountSentinel);
        EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), StatusNotAvailable);
        EXPECT_EQ(count, kCountSentinel);
        EXPECT_EQ(buffer, Bytes(4 + kBufferSlack, kBufferFill));
        EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(27)", "SendRequest(27)"));
    }
}

TEST_F(LiveEstimates, ALengthBetweenEntriesIsTruncated) {
    // 25 bytes hold (25 - 8) / 6 = 2 whole entries; the 5 bytes left over are dropped.
    camera.listLength = 8 + 2 * 6 + 5;
    EXPECT_EQ(readItem(record, 18).bytes, Bytes(LE().u32(2)));
    const Bytes all = packed();
    // Two estimates at 7 bytes each.
    EXPECT_EQ(readItem(record, 19).bytes, Bytes(all.begin(), all.begin() + 14));
    EXPECT_EQ(camera.calls.back().code, 29u);
    // The second call is the list request of the item 18 read. It asks for 8 + 2 * 6 = 20 bytes,
    // not for the 25 the camera stated.
    EXPECT_EQ(camera.calls[1].replyBytes, 20u);
}

TEST_F(LiveEstimates, TheLongestListTheLengthAllows) {
    // Entries the camera leaves unwritten read as setting 0/0/0.
    camera.estimates = {{0, 0, 0, 7}};
    camera.listLength = 0xFFFF;
    // 65527 / 6 gives 10921 entries. At 7 bytes each the answer is 76447 bytes, more than 16 bits
    // can hold, so the size must be computed in a wider type than the length.
    const uint32_t n = (0xFFFF - 8) / 6;
    EXPECT_EQ(itemNumber(record, 18), n);
    const ItemAnswer answer = readItem(record, 19);
    EXPECT_EQ(answer.status, StatusOk);
    ASSERT_EQ(answer.bytes.size(), 7u * n);
    Bytes expected;
    // All entries read as the same setting, so each gets the scripted estimate of 7.
    for (uint32_t k = 0; k < n; ++k) expected.insert(expected.end(), {0, 0, 0, 7, 0, 0, 0});
    EXPECT_EQ(answer.bytes, expected);
}

// The same split as for a length that is too short: item 18 has set its count, item 19 has not.
// Here, though, the camera's own status comes back, and each of the three calls stops after
// request 27.
TEST_F(LiveEstimates, AFailingLengthRequestIsPassedOn) {
    camera.listLengthStatus = 0x2027;
    Bytes buffer(32, kBufferFill);
    uint32_t count = kCountSentinel;
    EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), 0x2027);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(buffer, Bytes(32, kBufferFill));
    count = kCountSentinel;
    EXPECT_EQ(RKGetCamData(record, 19, &count, nullptr), 0x2027);
    EXPECT_EQ(count, kCountSentinel);
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), 0x2027);
    EXPECT_EQ(count, kCountSentinel);
    EXPECT_EQ(buffer, Bytes(32, kBufferFill));
    EXPECT_THAT(camera.trace(), ElementsAre("SendRequest(27)", "SendRequest(27)", "SendRequest(27)"));
}

TEST_F(LiveEstimates, AFailingListRequestIsPassedOn) {
    camera.listStatus = 0x2028;
    Bytes buffer(32, kBufferFill);
    uint32_t count = kCountSentinel;
    // The count item has written the number already.
    EXPECT_EQ(RKGetCamData(record, 18, &count, buffer.data()), 0x2028);
    // The buffer is changed although the call fails: the 3 comes from the length, before the list
    // is requested.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), Bytes(LE().u32(3)));
    EXPECT_EQ(Bytes(buffer.begin() + 4, buffer.end()), Bytes(28, kBufferFill));

    // Refilled, because the item 18 read above has written into the buffer.
    buffer.assign(32, kBufferFill);
    count = kCountSentinel;
    EXPECT_EQ(RKGetCamData(record, 19, &count, buffer.data()), 0x2028);
    // The length request succeeded, so the size is known and written, while the estimates never
    // reach the buffer.
    EXPECT_EQ(count, 21u);
    EXPECT_EQ(buffer, Bytes(32, kBufferFill));
    EXPECT_THAT(camera.trace(),
                ElementsAre("SendRequest(27)", "SendRequest(28)", "SendRequest(27)", "SendRequest(28)"));
}

// The record keeps no copy of the list or of the estimates. A change in the camera between two
// reads shows in the second one, both in the number of entries and in their values.
TEST_F(LiveEstimates, TheListIsAskedAfreshEveryTime) {
    EXPECT_EQ(readItem(record, 19).bytes, packed());
    camera.estimates.pop_back();
    camera.estimates[0].bytes = 1234;
    EXPECT_EQ(readItem(record, 19).bytes, Bytes(LE().u8(5).u8(1).u8(0).u32(1234).u8(3).u8(1).u8(2).u32(150000)));
}

}  // namespace
}  // namespace camdb_test
