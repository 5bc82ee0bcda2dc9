// Fuzz target: camdb serve's PTP/IP protocol, without a socket.
//
// The first byte chooses what the rest is (the seeds are real sessions of gphoto2
// and camdb-ptpip, recorded by serve_seeds.py, in both forms):
//
// Even: the bytes an initiator sends on a command connection, whole. They are cut
// into packets as the server cuts them; the first must be a sound Init Command
// Request, and every later one goes through serve::Transactions, for Fennic K6
// served as the library writes its answers and with --standard. Checked:
// - every reply answers the transaction under way, carries data only with OK, and
//   its packets parse back to it;
// - a description sent is one camdb's decoder (or, with --standard, the strict ISO
//   15740 reading, finding no departure) reads whole, for the code asked;
// - a value set with OK is what later descriptions and values of that session
//   show, and it raised one DevicePropChanged event for its code; a refused set
//   raised none;
// - every operation the initiator sends parses back to its packet.
//
// Odd: two connections of one server, driven as the server drives them
// (serve::Connection, with the server's pairings and a fake clock), so that the
// handshake, the pairing and every timeout are reached. A script of records:
// 0xFF n: the clock moves n x 20 ms, and each deadline passed fires;
// 0xFE, 0xFD: the initiator of connection 0 or 1 stops or starts taking answers;
// 0xFC, 0xFB: connection 0 or 1 drops, and a new one takes its place;
// any other b: the next (b >> 1) + 1 bytes go to connection b & 1.
// Checked:
// - nothing is queued or logged for a connection after it closed, and a closed
//   connection leaves the pairings;
// - the bytes queued stay within the write budget and one answer;
// - after a deadline fires, the next one is later, or the connection closed;
// - what a connection writes is whole packets of the types it may send: Init Fail
//   only as its last packet, an Init Event Ack only for a join of an acked command
//   connection of the other slot;
// - every log line names the server and holds no line break.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "camdb/prop_desc.hpp"
#include "fuzz/fuzz_support.h"
#include "fuzz/serve_model.h"
#include "serve/connection.h"
#include "serve/transactions.h"

namespace {

using namespace serve;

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
    Transactions transactions(fuzz::servedModel(standard));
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

namespace {

constexpr std::size_t kBudget = 4096;
constexpr std::size_t kLargestAnswer = 8192;

// One connection slot of the two: its Connection and what its initiator has read.
struct Slot {
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::unique_ptr<Connection> connection;
    bool takesAnswers = true;
    Bytes read;              // written by the server, not yet cut into packets
    bool initFailed = false;  // an Init Fail was read: nothing may follow it
    bool acked = false;       // the Init Command Ack was read whole
};

void checkLog(const Actions& a) {
    for (const std::string& line : a.log) {
        FUZZ_CHECK(line.rfind("camdb serve: ", 0) == 0);
        FUZZ_CHECK(escapeLogLine(line).find('\n') == std::string::npos);
    }
}

class Pair {
public:
    Pair() : pairings_([this] { return ++drawn_; }) {
        limits_.packetTimeout = milliseconds(1000);
        limits_.dataPhaseTimeout = milliseconds(1500);
        limits_.idleTimeout = milliseconds(3000);
        limits_.writeBudget = kBudget;
        limits_.verbose = true;
        for (Slot& s : slots_) renew(s);
    }

    void run(fuzz::Script& script) {
        while (script.remaining() != 0) {
            const uint8_t b = script.u8();
            if (b == 0xFF) {
                advance(milliseconds(20 * script.u8()));
            } else if (b == 0xFE || b == 0xFD) {
                Slot& s = slots_[b == 0xFE ? 0 : 1];
                s.takesAnswers = !s.takesAnswers;
            } else if (b == 0xFC || b == 0xFB) {
                Slot& s = slots_[b == 0xFC ? 0 : 1];
                carry(s, s.connection->dropped("", now_));
                renew(s);
            } else {
                Slot& s = slots_[b & 1];
                Bytes bytes(std::min<std::size_t>((b >> 1) + 1u, script.remaining()));
                if (bytes.empty()) break;
                script.bytes(bytes.data(), bytes.size());
                // The transport reads only while the connection asks it to.
                if (!s.connection->reading()) continue;
                const bool closed = s.connection->closed();
                const std::size_t before = s.connection->pendingBytes();
                const Actions a = s.connection->received(bytes, now_);
                if (closed) FUZZ_CHECK(a.log.empty() && s.connection->pendingBytes() == before);
                carry(s, a);
            }
            for (Slot& s : slots_) take(s);
        }
    }

private:
    void renew(Slot& s) {
        s = Slot{};
        s.connection = std::make_unique<Connection>(fuzz::servedModel(false), pairings_, s.owner, "192.0.2.1:5000",
                                                    "192.0.2.1", limits_, now_);
    }

