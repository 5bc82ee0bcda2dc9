// The catalogue as records copied from it carry it: every field of every entry, the
// independence of copies, and the name rule's choice of entry.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "camdata/catalogue.h"
#include "camdata/record.h"
#include "camdata/selection.h"
#include "support/expected_catalogue.h"
#include "support/known_names.h"
#include "support/name_rule_cases.h"

namespace {

// The fixture's positions (support/expected_catalogue.h).
constexpr std::size_t kPositions = std::size(expected::kCatalogue);

// The estimates as a host receives them: quality, format, size code, bytes LE.
std::vector<uint8_t> packed(const expected::EstimateArray& array) {
    // Gives seven bytes per estimate with no padding. For example quality 1, format 0, size 5 and
    // 1500000 bytes (0x0016E360) become 01 00 05 60 E3 16 00.
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < array.count; ++i) {
        const expected::Estimate& e = array.entries[i];
        for (uint8_t b : {e.quality, e.format, e.size, uint8_t(e.bytes), uint8_t(e.bytes >> 8),
                          uint8_t(e.bytes >> 16), uint8_t(e.bytes >> 24)})
            bytes.push_back(b);
    }
    return bytes;
}

// An empty string passes, so callers check the length first. The cast is needed because
// std::isdigit is undefined for a negative char value.
bool digits(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }

// Still camera: three digits with an optional region letter ("123", "123J").
bool plainStillCode(std::string_view s) {
    // The length tests come first so that s[3] is read only when it exists. "123J" has size 4, its
    // first three characters are digits and 'J' is upper case, so it passes; "123j" does not.
    return (s.size() == 3 && digits(s)) || (s.size() == 4 && digits(s.substr(0, 3)) && upper(s[3]));
}
// The one still camera whose code is two letters and three digits ("AB123").
bool letteredStillCode(std::string_view s) { return s.size() == 5 && upper(s[0]) && upper(s[1]) && digits(s.substr(2)); }
// Video camera: letter, two digits, optional lower-case letter, blank, TV system ("A12 PAL", "A12b NTSC").
bool videoCode(std::string_view s) {
    // For "A12b NTSC" the first blank is at 4, giving head "A12b" and system "NTSC". A second
    // blank would end up in the system part and fail the comparison there.
    const std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view head = s.substr(0, blank), system = s.substr(blank + 1);
    if (system != "NTSC" && system != "PAL") return false;
    // The length range must be tested before the indexing: substr(1, 2) throws on an empty head.
    if (head.size() < 3 || head.size() > 4 || !upper(head[0]) || !digits(head.substr(1, 2))) return false;
    // Only lengths 3 and 4 get this far, so head[3] is read only when there is a fourth character.
    return head.size() == 3 || lower(head[3]);
}

// A failed ASSERT here returns from this helper only. The calling test goes on and still frees its
// record.
void expectMatches(const CamData& r, const expected::Model& m) {
    EXPECT_EQ(r.ModelID, m.modelId);
    EXPECT_STREQ(r.ModelName, m.modelName);
    EXPECT_STREQ(r.AliasNames, m.aliasNames);
    EXPECT_EQ(r.Reserved, 0u);
    EXPECT_STREQ(r.ReservedText1, "dummy");
    EXPECT_STREQ(r.ReservedText2, "dummy");
    EXPECT_EQ(r.Item4Kind, m.item4Kind);
    EXPECT_EQ(r.Item9Flag, m.item9Flag);
    EXPECT_EQ(r.Item5Flag, m.item5Flag);
    EXPECT_EQ(r.Item6Flag, m.item6Flag);
    EXPECT_EQ(r.Item10Mask, m.item10Mask);
    EXPECT_EQ(r.Item12Flags, m.item12Flags);
    EXPECT_EQ(r.Item13Nibbles, m.item13Nibbles);
    EXPECT_EQ(r.Item14Level, m.item14Level);
    EXPECT_EQ(r.Item15Flag, m.item15Flag);
    EXPECT_EQ(r.Item17Flag, m.item17Flag);
    for (int edge = 0; edge < 4; ++edge) EXPECT_EQ(r.ThumbnailArea[edge], m.thumbnail[edge]) << "edge " << edge;
    // A record taken from the catalogue belongs to no connected camera, so both connection fields
    // must be empty.
    EXPECT_EQ(r.HostInterface, nullptr);
    EXPECT_EQ(r.ConnectionHandle, 0u);

    // The model holds an index into a table of lists, so several models can name the same list.
    const expected::SizeList& sizes = expected::kSizeLists[m.sizeList];
    // This has to stop the helper on a mismatch, because the loop below indexes the record's array
    // by the expected count.
    ASSERT_EQ(r.ImageSizeCount, sizes.count);
    for (uint32_t i = 0; i < sizes.count; ++i) {
        SCOPED_TRACE(testing::Message() << "image size " << i);
        EXPECT_STREQ(r.ImageSizes[i].Label, sizes.sizes[i].label);
        EXPECT_EQ(r.ImageSizes[i].Width, sizes.sizes[i].width);
        EXPECT_EQ(r.ImageSizes[i].Height, sizes.sizes[i].height);
    }

    const expected::EstimateArray& estimates = expected::kEstimateArrays[m.estimates];
    ASSERT_EQ(r.SizeEstimateCount, estimates.count);
    ASSERT_NE(r.SizeEstimates, nullptr);
    const std::vector<uint8_t> want = packed(estimates);
    // The length comes from the expected bytes; the count check above makes it fit the record's
    // own array.
    EXPECT_EQ(std::vector<uint8_t>(r.SizeEstimates, r.SizeEstimates + want.size()), want);

    // A string_view must not be built from a null pointer, so this check has to end the helper.
    ASSERT_NE(r.ProductCode, nullptr);
    if (m.video)
        EXPECT_TRUE(videoCode(r.ProductCode)) << r.ProductCode;
    else
        EXPECT_TRUE(plainStillCode(r.ProductCode) || letteredStillCode(r.ProductCode)) << r.ProductCode;
}

