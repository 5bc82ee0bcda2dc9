// Fuzz target: camdb serve's packet and operation parsing, without a socket.
//
// Input: the bytes an initiator sends on a command connection, whole (the seeds
// are real sessions of gphoto2 and camdb-ptpip, recorded by serve_seeds.py). They
// are cut into packets as the server cuts them; the first must be a sound Init
// Command Request, and every later one goes through serve::Transactions, as the
// server's command connection hands it over, for Fennic K6 served as the library
// writes its answers and with --standard. Processing stops where the server would
// close the connection.
//
// Checked for every input:
// - every reply answers the transaction under way, carries data only with OK, and
//   its packets parse back to it;
// - a description sent is one camdb's decoder (or, with --standard, the strict ISO
//   15740 reading, finding no departure) reads whole, for the code asked;
// - a value set with OK is what later descriptions and values of that session
//   show, and it raised one DevicePropChanged event for its code; a refused set
//   raised none;
// - every operation the initiator sends parses back to its packet.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "camdb/prop_desc.hpp"
#include "fuzz/fuzz_support.h"
#include "serve/transactions.h"

namespace {

using namespace serve;

const Model& model(bool standard) {
    static const std::unique_ptr<Model> models[2] = {
        [] {
            ModelOptions o;
            o.deviceVersion = "fuzz";
            return std::make_unique<Model>(*Model::load("Fennic K6", o));
        }(),
        [] {
            ModelOptions o;
            o.deviceVersion = "fuzz";
            o.standard = true;
            return std::make_unique<Model>(*Model::load("Fennic K6", o));
        }(),
    };
    return *models[standard ? 1 : 0];
}

void checkDescription(const Bytes& data, uint32_t code, bool standard, const Bytes* setValue) {
    camdb::PropertyDescription d;
    if (standard) {
        camdb::Result<camdb::StrictPtpDescription> s = camdb::readStrictPtp(data);
        FUZZ_CHECK(s && s->standard());
        d = s->description;
    } else {
        camdb::Result<camdb::PropertyDescription> r = camdb::decodeDescription(data, code);
        FUZZ_CHECK(r);
        d = *r;
    }
    FUZZ_CHECK(d.code == code);
    if (setValue != nullptr) FUZZ_CHECK(encodeValue(d.current, standard) == *setValue);
}

void run(const uint8_t* data, std::size_t size, bool standard) {
    const std::span<const uint8_t> input(data, size);
    Transactions transactions(model(standard));
    std::map<uint32_t, Bytes> set;  // values set in this session, as sent
    Bytes sent;
    bool initialised = false;
    std::size_t at = 0;
    while (true) {
        const std::optional<Header> h = peekHeader(input.subspan(at));
        if (!h || !headerProblem(*h).empty() || size - at < h->length) return;
        const std::span<const uint8_t> payload = input.subspan(at + packet::kHeaderBytes, h->length - packet::kHeaderBytes);
        at += h->length;
        if (!initialised) {
            if (h->type != packet::kInitCommandRequest || !parseInitCommandRequest(payload)) return;
            initialised = true;
            continue;
        }
        if (h->type == packet::kOperationRequest) {
            Parsed<Operation> o = parseOperationRequest(payload);
            if (o) {
                const Bytes again = operationRequest(*o.value);
                FUZZ_CHECK(Bytes(input.begin() + static_cast<std::ptrdiff_t>(at - h->length),
                                 input.begin() + static_cast<std::ptrdiff_t>(at)) == again);
            }
        }
        // The data phase as sent, to hold the camera's later answers to.
        if (h->type == packet::kStartData) sent.clear();
        if (h->type == packet::kData || h->type == packet::kEndData) {
            const Parsed<DataChunk> c = parseDataChunk(payload);
            if (c) sent.insert(sent.end(), c.value->bytes.begin(), c.value->bytes.end());
        }
        const bool wasMid = transactions.midTransaction();
        Step step = transactions.handle(h->type, payload);
        if (!step.close.empty()) return;
        if (!step.reply) continue;
        const Operation& o = transactions.operation();
        const Reply& r = *step.reply;
        FUZZ_CHECK(r.response.transaction == o.transaction);
        FUZZ_CHECK(!r.data || r.response.code == rc::kOk);
        const Bytes packet = operationResponse(r.response);
        const Parsed<Response> back = parseResponse(std::span<const uint8_t>(packet).subspan(packet::kHeaderBytes));
        FUZZ_CHECK(back && back.value->code == r.response.code && back.value->params == r.response.params);

        const bool ok = r.response.code == rc::kOk;
        const uint32_t code = o.params.empty() ? 0 : o.params[0];
        if (ok && (o.code == op::kOpenSession || o.code == op::kCloseSession)) set.clear();
        if (ok && o.code == op::kGetDevicePropDesc) {
            const auto found = set.find(code);
            checkDescription(*r.data, code, standard, found == set.end() ? nullptr : &found->second);
        }
        if (ok && o.code == op::kGetDevicePropValue) {
            const auto found = set.find(code);
            if (found != set.end()) FUZZ_CHECK(*r.data == found->second);
        }
        if (o.code == op::kSetDevicePropValue && ok) {
            FUZZ_CHECK(wasMid);
            FUZZ_CHECK(r.events.size() == 1 && r.events[0].code == event::kDevicePropChanged &&
                       r.events[0].params == std::vector<uint32_t>{code});
            // Later answers of this session show the value as the initiator sent it.
            set[code] = sent;
        } else {
            FUZZ_CHECK(r.events.empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    run(data, size, false);
    run(data, size, true);
    return 0;
}
