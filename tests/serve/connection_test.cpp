// The PTP/IP connection protocol with no socket and a fake clock: every timeout at
// its time and not before, the write budget pausing and resuming the reading of
// requests, the pairing of event connections, refusals that serve nothing after
// them, and the log's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "camdb/camdb.hpp"
#include "packets.h"
#include "serve/connection.h"

namespace {

using namespace serve;
using namespace serve_test;
using namespace std::chrono_literals;

const Model& fennicK6() {
    static const Model model = [] {
        ModelOptions o;
        o.deviceVersion = "test";
        return *Model::load("Fennic K6", o);
    }();
    return model;
}

const Model& fennicK1() {
    static const Model model = [] {
        ModelOptions o;
        o.deviceVersion = "test";
        return *Model::load("Fennic K1", o);
    }();
    return model;
}

struct Packet {
    uint32_t type;
    Bytes payload;
};

// Cuts written bytes into packets (what the initiator would read).
std::vector<Packet> packetsOf(const Bytes& bytes) {
    std::vector<Packet> packets;
    std::size_t at = 0;
    while (const std::optional<Header> h = peekHeader(std::span<const uint8_t>(bytes).subspan(at))) {
        if (bytes.size() - at < h->length) break;
        packets.push_back({h->type, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + packet::kHeaderBytes),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(at + h->length))});
        at += h->length;
    }
    EXPECT_EQ(at, bytes.size()) << "a packet cut short";
    return packets;
}

// One connection driven as the server drives it, with a clock of the test's.
class Driven {
public:
    explicit Driven(Pairings& pairings, ConnectionLimits limits = {}, const Model& model = fennicK6(),
                    std::string host = "192.0.2.1", TimePoint start = TimePoint{} + 1h)
        : now(start),
          owner(std::make_shared<int>(0)),
          connection(model, pairings, owner, host + ":5000", host, limits, now) {}

    Actions send(const Bytes& bytes) { return keep(connection.received(bytes, now)); }
    // Everything waiting is taken by the initiator.
    Bytes takeAll() {
        Bytes out;
        while (connection.pendingBytes() != 0) keep(connection.wrote(connection.handOver(out, SIZE_MAX), now));
        return out;
    }
    void drop() { keep(connection.dropped("", now)); }
    void event(const Response& e) { keep(connection.event(e, now)); }
    // The clock moves on; the timer fires at the deadline on the way, as the server's would.
    void wait(milliseconds t) {
        const TimePoint until = now + t;
        while (!connection.closed() && connection.deadline() && *connection.deadline() <= until) {
            now = *connection.deadline();
            keep(connection.expire(now));
        }
        now = until;
    }
    bool logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::string logText() const {
        std::string all;
        for (const std::string& l : log) all += "\n  " + l;
        return all;
    }

    TimePoint now;
    std::shared_ptr<int> owner;
    Connection connection;
    std::vector<std::string> log;
    std::vector<Response> events;

private:
    Actions keep(Actions a) {
        log.insert(log.end(), a.log.begin(), a.log.end());
        events.insert(events.end(), a.events.begin(), a.events.end());
        return a;
    }
};

// A command connection past its Init Command Ack (taken), in a session.
void initialise(Driven& d, bool openSession = true) {
    d.send(initCommandRequest({1}, "test"));
    ASSERT_EQ(packetsOf(d.takeAll()).at(0).type, packet::kInitCommandAck);
    if (!openSession) return;
    d.send(request(op::kOpenSession, 0, {1}));
    ASSERT_EQ(parseResponse(packetsOf(d.takeAll()).at(0).payload).value->code, rc::kOk);
}

// --- Timeouts -------------------------------------------------------------------

struct TimeoutCase {
    const char* name;
    // What the initiator does from the connection's start; the connection must
    // close `closesAfter` later (by the clock of the first step) and not 1 ms before.
    std::function<void(Driven&)> act;
    milliseconds closesAfter;
    const char* logged;
};

class ConnectionTimeout : public testing::TestWithParam<TimeoutCase> {};