// Equal field for field, sharing no allocation.
void expectEqualButIndependent(const CamData& a, const CamData& b) {
    const std::pair<const char*, const char*> texts[] = {{a.ProductCode, b.ProductCode},
                                                         {a.ModelName, b.ModelName},
                                                         {a.ReservedText1, b.ReservedText1},
                                                         {a.ReservedText2, b.ReservedText2},
                                                         {a.AliasNames, b.AliasNames}};
    // The first check compares the characters, the second the addresses: equal text held in two
    // places.
    for (const auto& [x, y] : texts) {
        EXPECT_STREQ(x, y);
        EXPECT_NE(x, y);
    }
    // Both reserved texts read "dummy", yet even within one record each needs its own storage.
    EXPECT_NE(a.ReservedText1, a.ReservedText2);
    EXPECT_EQ(a.ModelID, b.ModelID);
    EXPECT_EQ(std::memcmp(a.ThumbnailArea, b.ThumbnailArea, sizeof a.ThumbnailArea), 0);
    ASSERT_EQ(a.ImageSizeCount, b.ImageSizeCount);
    for (uint32_t i = 0; i < a.ImageSizeCount; ++i) {
        EXPECT_STREQ(a.ImageSizes[i].Label, b.ImageSizes[i].Label);
        EXPECT_NE(a.ImageSizes[i].Label, b.ImageSizes[i].Label);
        EXPECT_EQ(a.ImageSizes[i].Width, b.ImageSizes[i].Width);
        EXPECT_EQ(a.ImageSizes[i].Height, b.ImageSizes[i].Height);
    }
    ASSERT_EQ(a.SizeEstimateCount, b.SizeEstimateCount);
    EXPECT_NE(a.SizeEstimates, b.SizeEstimates);
    EXPECT_EQ(std::memcmp(a.SizeEstimates, b.SizeEstimates, a.SizeEstimateCount * kSizeEstimateBytes), 0);
}

TEST(Catalogue, EveryEntryCopiesToItsExpectedRecord) {
    const auto entries = camdb::catalogue();
    ASSERT_EQ(entries.size(), kPositions) << camdb_test::fixtureDifference();
    for (std::size_t pos = 0; pos < kPositions; ++pos) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        CamData* record = camdb::copyFromCatalogue(entries[pos]);
        ASSERT_NE(record, nullptr);
        expectMatches(*record, expected::kCatalogue[pos]);
        camdb::destroyRecord(record);
    }
}

// One ID can lead to only one entry, so two differing entries with the same ID would fail at one
// of their positions.
TEST(Catalogue, ResetByIdCopiesTheEntryOfThatId) {
    for (std::size_t pos = 0; pos < kPositions; ++pos) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        CamData* record = nullptr;
        ASSERT_EQ(camdb::resetById(expected::kCatalogue[pos].modelId, &record), StatusOk);
        ASSERT_NE(record, nullptr);
        expectMatches(*record, expected::kCatalogue[pos]);
        EXPECT_EQ(camdb::release(record), StatusOk);
    }
}

TEST(Catalogue, ExactlyOneStillCameraHasALetteredProductCode) {
    int lettered = 0;
    // Each match adds 1. Video entries are counted over as well but cannot match: their shortest
    // form, such as "A12 PAL", has seven characters, not five.
    for (const camdb::CatalogueEntry& entry : camdb::catalogue()) lettered += letteredStillCode(entry.productCode);
    EXPECT_EQ(lettered, 1);
}

