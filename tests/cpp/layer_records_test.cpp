// camdb.hpp records: made by every route, every accessor on models chosen for their
// differences, ownership (move-only, released exactly once: the sanitizer build
// reports a leak or a double release), the catalogue and name-list helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "camdb/camdb.hpp"
#include "tests/support/fake_camera.h"
#include "tests/support/expected_catalogue.h"
#include "tests/support/known_names.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using camdb::Capabilities;
using camdb::ImageSize;
using camdb::Record;
using camdb::SizeEstimate;
using camdb::ThumbnailArea;
using camdb::ThumbnailSize;

// Checks what camdb gives for camera models against literal expected values. Records come from a
// lookup by ID, a lookup by name or a scripted camera; readAll then flattens a record into an
// Items so that a test can compare fields one by one. The camera tests also check which requests
// are sent and what happens when they fail or change their answer midway. The ownership test
// follows one handle through moves, detach and the final release, and the last tests cover the ID
// list, the name list and the splitting of alias lists.
Record recordById(uint32_t id) {
    camdb::Result<Record> r = Record::byId(id);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    // A record can't be copied, so it has to be moved out of the result. After a failed lookup the
    // caller gets an empty record, whose accessors return errors; readAll then throws at its first
    // value() instead of comparing made-up data.
    return r.ok() ? std::move(r).value() : Record();
}

// Everything the accessors give, for comparing whole records.
struct Items {
    uint32_t modelId = 0;
    std::string modelName, aliasNames;
    std::vector<std::string> aliases;
    Capabilities capabilities;
    // Kept beside the list because the count has its own accessor; a test can then notice when the
    // two disagree.
    uint32_t imageSizeCount = 0;
    std::vector<ImageSize> imageSizes;
    ThumbnailArea thumbnailArea;
    ThumbnailSize thumbnailSize;
    uint32_t sizeEstimateCount = 0;
    std::vector<SizeEstimate> sizeEstimates;
};

// Reads through value(), which throws camdb::Failure when an accessor returns an error. A broken
// accessor therefore ends the test at that point and can't pass as a default-initialised field.
Items readAll(const Record& r) {
    Items i;
    i.modelId = r.modelId().value();
    i.modelName = r.modelName().value();
    i.aliasNames = r.aliasNames().value();
    i.aliases = r.aliases().value();
    i.capabilities = r.capabilities().value();
    i.imageSizeCount = r.imageSizeCount().value();
    i.imageSizes = r.imageSizes().value();
    i.thumbnailArea = r.thumbnailArea().value();
    i.thumbnailSize = r.thumbnailSize().value();
    i.sizeEstimateCount = r.sizeEstimateCount().value();
    i.sizeEstimates = r.sizeEstimates().value();
    return i;
}