TEST_P(ConnectionTimeout, FiresAtItsTimeAndNotBefore) {
    const TimeoutCase& c = GetParam();
    ConnectionLimits limits;
    limits.packetTimeout = 1000ms;
    limits.dataPhaseTimeout = 1500ms;
    limits.idleTimeout = 4000ms;
    Pairings pairings;
    Driven d(pairings, limits);
    const TimePoint start = d.now;
    c.act(d);
    ASSERT_FALSE(d.connection.closed()) << "closed already" << d.logText();
    const milliseconds done = std::chrono::duration_cast<milliseconds>(d.now - start);
    ASSERT_LT(done, c.closesAfter);
    d.wait(c.closesAfter - done - 1ms);
    EXPECT_FALSE(d.connection.closed()) << "closed early" << d.logText();
    d.wait(1ms);
    EXPECT_TRUE(d.connection.closed()) << "still open" << d.logText();
    EXPECT_TRUE(d.logged(c.logged)) << d.logText();
    EXPECT_EQ(d.connection.pendingBytes(), 0u) << "something is still to be written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionTimeout,
    testing::Values(
        TimeoutCase{"NoInit", [](Driven&) {}, 1000ms,
                    "refused: no Init Command Request or Init Event Request within 1000 ms"},
        // Probes are answered, but a connection must still say what it is.
        TimeoutCase{"OnlyProbes",
                    [](Driven& d) {
                        for (int i = 0; i < 9; ++i) {
                            d.send(packetOf(packet::kProbeRequest));
                            d.takeAll();
                            d.wait(100ms);
                        }
                    },
                    1000ms, "no Init Command Request or Init Event Request within 1000 ms"},
        // An Init trickled a byte at a time: the time counts from its first byte.
        TimeoutCase{"TrickledPacket",
                    [](Driven& d) {
                        initialise(d);
                        d.wait(200ms);
                        const Bytes r = request(op::kGetDeviceInfo, 1);
                        for (std::size_t i = 0; i + 1 < r.size() && i < 9; ++i) {
                            d.send(Bytes{r[i]});
                            d.wait(100ms);
                        }
                    },
                    1200ms, "refused: a packet was not whole within 1000 ms of its first byte (9 bytes of it came)"},
        TimeoutCase{"DataPhaseAnnouncedOnly",
                    [](Driven& d) {
                        initialise(d);
                        d.send(request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut));
                    },
                    1500ms,
                    "refused: the data phase of transaction 1 (SetDevicePropValue 0x1016) did not end within 1500 ms"},
        // Start Data, one byte of a Data packet, then silence: the packet's own
        // timeout comes first.
        TimeoutCase{"DataPhaseStalledMidPacket",
                    [](Driven& d) {
                        initialise(d);
                        d.send(request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut));
                        d.wait(100ms);
                        d.send(startData(1, 4));
                        d.send(Bytes{13});
                    },
                    1100ms, "refused: a packet was not whole within 1000 ms"},
        // Whole packets that never end the data phase.
        TimeoutCase{"DataPhaseDripped",
                    [](Driven& d) {
                        initialise(d);
                        d.send(request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut));
                        d.send(startData(1, 100));
                        for (int i = 0; i < 10; ++i) {
                            Bytes p;
                            put32(p, 1);
                            put8(p, 0);
                            d.send(packetOf(packet::kData, p));
                            d.wait(100ms);
                        }
                    },
                    1500ms, "did not end within 1500 ms"},
        TimeoutCase{"AnswerNeverTaken",
                    [](Driven& d) {
                        initialise(d);
                        d.wait(300ms);
                        d.send(request(op::kGetDeviceInfo, 1));
                    },
                    1300ms, "refused: the initiator took no answer for 1000 ms (it reads nothing)"},
        // Taking a little at a time keeps a connection that reads slowly.
        TimeoutCase{"AnswerTakenSlowly",
                    [](Driven& d) {
                        initialise(d);
                        d.send(request(op::kGetDeviceInfo, 1));
                        for (int i = 0; i < 4; ++i) {
                            d.wait(900ms);
                            d.connection.wrote(1, d.now);
                        }
                    },
                    4600ms, "took no answer for 1000 ms"},
        TimeoutCase{"Idle",
                    [](Driven& d) {
                        initialise(d);
                        d.wait(2000ms);
                        d.send(request(op::kGetDeviceInfo, 1));
                        d.takeAll();
                    },
                    6000ms, "closed: idle for 4000 ms"}),
    [](const testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

TEST(ConnectionTimeout, ZeroTurnsATimeoutOff) {
    ConnectionLimits limits;
    limits.packetTimeout = 0ms;
    limits.dataPhaseTimeout = 0ms;
    Pairings pairings;
    Driven d(pairings, limits);
    EXPECT_FALSE(d.connection.deadline());
    initialise(d);
    d.send(request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut));
    d.send(Bytes{1, 2, 3});
    EXPECT_FALSE(d.connection.deadline());
    d.wait(24h);
    EXPECT_FALSE(d.connection.closed());
}