// Only the entries the fixture gives alias names carry any (an alias list changes
// which entry the name rule finds, so a stray one matters).
TEST(Catalogue, OnlyTheFixturesEntriesCarryAliasNames) {
    std::vector<std::size_t> withAliases, expectedWithAliases;
    const auto entries = camdb::catalogue();
    for (std::size_t pos = 0; pos < entries.size(); ++pos)
        if (*entries[pos].aliasNames != '\0') withAliases.push_back(pos);
    for (std::size_t pos = 0; pos < kPositions; ++pos)
        if (*expected::kCatalogue[pos].aliasNames != '\0') expectedWithAliases.push_back(pos);
    EXPECT_EQ(withAliases, expectedWithAliases);
}

TEST(CatalogueCopy, CopiesOfOneEntryAreEqualButIndependent) {
    // 34 has aliases, 20 four image sizes, 28 a single size and estimate.
    for (std::size_t pos : {34u, 20u, 28u}) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        CamData* a = camdb::copyFromCatalogue(camdb::catalogue()[pos]);
        CamData* b = camdb::copyFromCatalogue(camdb::catalogue()[pos]);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        expectEqualButIndependent(*a, *b);
        camdb::destroyRecord(a);
        // Checked after the first copy is gone: anything the two shared would by now be freed.
        expectMatches(*b, expected::kCatalogue[pos]);
        camdb::destroyRecord(b);
    }
}

TEST(CatalogueCopy, EntriesSharingListsGiveIndependentRecords) {
    CamData* a = nullptr;
    CamData* b = nullptr;
    ASSERT_EQ(camdb::resetById(0x7033303F, &a), StatusOk);  // position 12
    ASSERT_EQ(camdb::resetById(0x70333040, &b), StatusOk);  // position 13
    ASSERT_EQ(a->ImageSizeCount, 3u);
    ASSERT_EQ(b->ImageSizeCount, 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(a->ImageSizes[i].Label, b->ImageSizes[i].Label);
    EXPECT_NE(a->SizeEstimates, b->SizeEstimates);
    // Nine estimates of equal content show that the two entries really have the same list, which
    // gives the address check above its meaning.
    EXPECT_EQ(std::memcmp(a->SizeEstimates, b->SizeEstimates, 9 * kSizeEstimateBytes), 0);
    camdb::release(a);
    expectMatches(*b, expected::kCatalogue[13]);
    camdb::release(b);
}

TEST(CatalogueCopy, DestroyingCopiesLeavesTheCatalogueIntact) {
    const auto entries = camdb::catalogue();
    for (std::size_t pos = 0; pos < kPositions; ++pos) {
        CamData* record = camdb::copyFromCatalogue(entries[pos]);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->ModelName, entries[pos].modelName);
        EXPECT_NE(record->AliasNames, entries[pos].aliasNames);
        EXPECT_NE(record->ProductCode, entries[pos].productCode);
        // Scribbling on the copy must not reach the constant data.
        std::memset(record->ModelName, 'x', std::strlen(record->ModelName));
        camdb::destroyRecord(record);
    }
    // A second pass, begun only after every copy has been overwritten and destroyed, also catches
    // damage that one entry's copy did to data used by another.
    for (std::size_t pos = 0; pos < kPositions; ++pos) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        const expected::Model& m = expected::kCatalogue[pos];
        EXPECT_STREQ(entries[pos].modelName, m.modelName);
        EXPECT_STREQ(entries[pos].aliasNames, m.aliasNames);
        const expected::SizeList& sizes = expected::kSizeLists[m.sizeList];
        ASSERT_EQ(entries[pos].imageSizes.size(), sizes.count);
        for (uint32_t i = 0; i < sizes.count; ++i) EXPECT_STREQ(entries[pos].imageSizes[i].label, sizes.sizes[i].label);
    }
}

TEST(NameRule, FindsTheExpectedEntry) {
    const auto entries = camdb::catalogue();
    for (const expected::NameCase& c : expected::kNameCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.input << '"');
        const camdb::CatalogueEntry* found = camdb::findByModelName(c.input);
        // The not-found marker is no valid index, so it is handled before c.position is used.
        // Otherwise the address is compared, so an entry with the same content at another position
        // does not pass.
        if (c.position == expected::kNotFound)
            EXPECT_EQ(found, nullptr) << "found position " << (found - entries.data());
        else
            EXPECT_EQ(found, &entries[c.position]) << "found position " << (found ? found - entries.data() : -1);
    }
}

}  // namespace
