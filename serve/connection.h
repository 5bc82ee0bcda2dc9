// One PTP/IP connection's protocol without a socket or a clock of its own: the
// framing, the Init handshake and the connection's role, the pairing of an event
// connection with its command connection, Probe, the data-phase rules, the write
// budget and every timeout. Bytes and the time go in; what to write, what to log,
// whether to read, when to wake it and whether it is over come out. The server
// only moves bytes and arms one timer; the unit tests and the fuzz target drive
// the same object with a fake clock.
//
// Upon entry to every call, `now` is no earlier than the previous call's.
// Upon exit:
// - pendingBytes() wait to be written: the transport takes them with handOver()
//   and reports each write with wrote();
// - reading() says whether to read more (false while more than the write budget
//   waits unwritten: an initiator that takes no answers stops being read);
// - deadline() is when to call expire(), if ever;
// - closed() means the connection is over: write what waits (an Init Fail, say)
//   and close. Nothing more is ever queued after it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "serve/camera.h"
#include "serve/transactions.h"

namespace serve {

using TimePoint = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

struct ConnectionLimits {
    // A packet must be whole within this time of its first byte, a new connection
    // must say what it is (an Init request) within it, and the initiator must take
    // some of its answers within it whenever answers wait.
    milliseconds packetTimeout{5000};
    // A data phase from the initiator must end within this time of its Operation
    // Request.
    milliseconds dataPhaseTimeout{5000};
    // A connection with nothing under way for this long is closed; 0: never.
    milliseconds idleTimeout{0};
    // Answers queued unwritten beyond this stop the reading of requests.
    std::size_t writeBudget = 256 * 1024;
    bool verbose = false;  // every request and response, one line each
};

// The command connections an event connection may still join, by connection
// number. One per server, shared by every connection of it, on any thread.
class Pairings {
public:
    using Owner = std::weak_ptr<void>;  // the transport's handle of a connection
    // `random` draws connection numbers; by default the system's random source, so
    // that no client can guess another's number.
    explicit Pairings(std::function<uint32_t()> random = {});

    // A new command connection's number: unused, never 0. It can be joined once
    // acked() says its Init Command Ack is written.
    uint32_t add(const Model& model, const std::string& host, Owner owner);
    void acked(uint32_t number);
    // The command connection an event connection from `host` to `model` joins by
    // `number`: only one from the same host, acked, and joined by nothing yet.
    std::optional<Owner> join(uint32_t number, const Model& model, const std::string& host);
    // The command connection `owner` ends (a number joined or reused since is left).
    void remove(uint32_t number, const Owner& owner);

private:
    struct Entry {
        const Model* model;
        std::string host;
        Owner owner;
        bool acked = false;
    };
    std::mutex mutex_;
    std::function<uint32_t()> random_;
    std::unordered_map<uint32_t, Entry> entries_;
};

// What a call asks of the transport besides writing what waits.
struct Actions {
    std::vector<std::string> log;  // lines to log, in order (not yet escaped)
    // The events to send on the event connection joined to this command connection.
    std::vector<Response> events;
    // An event connection's command connection, just joined: the transport links
    // the two, so that either ending ends the other.
    std::optional<Pairings::Owner> joined;
};

class Connection {
public:
    enum class Role { Unknown, Command, Event };

    // `name` is the peer ("host:port", for the log) and `host` its address alone
    // (an event connection must come from its command connection's host).
    Connection(const Model& model, Pairings& pairings, Pairings::Owner self, std::string name, std::string host,
               const ConnectionLimits& limits, TimePoint now);
    ~Connection();  // leaves the pairings
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Actions received(std::span<const uint8_t> bytes, TimePoint now);
    Actions wrote(std::size_t bytes, TimePoint now);
    Actions expire(TimePoint now);
    // The transport's read or write ended: `error` is empty for an orderly end of
    // the stream (or a reset), else the system's words.
    Actions dropped(const std::string& error, TimePoint now);
    // Ends the connection: the server stops, or the other connection of the session
    // ended. `why` may be empty (nothing to log).
    Actions end(const std::string& why, TimePoint now);
    // An event of the session, on an event connection.
    Actions event(const Response& e, TimePoint now);