// --- The write budget ------------------------------------------------------------

TEST(ConnectionBudget, UnreadAnswersPauseReadingUntilTaken) {
    ConnectionLimits limits;
    limits.writeBudget = 4096;
    Pairings pairings;
    Driven d(pairings, limits);
    initialise(d);
    // 2,000 requests for the longest description, in one read.
    const int requests = 2000;
    Bytes pipelined;
    for (int t = 1; t <= requests; ++t) {
        const Bytes r = request(op::kGetDevicePropDesc, static_cast<uint32_t>(t), {0xD032});
        pipelined.insert(pipelined.end(), r.begin(), r.end());
    }
    d.send(pipelined);
    const std::size_t answer = camdb::describePropertyRaw("Fennic K6", 0xD032).value().size() + 12 + 20 + 30;
    EXPECT_FALSE(d.connection.reading());
    EXPECT_LE(d.connection.pendingBytes(), limits.writeBudget + answer);
    EXPECT_LE(d.connection.heldBytes(), pipelined.size() + limits.writeBudget + answer);

    // The initiator takes its answers a part at a time; every request is answered,
    // in order, and the queue never grows past the budget by more than one answer.
    Bytes all;
    while (d.connection.pendingBytes() != 0) {
        Bytes part;
        d.connection.handOver(part, 1500);
        all.insert(all.end(), part.begin(), part.end());
        d.connection.wrote(part.size(), d.now);
        ASSERT_LE(d.connection.pendingBytes(), limits.writeBudget + answer);
    }
    EXPECT_TRUE(d.connection.reading());
    uint32_t expected = 1;
    for (const Packet& p : packetsOf(all))
        if (p.type == packet::kOperationResponse) {
            const Parsed<Response> r = parseResponse(p.payload);
            ASSERT_TRUE(r);
            EXPECT_EQ(r.value->code, rc::kOk);
            EXPECT_EQ(r.value->transaction, expected++);
        }
    EXPECT_EQ(expected, static_cast<uint32_t>(requests + 1));
}

TEST(ConnectionBudget, EventsBeyondTheBudgetAreDroppedAndLoggedOnce) {
    ConnectionLimits limits;
    limits.writeBudget = 200;
    Pairings pairings;
    Driven command(pairings, limits);
    initialise(command);
    Driven event(pairings, limits);
    event.send(initEventRequest(command.connection.number()));
    ASSERT_EQ(packetsOf(event.takeAll()).at(0).type, packet::kInitEventAck);
    for (int i = 0; i < 200; ++i) event.event(Response{event::kDevicePropChanged, 1, {0xD00A}});
    EXPECT_LE(event.connection.pendingBytes(), limits.writeBudget);
    EXPECT_NE(event.connection.pendingBytes(), 0u);
    EXPECT_EQ(std::count_if(event.log.begin(), event.log.end(),
                            [](const std::string& l) { return l.find("event dropped") != std::string::npos; }),
              1)
        << event.logText();
}

// --- Pairing --------------------------------------------------------------------

