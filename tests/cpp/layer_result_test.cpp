// camdb::Result and camdb::Error: one status for every kind of error, whichever
// way it is read, and a misuse that says what it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "camdb/camdb.hpp"
#include "tests/support/fake_camera.h"
#include "tests/support/expected_catalogue.h"
#include "tests/support/known_names.h"

namespace {

using ::testing::HasSubstr;

using camdb::ErrorKind;

// One refusal of each kind, as a caller meets it.
struct ErrorCase {
    const char* label;
    ErrorKind kind;
    int32_t status;
    // Deferred, so the refusal is produced inside the loop under its SCOPED_TRACE label and not
    // while the table is being built.
    std::function<camdb::Result<uint32_t>()> call;
};

// Brings refusals met while making a record to the same result type as an accessor's. The error is
// passed on as it came; should the record be made after all, its model ID comes back and the
// test's ASSERT_FALSE reports it.
camdb::Result<uint32_t> fromRecord(camdb::Result<camdb::Record> record) {
    if (!record) return record.error();
    return record->modelId();
}

// Kind Status carries the code of whoever refused, such as the host's 0x2001. The three refusals
// by the layer itself have no such code and report StatusNotAvailable. The view of 11 characters
// is 9 for the name, the zero and one more.
std::vector<ErrorCase> errorCases() {
    return {
        {"library refuses", ErrorKind::Status, StatusNotAvailable,
         [] { return fromRecord(camdb::Record::byId(0x12345678)); }},
        {"host camera refuses", ErrorKind::Status, 0x2001,
         [] {
             camdb_test::FakeCamera camera;
             camera.descriptorStatus = 0x2001;
             return fromRecord(camdb::Record::fromCamera(camera, 1));
         }},
        {"layer refuses an argument", ErrorKind::BadArgument, StatusNotAvailable,
         [] { return fromRecord(camdb::Record::byName(std::string_view("Fennic K1\0x", 11))); }},
        {"layer refuses an empty record", ErrorKind::BadArgument, StatusNotAvailable,
         [] { return camdb::Record().modelId(); }},
        {"decoder refuses an answer", ErrorKind::BadAnswer, StatusNotAvailable,
         []() -> camdb::Result<uint32_t> {
             // The code 0xD00D, low byte first, then one byte of the two-byte data type: the input
             // ends before the five-byte head is complete.
             const uint8_t truncated[] = {0x0D, 0xD0, 0x02};
             camdb::Result<camdb::PropertyDescription> d = camdb::PropertyDescription::parse(truncated);
             if (!d) return d.error();
             return d->code;
         }},
    };
}

TEST(LayerResult, EveryErrorKindReportsOneStatus) {
    for (const ErrorCase& c : errorCases()) {
        SCOPED_TRACE(c.label);
        const camdb::Result<uint32_t> r = c.call();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.status(), c.status);
        EXPECT_EQ(r.error().status, c.status);
        EXPECT_FALSE(r.error().message.empty());
        try {
            (void)r.value();
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << "value() returned";
        } catch (const camdb::Failure& f) {
            EXPECT_EQ(f.error().kind, c.kind);
            EXPECT_EQ(f.error().status, c.status);
            EXPECT_EQ(std::string(f.what()), r.error().message);
        }
    }
}

TEST(LayerResult, AnErrorBuiltByTheCallerFollowsTheRuleToo) {
    // A layer refusal never reports success, whatever status the caller put in it.
    auto error = [](ErrorKind kind, int32_t status) {
        camdb::Error e;
        e.kind = kind;
        e.status = status;
        e.message = "made up";
        return e;
    };
    for (ErrorKind kind : {ErrorKind::BadArgument, ErrorKind::BadAnswer}) {
        // StatusOk inside a refusal would read as success, so it is replaced. Both ways of reading
        // must show the replacement.
        const camdb::Result<int> r = error(kind, StatusOk);
        EXPECT_EQ(r.status(), StatusNotAvailable);
        EXPECT_EQ(r.error().status, StatusNotAvailable);
    }
    // A Status error keeps the number it was given, here 0x2019.
    const camdb::Result<int> host = error(ErrorKind::Status, 0x2019);
    EXPECT_EQ(host.status(), 0x2019);
    EXPECT_EQ(host.error().status, 0x2019);
}

// Read under AddressSanitizer, a reference into the temporary result would be a
// use after its end.
TEST(LayerResult, ATemporaryResultHandsOutItsValue) {
    std::size_t ids = 0;
    // The temporary result may end before the loop body runs, so value() on it must hand out the
    // list itself and not a reference into it. Testing the IDs makes the loop read the elements.
    for (uint32_t id : camdb::modelIds().value()) ids += id != 0;
    EXPECT_EQ(ids, std::size(expected::kCatalogue)) << camdb_test::fixtureDifference();
    std::size_t names = 0;
    // The same rule for operator*, with strings, whose own storage would be gone too.
    for (const std::string& name : *camdb::modelNames()) names += !name.empty();
    EXPECT_EQ(names, std::size(expected::kModelNames)) << camdb_test::fixtureDifference();
}

TEST(LayerResult, ErrorOfAValueIsAMisuseNotAFailure) {
    const camdb::Result<uint32_t> ok = 5u;
    EXPECT_EQ(ok.status(), StatusOk);
    // Handlers are tried in order, so a Failure is caught first and fails the test. Another
    // std::logic_error goes on to the check of its text.
    try {
        (void)ok.error();
        FAIL() << "error() returned";
    } catch (const camdb::Failure& f) {
        FAIL() << "thrown as a failure of the library: " << f.what();
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("error() called on a result that holds a value"));
    }
}

}  // namespace
