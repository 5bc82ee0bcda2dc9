// camdb tour: the typical host session, narrated. It lists the models, connects the
// simulated camera (which the catalogue does not know, so the record is built from
// its device information and its size estimates are asked of it), reads the items,
// describes some properties of a catalogue model and releases the record.
#include <fmt/format.h>

#include "commands.h"
#include "render.h"
#include "simulated_camera.h"

namespace inspector {

namespace {

// The catalogue model whose properties the tour describes.
constexpr std::string_view kTourModel = "Fennic K6";

// A property the tour describes: its code, the mode it passes, and whether it also
// asks the value function.
struct TourProperty {
    uint16_t code;
    std::optional<int32_t> mode;
    bool value;
};

// Properties the tour describes, in order.
constexpr TourProperty kTourProperties[] = {
    {0xD00A, std::nullopt, false},
    {0xD00A, 4, false},
    {0xD032, std::nullopt, true},
    {0xD049, std::nullopt, true},
};

void printCalls(SimulatedCamera& camera) {
    const std::vector<std::string> calls = camera.takeCalls();
    if (calls.empty()) {
        fmt::print("The library did not call the camera.\n");
        return;
    }
    fmt::print("The library asked the camera:\n");
    for (const std::string& call : calls) fmt::print("  {}\n", call);
}

}  // namespace

int runTour() {
    fmt::print("camdb tour: a host's session with the library, step by step.\n");

    fmt::print("\n1. List the supported models\n");
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids) return fail(ids.error());
    if (ids->empty()) return fail(kExitBadAnswer, "the catalogue is empty");
    fmt::print("RKEnumCamModelID at positions 0, 1, 2 ... until StatusNoMoreItems:\n"
               "  {} model IDs, {} first, {} last.\n",
               ids->size(), hex(ids->front(), 8), hex(ids->back(), 8));
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names) return fail(names.error());
    if (names->empty()) return fail(kExitBadAnswer, "the model-name list is empty");
    fmt::print("CDEnumCamModelName, a size query and then the list:\n"
               "  {} model names, {} first, {} last.\n",
               names->size(), quotedText(names->front()), quotedText(names->back()));

    fmt::print("\n2. Connect a camera\n");
    SimulatedCamera camera;
    camdb::Result<camdb::Record> record = camdb::Record::fromCamera(camera, SimulatedCamera::kConnection);
    if (!record) return fail(record.error());
    fmt::print("RKCamDataResetByConnection with the simulated camera, connection {}.\n",
               hex(SimulatedCamera::kConnection, 8));
    printCalls(camera);
    const std::string_view model = SimulatedCamera::kModelName;
    if (camdb::Record::byName(model))
        fmt::print("The catalogue knows {}: the record is a copy of its entry.\n", quotedText(model));
    else
        fmt::print("The catalogue does not know {}, so the library built the record from the\n"
                   "camera's device information; the record keeps the camera for items 18 and 19.\n",
                   quotedText(model));

    fmt::print("\n3. Read the items\n");
    fmt::print("RKGetCamData for items 1 to 19, each a size query and then the fill:\n");
    camdb::Result<RecordView> view = readRecord(*record);
    if (!view) return fail(view.error());
    fmt::print("{}", recordText(*view));
    printCalls(camera);

    fmt::print("\n4. Describe the properties of a catalogue model\n");
    fmt::print("The property functions take a model name, not a record.\n");
    for (const TourProperty& p : kTourProperties) {
        camdb::Result<std::vector<uint8_t>> bytes = camdb::describePropertyRaw(kTourModel, p.code, p.mode);
        if (!bytes) return fail(bytes.error());
        camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(*bytes, p.code);
        if (!d) return fail(d.error());
        PropertyAnswer answer{*d, *bytes, std::nullopt, {}};
        if (p.value) {
            camdb::Result<std::vector<uint8_t>> valueBytes = camdb::propertyValueRaw(kTourModel, p.code);
            if (!valueBytes) return fail(valueBytes.error());
            camdb::Result<camdb::PropertyValue> v = camdb::parsePropertyValue(*valueBytes, d->dataType);
            if (!v) return fail(v.error());
            answer.value = *v;
            answer.valueBytes = *valueBytes;
        }
        fmt::print("\nCDGetDevicePropDesc{} for {}, property {}, mode {}:\n{}",
                   p.value ? " and CDGetDevicePropValue" : "", quotedText(kTourModel), hex(p.code, 4), modeText(p.mode),
                   propertyText(answer, false));
    }

    fmt::print("\n5. Release the record\n");
    record->reset();
    fmt::print("RKCamDataRelease freed the record; the camera object stays the host's.\n");
    printCalls(camera);
    return kExitOk;
}

}  // namespace inspector