TEST(LayerRecord, AliasModelByNameAndById) {
    // Position 34: found by one of its alias names; the record carries the combined name.
    camdb::Result<Record> byName = Record::byName("Fennic W8");
    ASSERT_TRUE(byName.ok()) << byName.error().message;
    const Items i = readAll(*byName);
    EXPECT_EQ(i.modelId, 0x70333053u);
    // The combined name separates its parts with a comma and a blank, while the alias string below
    // uses a bare comma. The parts also differ in wording, so neither string can be worked out
    // from the other.
    EXPECT_EQ(i.modelName, "Vela 80, RK W8, Orla 80");
    EXPECT_EQ(i.aliasNames, "Vela Nuvo 80,Fennic W8,Nuvo Orla 80");
    EXPECT_THAT(i.aliases, ElementsAre("Vela Nuvo 80", "Fennic W8", "Nuvo Orla 80"));
    EXPECT_EQ(i.capabilities, (Capabilities{2, 0, 1, 1, 0x1F00, 0x7, 0x0, 110, 0, 1}));
    EXPECT_EQ(i.imageSizeCount, 3u);
    EXPECT_THAT(i.imageSizes, ElementsAre(ImageSize{"Large", 1600, 1200}, ImageSize{"Middle", 1024, 768},
                                          ImageSize{"Small", 640, 480}));
    EXPECT_EQ(i.thumbnailArea, (ThumbnailArea{0, 0, 0, 0}));
    EXPECT_EQ(i.thumbnailSize, (ThumbnailSize{160, 120}));
    // Three image sizes times three values of the first field (5, 3, 2) make nine. ElementsAre
    // below also fixes the order: the third field changes slowest.
    EXPECT_EQ(i.sizeEstimateCount, 9u);
    EXPECT_THAT(i.sizeEstimates,
                ElementsAre(SizeEstimate{5, 1, 0, 979968}, SizeEstimate{3, 1, 0, 625664}, SizeEstimate{2, 1, 0, 309248},
                            SizeEstimate{5, 1, 1, 460800}, SizeEstimate{3, 1, 1, 301056}, SizeEstimate{2, 1, 1, 158720},
                            SizeEstimate{5, 1, 2, 212992}, SizeEstimate{3, 1, 2, 144384}, SizeEstimate{2, 1, 2, 80896}));

    // The same entry by model ID is an equal, separate record.
    const Record byId = recordById(0x70333053);
    // Two records sharing one handle would both release it on destruction, so separate lookups
    // must give separate handles.
    EXPECT_NE(byId.handle(), byName->handle());
    const Items j = readAll(byId);
    EXPECT_EQ(j.modelName, i.modelName);
    EXPECT_EQ(j.aliases, i.aliases);
    EXPECT_EQ(j.sizeEstimates, i.sizeEstimates);
}

TEST(LayerRecord, FourImageSizesAndThirteenEstimates) {
    // Position 20, "Fennic H2".
    const Items i = readAll(recordById(0x70333047));
    EXPECT_EQ(i.modelName, "Fennic H2");
    // No alias names is a successful, empty answer and not an error; split, it gives no names at
    // all, not one empty name.
    EXPECT_EQ(i.aliasNames, "");
    EXPECT_TRUE(i.aliases.empty());
    EXPECT_EQ(i.capabilities, (Capabilities{2, 1, 1, 1, 0x1F00, 0x7, 0x11111, 110, 0, 0}));
    EXPECT_EQ(i.imageSizeCount, 4u);
    EXPECT_THAT(i.imageSizes, ElementsAre(ImageSize{"Large", 2272, 1704}, ImageSize{"Medium1", 1600, 1200},
                                          ImageSize{"Medium2", 1024, 768}, ImageSize{"Small", 640, 480}));
    // Four image sizes times three make twelve, and the last entry, with 2 in its second field, is
    // the thirteenth. The third field runs 0, 1, 3, 2, so the list must not be assumed to be
    // sorted by it.
    EXPECT_EQ(i.sizeEstimateCount, 13u);
    EXPECT_THAT(i.sizeEstimates,
                ElementsAre(SizeEstimate{5, 1, 0, 2050048}, SizeEstimate{3, 1, 0, 1142784},
                            SizeEstimate{2, 1, 0, 569344}, SizeEstimate{5, 1, 1, 1026048},
                            SizeEstimate{3, 1, 1, 571392}, SizeEstimate{2, 1, 1, 284672},
                            SizeEstimate{5, 1, 3, 583680}, SizeEstimate{3, 1, 3, 327680},
                            SizeEstimate{2, 1, 3, 174080}, SizeEstimate{5, 1, 2, 254976},
                            SizeEstimate{3, 1, 2, 153600}, SizeEstimate{2, 1, 2, 86016},
                            SizeEstimate{0, 2, 0, 2930688}));
}

