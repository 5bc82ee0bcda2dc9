// Pieces of the inspector tried on their own: the "did you mean" ranking and the
// words of a status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/suggest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(InspectorSuggest, EditDistanceIgnoresCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    const Case cases[] = {
        {"fennic k6", "Fennic K6", 0}, {"Fenic K6", "Fennic K6", 1}, {"Fennic K6", "Fennic K", 1},
        {"Fennic K6", "Fennic K9", 1}, {"Fennic K6", "fennic-k6", 1}, {"", "Kiva73i", 7},
        {"Kiva73i", "Kiva37i", 2},     {"Astra-9X", "astra-9x", 0},   {"Tarn40", "Tarn40, Wexa60", 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inspector::editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(inspector::editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

TEST(InspectorSuggest, ClosestAcceptedNamesFirst) {
    const std::vector<std::string> names = {"Fennic K1", "Fennic K2", "Fennic K6", "Fennic K7", "Fennic K8",
                                            "Vela Nuvo", "Tarn40"};
    auto all = [](const std::string&) { return true; };
    // Only the least distance counts, at most three, in list order.
    EXPECT_THAT(inspector::closestNames("fennic k6", names, all), ElementsAre("Fennic K6"));
    EXPECT_THAT(inspector::closestNames("Fennic K", names, all), ElementsAre("Fennic K1", "Fennic K2", "Fennic K6"));
    // A name the command would refuse is passed over, and the next closest is taken.
    auto notK6 = [](const std::string& n) { return n != "Fennic K6"; };
    EXPECT_THAT(inspector::closestNames("fennic k6", names, notK6), ElementsAre("Fennic K1", "Fennic K2", "Fennic K7"));
    // Too far off for a suggestion: a third of the typed length, at least one edit.
    EXPECT_THAT(inspector::closestNames("Nope", names, all), IsEmpty());
    EXPECT_THAT(inspector::closestNames("Tarn", names, all), IsEmpty());
    EXPECT_THAT(inspector::closestNames("Tarn4", names, all), ElementsAre("Tarn40"));
    EXPECT_THAT(inspector::closestNames("Vela Nuvo 80", names, all), ElementsAre("Vela Nuvo"));
    EXPECT_THAT(inspector::closestNames("Fennic K6", names, [](const std::string&) { return false; }), IsEmpty());
    // A name without its first words: the names it ends as whole words, before any
    // near one, and only those a command takes.
    EXPECT_THAT(inspector::closestNames("K6", names, all), ElementsAre("Fennic K6"));
    EXPECT_THAT(inspector::closestNames("nuvo", names, all), ElementsAre("Vela Nuvo"));
    EXPECT_THAT(inspector::closestNames("K6", names, notK6), IsEmpty());
    EXPECT_THAT(inspector::closestNames("6", names, all), IsEmpty());
    EXPECT_THAT(inspector::closestNames("n K6", names, all), IsEmpty());
    const std::vector<std::string> both = {"Tarn41", "Kor Tarn40"};
    EXPECT_THAT(inspector::closestNames("Tarn40", both, all), ElementsAre("Kor Tarn40", "Tarn41"));
}

TEST(InspectorErrorText, StatusesInWords) {
    struct Case {
        camdb::Error error;
        const char* text;
    };
    const Case cases[] = {
        {{camdb::ErrorKind::Status, StatusNotAvailable, "no record for the connected camera: StatusNotAvailable", {}},
         "no record for the connected camera: not available (96)"},
        {{camdb::ErrorKind::Status, StatusNoMoreItems, "RKEnumCamModelID at position 41: StatusNoMoreItems", {}},
         "RKEnumCamModelID at position 41: no more items (99)"},
        {{camdb::ErrorKind::Status, 7, "item 19: host status 7", {}}, "item 19: refused by the camera (7)"},
        // Only the status's own name at the end is replaced.
        {{camdb::ErrorKind::Status, 7, "item 19: StatusNotAvailable", {}}, "item 19: StatusNotAvailable"},
        {{camdb::ErrorKind::BadAnswer, StatusNotAvailable, "item 8: a label without its terminating zero", {}},
         "item 8: a label without its terminating zero"},
    };
    for (const Case& c : cases) EXPECT_EQ(inspector::errorText(c.error), c.text);
}

}  // namespace