TEST(ConnectionPairing, JoinsOnlyAnAckedCommandConnectionOfItsHostAndModel) {
    Pairings pairings;
    Driven command(pairings);
    command.send(initCommandRequest({1}, "test"));
    const uint32_t number = command.connection.number();
    ASSERT_NE(number, 0u);

    struct Attempt {
        const char* what;
        std::string host;
        const Model* model;
        bool joins;
    };
    auto attempt = [&](const Attempt& a) {
        Driven event(pairings, {}, *a.model, a.host);
        const Actions joined = event.send(initEventRequest(number));
        const std::vector<Packet> answer = packetsOf(event.takeAll());
        EXPECT_EQ(answer.at(0).type, a.joins ? packet::kInitEventAck : packet::kInitFail) << a.what;
        EXPECT_EQ(joined.joined.has_value(), a.joins) << a.what;
        EXPECT_EQ(event.connection.closed(), !a.joins) << a.what;
        if (a.joins) {
            EXPECT_EQ(joined.joined->lock(), command.owner) << a.what;
        }
    };
    // Before its initiator can have the Ack, nobody can know the number.
    attempt({"before the Ack is handed to the socket", "192.0.2.1", &fennicK6(), false});
    Bytes part;
    command.connection.handOver(part, command.connection.pendingBytes() - 1);
    attempt({"before the Ack's last byte is handed over", "192.0.2.1", &fennicK6(), false});
    command.takeAll();
    attempt({"from another host", "192.0.2.99", &fennicK6(), false});
    attempt({"to another served model", "192.0.2.1", &fennicK1(), false});
    attempt({"from its host", "192.0.2.1", &fennicK6(), true});
    attempt({"a second time", "192.0.2.1", &fennicK6(), false});
}

TEST(ConnectionPairing, NumbersComeFromTheRandomSourceAndAreNeverZeroOrInUse) {
    std::deque<uint32_t> draws{0, 77, 77, 78};
    Pairings pairings([&] {
        const uint32_t n = draws.front();
        draws.pop_front();
        return n;
    });
    Driven a(pairings), b(pairings), c(pairings);
    for (Driven* d : {&a, &b, &c}) d->send(initCommandRequest({1}, "test"));
    EXPECT_EQ(a.connection.number(), 1u);  // 0 is no number
    EXPECT_EQ(b.connection.number(), 77u);
    EXPECT_EQ(c.connection.number(), 78u);  // 77 is in use
    // The default source does not count up.
    Pairings random;
    Driven x(random), y(random);
    x.send(initCommandRequest({1}, "test"));
    y.send(initCommandRequest({1}, "test"));
    EXPECT_NE(x.connection.number() + 1, y.connection.number());
}

TEST(ConnectionPairing, AClosedCommandConnectionCanNoLongerBeJoined) {
    Pairings pairings;
    uint32_t number = 0;
    {
        Driven command(pairings);
        initialise(command, false);
        number = command.connection.number();
        command.drop();
    }
    Driven event(pairings);
    event.send(initEventRequest(number));
    EXPECT_EQ(packetsOf(event.takeAll()).at(0).type, packet::kInitFail);
}

// --- Refusals --------------------------------------------------------------------

// Every malformed packet and out-of-place packet is refused, closes the connection
// and is logged in one line naming what was wrong.
struct MalformedCase {
    const char* name;
    const char* before;  // "none", "command" (past the Ack, in a session) or "event"
    Bytes bytes;
    uint32_t answered;  // the packet answered before closing, 0: none
    const char* logged;
};

class ConnectionMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ConnectionMalformed, IsRefusedClosedAndLogged) {
    const MalformedCase& c = GetParam();
    Pairings pairings;
    Driven command(pairings);
    Driven* d = &command;
    std::optional<Driven> event;
    if (std::string(c.before) != "none") initialise(command);
    if (std::string(c.before) == "event") {
        event.emplace(pairings);
        event->send(initEventRequest(command.connection.number()));
        ASSERT_EQ(packetsOf(event->takeAll()).at(0).type, packet::kInitEventAck);
        d = &*event;
    }
    d->send(c.bytes);
    EXPECT_TRUE(d->connection.closed()) << d->logText();
    const std::vector<Packet> answered = packetsOf(d->takeAll());
    EXPECT_EQ(answered.empty() ? 0u : answered.back().type, c.answered);
    EXPECT_TRUE(d->logged(c.logged)) << d->logText();
}