TEST(LayerRecord, InterchangeableLensThumbnails) {
    // Both have the picture area 0, 159, 7, 112; only "Astra-9X" has the 168 x 112 thumbnail.
    const Items astra9x = readAll(recordById(0x7033304A));
    EXPECT_EQ(astra9x.modelName, "Astra-9X");
    // The fields stand in the order left, right, top, bottom: here 0 to 159 across and 7 to 112
    // down.
    EXPECT_EQ(astra9x.thumbnailArea, (ThumbnailArea{0, 159, 7, 112}));
    EXPECT_EQ(astra9x.thumbnailSize, (ThumbnailSize{168, 112}));
    EXPECT_EQ(astra9x.capabilities, (Capabilities{2, 0, 0, 0, 0x1F00, 0x0, 0x10020, 0, 1, 0}));
    EXPECT_THAT(astra9x.imageSizes, ElementsAre(ImageSize{"Large", 2464, 1648}, ImageSize{"Small", 1232, 824}));
    EXPECT_THAT(astra9x.sizeEstimates, ElementsAre(SizeEstimate{3, 1, 0, 2516582}, SizeEstimate{2, 1, 0, 1363148},
                                                   SizeEstimate{3, 1, 2, 1153433}, SizeEstimate{0, 2, 0, 5033164}));

    const Items astraY3 = readAll(recordById(0x70333038));
    EXPECT_EQ(astraY3.modelName, "Astra Y3");
    EXPECT_EQ(astraY3.thumbnailArea, (ThumbnailArea{0, 159, 7, 112}));
    // The area equals the one above but the thumbnail size differs, so the size can't be derived
    // from the area.
    EXPECT_EQ(astraY3.thumbnailSize, (ThumbnailSize{160, 120}));
}

TEST(LayerRecord, AliasWithBlankInsideSplitsOnlyAtCommas) {
    camdb::Result<Record> r = Record::byName("Selen60 MC");
    ASSERT_TRUE(r.ok()) << r.error().message;
    // Found by its second alias, which shows that the lookup tries more than the first name of the
    // list. The combined name spells the model "Vela Kor5", the alias "Vela Kor 5".
    EXPECT_EQ(r->modelName().value(), "Vela Kor5, Selen60");
    EXPECT_THAT(r->aliases().value(), ElementsAre("Vela Kor 5", "Selen60 MC"));
}

TEST(LayerRecord, RefusalsCarryTheStatus) {
    camdb::Result<Record> noId = Record::byId(0x12345678);
    ASSERT_FALSE(noId.ok());
    EXPECT_EQ(noId.error().kind, camdb::ErrorKind::Status);
    EXPECT_EQ(noId.status(), StatusNotAvailable);
    EXPECT_THAT(noId.error().message, HasSubstr("0x12345678"));

    // An entry with alias names is not found by its own combined name.
    camdb::Result<Record> combined = Record::byName("Vela 80, RK W8, Orla 80");
    ASSERT_FALSE(combined.ok());
    EXPECT_EQ(combined.status(), StatusNotAvailable);
    EXPECT_THAT(combined.error().message, HasSubstr("\"Vela 80, RK W8, Orla 80\""));

    // The library could only be told the part before the zero: refused, not truncated.
    camdb::Result<Record> embedded = Record::byName(std::string_view("Fennic K1\0junk", 14));
    ASSERT_FALSE(embedded.ok());
    EXPECT_EQ(embedded.error().kind, camdb::ErrorKind::BadArgument);
}

TEST(LayerRecord, KnownCameraGivesTheCatalogueCopy) {
    camdb_test::FakeCamera camera;
    camera.setDescriptorName("Fennic K6");
    camdb::Result<Record> r = Record::fromCamera(camera, 0x77);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->modelId().value(), 0x7033304Bu);
    EXPECT_EQ(r->sizeEstimateCount().value(), 9u);
    // The descriptor's name settles the match, so nothing else is asked of the camera; the nine
    // estimates above come from the catalogue entry.
    EXPECT_THAT(camera.trace(), ElementsAre("GetCameraDescriptor"));
}