    Slot& other(const Slot& s) { return &s == &slots_[0] ? slots_[1] : slots_[0]; }

    void carry(Slot& s, const Actions& a) {
        checkLog(a);
        FUZZ_CHECK(s.connection->pendingBytes() <= kBudget + kLargestAnswer);
        if (a.joined) {
            // Only the other slot's command connection, once its initiator had the Ack.
            Slot& command = other(s);
            FUZZ_CHECK(a.joined->lock() == command.owner);
            FUZZ_CHECK(command.connection->role() == Connection::Role::Command && command.acked);
            FUZZ_CHECK(s.connection->role() == Connection::Role::Event &&
                       s.connection->number() == command.connection->number());
        }
        Slot& peer = other(s);
        for (const Response& e : a.events)
            if (peer.connection->role() == Connection::Role::Event &&
                peer.connection->number() == s.connection->number())
                carry(peer, peer.connection->event(e, now_));
        if (s.connection->closed() && s.connection->role() == Connection::Role::Command) {
            // It left the pairings: an Init Event Request for its number fails.
            FUZZ_CHECK(!pairings_.join(s.connection->number(), fuzz::servedModel(false), "192.0.2.1"));
        }
    }

    // The initiator reads what was written, if it takes answers.
    void take(Slot& s) {
        if (!s.takesAnswers) return;
        while (s.connection->pendingBytes() != 0) {
            Bytes part;
            s.connection->handOver(part, 1000);
            s.read.insert(s.read.end(), part.begin(), part.end());
            carry(s, s.connection->wrote(part.size(), now_));
        }
        std::size_t at = 0;
        while (const std::optional<Header> h = peekHeader(std::span<const uint8_t>(s.read).subspan(at))) {
            FUZZ_CHECK(headerProblem(*h).empty());
            if (s.read.size() - at < h->length) break;
            FUZZ_CHECK(!s.initFailed);
            switch (h->type) {
                case packet::kInitCommandAck: s.acked = true; break;
                case packet::kInitFail: s.initFailed = true; break;
                case packet::kInitEventAck:
                case packet::kOperationResponse:
                case packet::kEvent:
                case packet::kStartData:
                case packet::kData:
                case packet::kEndData:
                case packet::kProbeResponse: break;
                default: FUZZ_CHECK(!"a packet type the responder never sends");
            }
            at += h->length;
        }
        s.read.erase(s.read.begin(), s.read.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void advance(milliseconds by) {
        const TimePoint until = now_ + by;
        for (;;) {
            Slot* due = nullptr;
            for (Slot& s : slots_) {
                const std::optional<TimePoint> d = s.connection->deadline();
                if (d && *d <= until && (!due || *d < *due->connection->deadline())) due = &s;
            }
            if (due == nullptr) break;
            now_ = std::max(now_, *due->connection->deadline());
            carry(*due, due->connection->expire(now_));
            // The timer is armed again only for later: a deadline that stays due
            // would make the server spin.
            const std::optional<TimePoint> next = due->connection->deadline();
            FUZZ_CHECK(!next || *next > now_);
            take(*due);
        }
        now_ = until;
    }

    uint32_t drawn_ = 0;
    Pairings pairings_;
    ConnectionLimits limits_;
    TimePoint now_ = TimePoint{} + std::chrono::hours(1);
    Slot slots_[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        run(data + 1, size - 1, false);
        run(data + 1, size - 1, true);
        return 0;
    }
    fuzz::Script script(data + 1, size - 1);
    Pair pair;
    pair.run(script);
    return 0;
}