Bytes withPayload(uint32_t type, Bytes payload) { return packetOf(type, payload); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionMalformed,
    testing::Values(
        MalformedCase{"InitNameUnterminated", "none",
                      withPayload(packet::kInitCommandRequest, concat({Bytes(16, 0), {'a', 0, 'b', 0}, {0, 0, 1, 0}})),
                      packet::kInitFail, "friendly name is not one null-terminated string"},
        MalformedCase{"InitEventShort", "none", withPayload(packet::kInitEventRequest, {1, 0, 0}), packet::kInitFail,
                      "Init Event Request of 3 payload bytes, not 4"},
        MalformedCase{"OperationOddLength", "command", withPayload(packet::kOperationRequest, Bytes(11, 0)), 0,
                      "Operation Request of 11 payload bytes"},
        MalformedCase{"OperationDataPhase3", "command",
                      withPayload(packet::kOperationRequest, {3, 0, 0, 0, 0x01, 0x10, 1, 0, 0, 0}), 0,
                      "Operation Request with data phase 3"},
        MalformedCase{"OperationWithinADataPhase", "command",
                      concat({request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut),
                              request(op::kGetDeviceInfo, 2)}),
                      0, "Operation Request within the data phase of transaction 1"},
        MalformedCase{"StartDataShort", "command",
                      concat({request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut),
                              withPayload(packet::kStartData, Bytes(8, 0))}),
                      0, "Start Data of 8 payload bytes, not 12"},
        MalformedCase{"StartDataForNothing", "command", startData(1, 1), 0, "Start Data for transaction 1 that awaits none"},
        MalformedCase{"StartDataForAnother", "command",
                      concat({request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut), startData(2, 1)}), 0,
                      "Start Data for transaction 2 within transaction 1"},
        MalformedCase{"DataShort", "command",
                      concat({request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut), startData(1, 1),
                              withPayload(packet::kData, {1, 0})}),
                      0, "data packet of 2 payload bytes"},
        MalformedCase{"CancelShort", "command", withPayload(packet::kCancel, {1, 0}), 0, "Cancel of 2 payload bytes, not 4"},
        MalformedCase{"ResponseFromTheInitiator", "command", withPayload(packet::kOperationResponse, Bytes(6, 0)), 0,
                      "Operation Response on the command connection"},
        MalformedCase{"OperationOnTheEventConnection", "event", request(op::kGetDeviceInfo, 1), 0,
                      "refused: Operation Request on the event connection"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ConnectionRefusal, ADropIsLoggedWithWhatWasUnderWay) {
    struct Drop {
        const char* name;
        Bytes before;
        std::string error;
        const char* logged;  // empty: nothing logged
    };
    const Drop drops[] = {
        {"between transactions", {}, "", ""},
        {"within a packet", Bytes{20, 0, 0, 0, 6}, "", "refused: the connection dropped within a packet (5 bytes of it came)"},
        {"within a data phase", request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut), "",
         "refused: the connection dropped within transaction 1 (SetDevicePropValue 0x1016, data phase under way)"},
        {"on an error", {}, "Connection timed out", "closed: Connection timed out"},
    };
    for (const Drop& drop : drops) {
        Pairings pairings;
        Driven d(pairings);
        initialise(d);
        if (!drop.before.empty()) d.send(drop.before);
        const Actions a = d.connection.dropped(drop.error, d.now);
        EXPECT_TRUE(d.connection.closed()) << drop.name;
        if (std::string(drop.logged).empty()) {
            EXPECT_TRUE(a.log.empty()) << drop.name;
        } else {
            ASSERT_EQ(a.log.size(), 1u) << drop.name;
            EXPECT_NE(a.log[0].find(drop.logged), std::string::npos) << a.log[0];
        }
    }
}

TEST(ConnectionRefusal, NothingAfterARefusalThatClosesIsServed) {
    Pairings pairings;
    Driven d(pairings);
    d.send(concat({initCommandRequest({1}, "x", 0x00020000), initCommandRequest({1}, "test"),
                   request(op::kOpenSession, 0, {1}), request(op::kGetDeviceInfo, 1)}));
    EXPECT_TRUE(d.connection.closed());
    const std::vector<Packet> answered = packetsOf(d.takeAll());
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].type, packet::kInitFail);
    EXPECT_TRUE(d.logged("protocol version 2.0")) << d.logText();
    // Nor does anything sent later reach it.
    d.send(request(op::kGetDeviceInfo, 2));
    EXPECT_EQ(d.connection.pendingBytes(), 0u);
}