TEST(LayerRecord, UnknownCameraGivesALiveRecord) {
    camdb_test::FakeCamera camera;
    camera.setDescriptorName("Test Cam Z");
    camera.deviceInfo.modelId = 0x7033307F;
    camera.deviceInfo.modelName = "Test Cam Z";
    // Four formats become three image sizes. The name is cut at the colon and loses its blanks, so
    // "Medium 2:x" turns into "Medium2", and the "CRW:raw" entry is left out.
    camera.deviceInfo.formats = {{"Large:1", 3000, 2000}, {"Medium 2:x", 1500, 1000}, {"CRW:raw", 3000, 2000},
                                 {"Small:y", 750, 500}};
    camera.deviceInfo.left = 0;
    camera.deviceInfo.right = 160;
    camera.deviceInfo.top = 120;
    camera.deviceInfo.bottom = 0;
    camera.deviceInfo.capabilities = {{1, camdb_test::kPresent | camdb_test::bit(30)}};
    // The fake lists its fields in another order than SizeEstimate: {1, 0, 5, 111111} is read back
    // as {5, 1, 0, 111111}.
    camera.estimates = {{1, 0, 5, 111111}, {1, 2, 3, 2222}};

    camdb::Result<Record> r = Record::fromCamera(camera, 0x77);
    ASSERT_TRUE(r.ok()) << r.error().message;
    // This record still sends requests to the camera, so the camera must outlive it. Declaring the
    // camera first ensures that, since locals are destroyed in reverse order.
    const Items i = readAll(*r);
    EXPECT_EQ(i.modelId, 0x7033307Fu);
    EXPECT_EQ(i.modelName, "Test Cam Z");
    EXPECT_TRUE(i.aliases.empty());
    EXPECT_EQ(i.capabilities, (Capabilities{2, 0, 1, 1, 0x1F00, 0, 0x11111, 0, 0, 0}));
    EXPECT_THAT(i.imageSizes, ElementsAre(ImageSize{"Large", 3000, 2000}, ImageSize{"Medium2", 1500, 1000},
                                          ImageSize{"Small", 750, 500}));
    // (0, 160, 120, 0): Top and Bottom swapped, then a whole-thumbnail area cleared.
    EXPECT_EQ(i.thumbnailArea, (ThumbnailArea{0, 0, 0, 0}));
    EXPECT_EQ(i.thumbnailSize, (ThumbnailSize{160, 120}));
    // Asked of the camera.
    EXPECT_EQ(i.sizeEstimateCount, 2u);
    EXPECT_THAT(i.sizeEstimates, ElementsAre(SizeEstimate{5, 1, 0, 111111}, SizeEstimate{3, 1, 2, 2222}));
    // Requests made later by the accessors must carry the same camera reference that fromCamera
    // was given.
    EXPECT_EQ(camera.callsNotOn(0x77), 0u);
}

TEST(LayerRecord, CameraFailuresComeBackAsHostStatus) {
    camdb_test::FakeCamera refusing;
    // The message checked below prints this status in decimal: 0x2001 is 8192 + 1 = 8193.
    refusing.descriptorStatus = 0x2001;
    camdb::Result<Record> none = Record::fromCamera(refusing, 1);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.status(), 0x2001);
    EXPECT_THAT(none.error().message, HasSubstr("host status 8193"));

    camdb_test::FakeCamera camera;
    camera.setDescriptorName("Test Cam Z");
    camera.deviceInfo.modelName = "Test Cam Z";
    camera.estimates = {{1, 0, 5, 1}, {1, 2, 3, 2}, {1, 2, 2, 3}};
    // Creating the record still succeeds, because the estimates are fetched when sizeEstimates()
    // is called. The failure then surfaces there, as an error in place of a partial list.
    camera.failEstimateAt = 2;
    camdb::Result<Record> r = Record::fromCamera(camera, 1);
    ASSERT_TRUE(r.ok()) << r.error().message;
    camdb::Result<std::vector<SizeEstimate>> estimates = r->sizeEstimates();
    ASSERT_FALSE(estimates.ok());
    EXPECT_EQ(estimates.status(), camera.estimateFailStatus);
    EXPECT_EQ(estimates.error().kind, camdb::ErrorKind::Status);
}

