// Fuzz target: camdb serve's PTP over USB (serve::usb::Responder), without a USB stack.
//
// Input: what a host does, as records: a kind byte, then
// - kind % 4 == 0 or 1: a bulk OUT read (u16 length, the bytes), which ends its
//   transfer for kind 0 and leaves it open for kind 1;
// - kind % 4 == 2: a class request on endpoint 0 (bmRequestType, bRequest,
//   wValue, wIndex, wLength, then a host-to-device request's data);
// - kind % 4 == 3: the host leaves and comes back (disable, enable) at full or
//   high speed (the next byte's low bit).
// The seeds are gphoto2's sessions over USB, recorded with usbmon in the test
// guest (tests/usb/usb_vm.py --seeds). Fennic K6 is served as the library writes
// its answers and with --standard.
//
// Checked for every input:
// - every bulk IN write is one whole container, a data container only before an
//   OK response of the same transaction, and a zero-length packet follows exactly
//   the writes that fill their last packet;
// - a description sent decodes whole for the code asked;
// - a response answers the transaction of its command;
// - an event goes on the interrupt endpoint only, as an OK SetDevicePropValue's
//   one DevicePropChanged for the code set; a refused set raises none;
// - halts come for both bulk endpoints together, and the next Get Device Status
//   reports them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "camdb/prop_desc.hpp"
#include "fuzz/fuzz_support.h"
#include "fuzz/serve_model.h"
#include "serve/transactions.h"
#include "serve/usb_container.h"

namespace {

using namespace serve;
using namespace serve::usb;

void checkDescription(std::span<const uint8_t> data, uint32_t code, bool standard) {
    if (standard) {
        camdb::Result<camdb::StrictPtpDescription> s = camdb::readStrictPtp(data);
        FUZZ_CHECK(s && s->standard() && s->description.code == code);
    } else {
        camdb::Result<camdb::PropertyDescription> d = camdb::decodeDescription(data, code);
        FUZZ_CHECK(d && d->code == code);
    }
}

struct Command {
    uint16_t code = 0;
    uint32_t transaction = 0;
    uint32_t param = 0;
};

void checkOutput(const Output& out, std::size_t packetSize, const std::optional<Command>& command, bool standard,
                 bool& halted) {
    std::size_t haltsHere = 0;
    bool zlpDue = false;
    bool dataSeen = false;
    std::size_t events = 0;
    for (const Action& a : out.actions) {
        if (a.kind == Action::Kind::Halt) {
            ++haltsHere;
            continue;
        }
        if (a.kind == Action::Kind::ClearHalt) continue;
        if (a.endpoint == Endpoint::Interrupt) {
            const std::optional<Response> e = parseResponseContainer(a.bytes);
            FUZZ_CHECK(e && a.bytes[4] == container::kEvent && e->code == event::kDevicePropChanged);
            FUZZ_CHECK(command && command->code == op::kSetDevicePropValue && e->params.size() == 1 &&
                       e->params[0] == command->param && e->transaction == command->transaction);
            ++events;
            continue;
        }
        FUZZ_CHECK(a.endpoint == Endpoint::BulkIn);
        if (a.bytes.empty()) {
            FUZZ_CHECK(zlpDue);
            zlpDue = false;
            continue;
        }
        FUZZ_CHECK(!zlpDue);
        const std::optional<ContainerHeader> h = peekContainer(a.bytes);
        FUZZ_CHECK(h && h->length == a.bytes.size());
        FUZZ_CHECK(command && h->transaction == command->transaction);
        zlpDue = a.bytes.size() % packetSize == 0;
        if (h->type == container::kData) {
            FUZZ_CHECK(!dataSeen && h->code == command->code);
            dataSeen = true;
            if (command->code == op::kGetDevicePropDesc)
                checkDescription(std::span<const uint8_t>(a.bytes).subspan(container::kHeaderBytes), command->param, standard);
            continue;
        }
        FUZZ_CHECK(h->type == container::kResponse);
        const std::optional<Response> r = parseResponseContainer(a.bytes);
        FUZZ_CHECK(r);
        FUZZ_CHECK(!dataSeen || r->code == rc::kOk);
        if (command->code == op::kSetDevicePropValue && r->code == rc::kOk) FUZZ_CHECK(out.actions.back().endpoint == Endpoint::Interrupt);
    }
    FUZZ_CHECK(!zlpDue);
    FUZZ_CHECK(events <= 1);
    FUZZ_CHECK(haltsHere == 0 || haltsHere == 2);
    if (haltsHere == 2) halted = true;
}

void run(const uint8_t* data, std::size_t size, bool standard) {
    fuzz::Script in(data, size);
    Responder responder(fuzz::servedModel(standard));
    std::size_t packetSize = 512;
    responder.configure(packetSize, {});
    std::optional<Command> command;  // the last command container read whole
    bool halted = false;
    Bytes partial;  // the bulk OUT bytes of the container under way, to know its command
    for (int records = 0; in.remaining() > 0 && records < 256; ++records) {
        const uint8_t kind = in.u8();
        switch (kind % 4) {
            case 0:
            case 1: {
                Bytes bytes(in.u16() % 4096);
                if (!bytes.empty()) in.bytes(bytes.data(), bytes.size());
                const bool ended = kind % 4 == 0;
                partial.insert(partial.end(), bytes.begin(), bytes.end());
                const bool wasMid = responder.midTransaction();
                const Output out = responder.bulkOut(bytes, ended);
                // A command read whole and taken is the one answered next.
                const std::optional<ContainerHeader> h = peekContainer(partial);
                if (h && h->type == container::kCommand && partial.size() == h->length && out.refusals.empty() && !wasMid)
                    command = Command{h->code, h->transaction, h->length >= 16 ? get32(partial, 12) : 0};
                checkOutput(out, packetSize, command, standard, halted);
                if (ended || !out.actions.empty() || (h && partial.size() >= h->length)) partial.clear();
                break;
            }
            case 2: {
                usb::Setup s{in.u8(), in.u8(), in.u16(), in.u16(), in.u16()};
                Bytes body;
                if (!s.deviceToHost()) {
                    body.resize(std::min<std::size_t>(s.length, in.remaining()));
                    if (!body.empty()) in.bytes(body.data(), body.size());
                    if (!responder.acceptsSetup(s)) break;
                }
                const bool statusAsked = s.requestType == request::kTypeClassInterfaceIn && s.request == request::kGetDeviceStatus;
                const ControlAnswer a = responder.control(s, body);
                FUZZ_CHECK(a.data.size() <= s.length);
                if (statusAsked && s.length >= 4)
                    FUZZ_CHECK(!a.stall && get16(a.data, 2) == (halted ? rc::kTransactionCancelled : rc::kOk));
                if (statusAsked) halted = false;  // reported once
                for (const Action& act : a.output.actions) FUZZ_CHECK(act.kind == Action::Kind::ClearHalt);
                if (s.request == request::kDeviceReset) halted = false;
                partial.clear();
                break;
            }
            case 3:
                packetSize = (in.u8() & 1) != 0 ? 64 : 512;
                responder.reset();
                responder.configure(packetSize, {});
                halted = false;
                partial.clear();
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    run(data, size, false);
    run(data, size, true);
    return 0;
}