    // The bytes that wait to be written, and a copy of them for the socket,
    // appended to `into`, up to `most` of them: the initiator may have them from
    // now. wrote() then says how many were written.
    std::size_t pendingBytes() const { return pendingBytes_; }
    std::size_t handOver(Bytes& into, std::size_t most);
    bool reading() const { return !closed_ && pendingBytes() <= limits_.writeBudget; }
    std::optional<TimePoint> deadline() const;
    bool closed() const { return closed_; }

    Role role() const { return role_; }
    uint32_t number() const { return number_; }
    // Bytes held for this connection: the unhandled input, the unwritten output and
    // an initiator's data phase under way (for the memory bound's test).
    std::size_t heldBytes() const;

private:
    void handleInput(Actions& out, TimePoint now);
    void handlePacket(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now);
    void handleInit(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now);
    void handleCommand(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now);
    void handleEvent(uint32_t type, Actions& out);
    void answer(const Reply& reply, Actions& out, TimePoint now);
    void queue(std::span<const uint8_t> bytes, TimePoint now);
    // A refusal that keeps the connection: logged at most once a second, with the
    // number of the others since.
    void logRefusal(const std::string& line, Actions& out, TimePoint now);
    void close(const std::string& why, Actions& out);
    void refuseAndClose(Bytes answer, const std::string& why, Actions& out, TimePoint now);
    // Nothing more is written: the initiator takes no answer, or is gone.
    void abandonOutput();
    std::string prefix() const;
    bool underWay() const;

    const Model& model_;
    Pairings& pairings_;
    Pairings::Owner self_;
    std::string name_;
    std::string host_;
    ConnectionLimits limits_;

    Role role_ = Role::Unknown;
    uint32_t number_ = 0;
    bool closed_ = false;
    Transactions transactions_;

    Bytes input_;
    std::size_t handled_ = 0;  // input_ before this is handled
    std::deque<Bytes> output_;      // answers waiting, each as it was queued
    std::size_t frontWritten_ = 0;  // of output_.front()
    std::size_t pendingBytes_ = 0;
    uint64_t queuedTotal_ = 0;   // bytes ever queued
    uint64_t writtenTotal_ = 0;  // and written
    uint64_t ackEnd_ = 0;        // queuedTotal_ at the Init Command Ack's end; 0: written or none

    std::optional<TimePoint> initDeadline_;
    std::optional<TimePoint> packetDeadline_;     // a packet has begun
    std::optional<TimePoint> dataPhaseDeadline_;  // the initiator's data phase is under way
    std::optional<TimePoint> writeDeadline_;      // answers wait unwritten
    TimePoint lastActivity_;                      // for the idle timeout

    std::optional<TimePoint> lastRefusalLogged_;
    std::size_t refusalsNotLogged_ = 0;
};

// The bytes of a log line as they may go to a terminal or a file: control
// characters, bytes above 0x7E and the backslash written as \xNN, so that no
// text from an initiator (its friendly name, say) can forge or break a line.
std::string escapeLogLine(std::string_view line);

}  // namespace serve

namespace serve {

// How long a listener pauses after a failed accept (out of descriptors, say), so
// that it neither spins nor floods the log: from 10 ms, doubling up to 1 s, and
// from the start again once an accept succeeds.
class AcceptBackoff {
public:
    milliseconds failed() {
        delay_ = failures_++ == 0 ? kFirst : std::min(delay_ * 2, kLongest);
        return delay_;
    }
    void succeeded() { failures_ = 0; }
    std::size_t failures() const { return failures_; }  // in a row

    static constexpr milliseconds kFirst{10};
    static constexpr milliseconds kLongest{1000};

private:
    std::size_t failures_ = 0;
    milliseconds delay_{0};
};

}  // namespace serve