// A scripted camera whose size-estimate list grows after the first time its length
// is asked: the fill of item 19 then reports more entries than the size query did.
class GrowingListCamera final : public HostCameraBase {
public:
    // Does the real answering; the overrides forward to it and return its status unchanged.
    camdb_test::FakeCamera inner;
    // Replaces the inner list whenever the length has been asked. After the first time this
    // assigns the same entries again, so later readings are stable.
    std::vector<camdb_test::FakeEstimate> grown;

    int32_t GetCameraDescriptor(uint32_t c, void* d) override { return inner.GetCameraDescriptor(c, d); }
    int32_t QueryCamera(uint32_t c, uint32_t r, void* a) override { return inner.QueryCamera(c, r, a); }
    int32_t GetCapabilityCount(uint32_t c, uint32_t* n) override { return inner.GetCapabilityCount(c, n); }
    int32_t SendRequest(uint32_t c, uint32_t code, uint32_t pb, const void* p, uint32_t rb, void* r) override {
        const int32_t status = inner.SendRequest(c, code, pb, p, rb, r);
        // Must come after the inner call: the first length answer then still counts the old list,
        // and the next request already meets the longer one. Swapped before the call, both passes
        // would agree and the test would show nothing.
        if (code == camdb::kRequestEstimateListLength) inner.estimates = grown;
        return status;
    }
};

TEST(LayerRecord, ListThatGrowsBetweenSizeQueryAndFillIsRefusedNotOverrun) {
    GrowingListCamera camera;
    camera.inner.setDescriptorName("Test Cam Z");
    camera.inner.deviceInfo.modelName = "Test Cam Z";
    camera.inner.estimates = {{1, 0, 5, 1}, {1, 2, 3, 2}};
    camera.grown = {{1, 0, 5, 1}, {1, 2, 3, 2}, {1, 2, 2, 3}, {1, 1, 5, 4}, {1, 1, 3, 5}};
    // Creating the record must not ask for the list length. If it did, the list would have grown
    // already and the size query would report 35 bytes, not 14.
    camdb::Result<Record> r = Record::fromCamera(camera, 1);
    ASSERT_TRUE(r.ok()) << r.error().message;
    // The size query sees two entries (14 bytes); the fill asks again and gets five,
    // which the library writes in full: room for them, then refused.
    camdb::Result<std::vector<SizeEstimate>> estimates = r->sizeEstimates();
    ASSERT_FALSE(estimates.ok());
    EXPECT_EQ(estimates.error().kind, camdb::ErrorKind::BadAnswer);
    // An entry takes 7 bytes: 2 x 7 = 14 on the size query, 5 x 7 = 35 on the fill.
    EXPECT_THAT(estimates.error().message, HasSubstr("size 14 on the size query but 35 when filled"));
    // Asked again, the list no longer changes.
    camdb::Result<std::vector<SizeEstimate>> again = r->sizeEstimates();
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again->size(), 5u);
}

TEST(LayerRecord, MoveOnlyAndReleasedOnce) {
    Record a = recordById(0x70333031);
    // A plain copy of the pointer for comparing identity; it owns nothing until detach() below.
    CamData* const handle = a.handle();
    ASSERT_NE(handle, nullptr);

    Record b(std::move(a));
    EXPECT_EQ(a.handle(), nullptr);
    EXPECT_EQ(b.handle(), handle);
    EXPECT_EQ(b.modelName().value(), "Fennic K1");
    // Using a moved-from record is allowed and gives an error result, not a crash on the null
    // handle.
    camdb::Result<uint32_t> fromEmpty = a.modelId();
    ASSERT_FALSE(fromEmpty.ok());
    EXPECT_EQ(fromEmpty.error().kind, camdb::ErrorKind::BadArgument);

    // Assigning over a record releases the one it held (a leak shows in the
    // sanitizer build); assigning to itself keeps it.
    Record c = recordById(0x70333033);
    c = std::move(b);
    EXPECT_EQ(c.handle(), handle);
    EXPECT_EQ(b.handle(), nullptr);
    Record& alias = c;
    // A move assignment that released its own handle before taking the other's would leave c empty
    // or holding a released handle. Reading the model ID afterwards goes through the handle, which
    // comparing pointers alone would not do.
    c = std::move(alias);
    EXPECT_EQ(c.handle(), handle);
    EXPECT_EQ(c.modelId().value(), 0x70333031u);

    // detach hands ownership back; the record is empty afterwards.
    CamData* raw = c.detach();
    EXPECT_EQ(raw, handle);
    EXPECT_FALSE(c);
    // Resetting an empty record must release nothing. Otherwise the explicit release below would
    // be the second one for the same handle.
    c.reset();
    EXPECT_EQ(RKCamDataRelease(raw), StatusOk);
}