TEST(ConnectionRefusal, ADataPhaseOnAnOperationThatTakesNoneIsRefusedAndLogged) {
    Pairings pairings;
    Driven d(pairings);
    initialise(d);
    d.send(concat({request(op::kGetDevicePropDesc, 1, {0xD00A}, packet::kDataOut), startData(1, 2),
                   endData(1, {1, 2})}));
    const std::vector<Packet> answered = packetsOf(d.takeAll());
    ASSERT_EQ(answered.size(), 1u) << "a description was sent";
    EXPECT_EQ(parseResponse(answered[0].payload).value->code, rc::kParameterNotSupported);
    EXPECT_TRUE(d.logged("refused: GetDevicePropDesc 0x1014 takes no data, but transaction 1 sent 2 bytes"))
        << d.logText();
    // The transaction is used up, and the connection stays in step.
    d.send(request(op::kGetDevicePropDesc, 2, {0xD00A}));
    const std::vector<Packet> next = packetsOf(d.takeAll());
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(parseResponse(next[2].payload).value->code, rc::kOk);
}

TEST(ConnectionCancel, ACancelWithinADataPhaseEndsItsTransactionAndTheNextGoesOn) {
    Pairings pairings;
    Driven d(pairings);
    initialise(d);
    d.send(concat({request(op::kSetDevicePropValue, 1, {0xD00A}, packet::kDataOut), startData(1, 1), cancel(1)}));
    const std::vector<Packet> answered = packetsOf(d.takeAll());
    ASSERT_EQ(answered.size(), 1u);
    const Parsed<Response> r = parseResponse(answered[0].payload);
    EXPECT_EQ(r.value->code, rc::kTransactionCancelled);
    EXPECT_EQ(r.value->transaction, 1u);
    EXPECT_TRUE(d.logged("transaction 1 cancelled by the initiator")) << d.logText();
    EXPECT_FALSE(d.connection.deadline()) << "the data phase's deadline outlived it";
    // The value was not set, and transaction 2 is the next.
    d.send(request(op::kGetDevicePropValue, 2, {0xD00A}));
    const std::vector<Packet> value = packetsOf(d.takeAll());
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(parseResponse(value[2].payload).value->code, rc::kOk);
    EXPECT_EQ(parseDataChunk(value[1].payload).value->bytes[0], 0u);
    EXPECT_TRUE(d.events.empty());
}

TEST(ConnectionRefusal, RefusalsThatKeepAConnectionAreLoggedOnceASecondWithACount) {
    Pairings pairings;
    Driven d(pairings);
    initialise(d);
    Bytes cancels;
    for (uint32_t t = 0; t < 1000; ++t) {
        const Bytes c = cancel(t + 100);
        cancels.insert(cancels.end(), c.begin(), c.end());
    }
    d.send(cancels);
    EXPECT_EQ(d.log.size(), 1u) << d.logText();
    d.wait(999ms);
    d.send(cancel(5));
    EXPECT_EQ(d.log.size(), 1u) << d.logText();
    d.wait(1ms);
    d.send(cancel(6));
    ASSERT_EQ(d.log.size(), 2u) << d.logText();
    EXPECT_NE(d.log[1].find("(and 1000 more refusals since the last line)"), std::string::npos) << d.log[1];
    d.send(cancel(7));
    d.drop();
    EXPECT_TRUE(d.logged("1 more refusals since the last line")) << d.logText();
}

TEST(ConnectionLog, ControlCharactersAndBytesAboveAsciiAreEscaped) {
    EXPECT_EQ(escapeLogLine("name\nforged line\r\x1b[31m\\ \xe9"), "name\\x0Aforged line\\x0D\\x1B[31m\\x5C \\xE9");
    ConnectionLimits limits;
    limits.verbose = true;
    Pairings pairings;
    Driven d(pairings, limits);
    d.send(initCommandRequest({1}, "camera\ncamdb serve: forged"));
    ASSERT_FALSE(d.log.empty());
    EXPECT_NE(escapeLogLine(d.log[0]).find("camera\\x0Acamdb serve: forged"), std::string::npos) << d.log[0];
}

// --- Accept backoff ---------------------------------------------------------------

TEST(AcceptBackoff, DoublesFromTenMillisecondsToOneSecondAndStartsAgainAfterASuccess) {
    AcceptBackoff b;
    std::vector<long> pauses;
    for (int i = 0; i < 9; ++i) pauses.push_back(b.failed().count());
    EXPECT_EQ(pauses, (std::vector<long>{10, 20, 40, 80, 160, 320, 640, 1000, 1000}));
    EXPECT_EQ(b.failures(), 9u);
    b.succeeded();
    EXPECT_EQ(b.failed().count(), 10);
    EXPECT_EQ(b.failures(), 1u);
}

}  // namespace