TEST(LayerRecord, ResultValueOnErrorThrowsTheError) {
    camdb::Result<Record> r = Record::byId(0);
    ASSERT_FALSE(r.ok());
    try {
        (void)r.value();
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below can't mistake it for the expected exception.
        FAIL() << "value() returned";
    } catch (const camdb::Failure& f) {
        EXPECT_EQ(f.error().status, StatusNotAvailable);
        EXPECT_EQ(std::string(f.what()), r.error().message);
    }
    camdb::Result<uint32_t> ok = 5u;
    EXPECT_EQ(ok.status(), StatusOk);
    EXPECT_EQ(ok.valueOr(7), 5u);
    // Asking a value for its error is a programming mistake and throws std::logic_error.
    EXPECT_THROW((void)ok.error(), std::logic_error);
}

TEST(LayerCatalogue, ModelIdsInCatalogueOrder) {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    ASSERT_TRUE(ids.ok()) << ids.error().message;
    // An ASSERT, because the fixed positions below would read past the end of a shorter list.
    ASSERT_EQ(ids->size(), std::size(expected::kCatalogue)) << camdb_test::fixtureDifference();
    EXPECT_EQ((*ids)[0], 0x70333031u);
    // Position 9 holds an ID only 7 above that of position 0, so a position can't be computed from
    // an ID. Position 38 even drops below its predecessors: the list is not in ascending order.
    EXPECT_EQ((*ids)[9], 0x70333038u);
    EXPECT_EQ((*ids)[31], 0x70333050u);
    EXPECT_EQ((*ids)[38], 0x01170000u);
    EXPECT_EQ(ids->back(), std::end(expected::kCatalogue)[-1].modelId);
}

TEST(LayerCatalogue, ModelNamesInListOrder) {
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    ASSERT_TRUE(names.ok()) << names.error().message;
    ASSERT_EQ(names->size(), std::size(expected::kModelNames)) << camdb_test::fixtureDifference();
    EXPECT_EQ((*names)[0], "Fennic K1");
    EXPECT_EQ((*names)[17], "Fennic W7");
    EXPECT_EQ((*names)[18], "Vela Nuvo 70");
    EXPECT_EQ((*names)[32], "Selen60");
    // Indexing the end pointer with -1 gives the last fixture entry, so the comparison follows the
    // fixture when it grows.
    EXPECT_EQ(names->back(), std::end(expected::kModelNames)[-1]);
}

struct SplitCase {
    const char* list;
    std::vector<std::string> names;
};

TEST(LayerCatalogue, SplitAliasNames) {
    // The rule these rows fix: n commas give n + 1 names, with empty names and blanks kept as they
    // are. The empty list is the exception and gives no names, not one empty name.
    const SplitCase cases[] = {
        {"", {}},
        {"One", {"One"}},
        {"Vela Kor Q,Pavo300 MC", {"Vela Kor Q", "Pavo300 MC"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {" a , b", {" a ", " b"}},
    };
    // The list is quoted in the failure message so that an empty string or outer blanks can be
    // seen.
    for (const SplitCase& c : cases) EXPECT_EQ(camdb::splitAliasNames(c.list), c.names) << '"' << c.list << '"';
}

}  // namespace
