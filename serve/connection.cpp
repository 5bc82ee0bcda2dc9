/*
 * Turns received bytes and the passing of time into queued answers, log lines and a closed state.
 * Input gathers in one buffer, is cut into packets and goes to a handler chosen by the
 * connection's role, which the first accepted Init request fixes. Answers collect in a queue that
 * handOver() copies from and wrote() shortens; a queue over budget pauses the input, and wrote()
 * resumes it. Command and event connections meet only through the mutex-guarded pairing table,
 * which lists a command connection from its Init until it is joined or ends. Closing drops
 * unhandled input but keeps queued output, so a last refusal can still be written.
 */
#include "serve/connection.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace serve {

namespace {

std::string ms(milliseconds t) { return std::to_string(t.count()) + " ms"; }

// A deadline `limit` after `from`, or none when the limit is 0 (off).
std::optional<TimePoint> after(TimePoint from, milliseconds limit) {
    // A zero or negative limit gives no deadline at all, not one that has already passed.
    if (limit.count() <= 0) return std::nullopt;
    return from + limit;
}

// Compares the control blocks, not the objects, so two handles still match after the object has
// expired, when lock() would give null for both.
bool sameOwner(const Pairings::Owner& a, const Pairings::Owner& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// --- Pairings ---------------------------------------------------------------

Pairings::Pairings(std::function<uint32_t()> random) : random_(std::move(random)) {
    // std::function needs a copyable callable and std::random_device cannot be copied, hence the
    // shared_ptr.
    if (!random_) random_ = [device = std::make_shared<std::random_device>()] { return (*device)(); };
}

uint32_t Pairings::add(const Model& model, const std::string& host, Owner owner) {
    std::lock_guard lock(mutex_);
    // The loop below steps past 0 and numbers in use. If 0xFFFFFFFF is drawn and taken, the
    // unsigned increment wraps to 0, which is skipped too, and 1 is tried next.
    uint32_t number = random_();
    while (number == 0 || entries_.contains(number)) ++number;
    // The model is kept by address and compared by address in join(), so it must outlive the
    // entry.
    entries_.emplace(number, Entry{&model, host, std::move(owner)});
    return number;
}

void Pairings::acked(uint32_t number) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(number);
    if (found != entries_.end()) found->second.acked = true;
}

std::optional<Pairings::Owner> Pairings::join(uint32_t number, const Model& model, const std::string& host) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(number);
    if (found == entries_.end()) return std::nullopt;
    const Entry& e = found->second;
    // A failed match leaves the entry in place, so the rightful event connection can still join
    // afterwards.
    if (e.model != &model || e.host != host || !e.acked) return std::nullopt;
    // Copied out first, because the erase destroys the entry that `e` refers to. The erase is what
    // makes a number good for one join.
    Owner owner = e.owner;
    entries_.erase(found);
    return owner;
}

void Pairings::remove(uint32_t number, const Owner& owner) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(number);
    if (found != entries_.end() && sameOwner(found->second.owner, owner)) entries_.erase(found);
}

// --- Connection -------------------------------------------------------------

Connection::Connection(const Model& model, Pairings& pairings, Pairings::Owner self, std::string name,
                       std::string host, const ConnectionLimits& limits, TimePoint now)
    : model_(model),
      pairings_(pairings),
      self_(std::move(self)),
      name_(std::move(name)),
      host_(std::move(host)),
      limits_(limits),
      transactions_(model),
      initDeadline_(after(now, limits.packetTimeout)),
      lastActivity_(now) {}

Connection::~Connection() {
    // After a close() this finds no entry of its own; the owner check in remove() keeps it from
    // taking out another connection's entry under the same number.
    if (role_ == Role::Command) pairings_.remove(number_, self_);
}

std::string Connection::prefix() const {
    std::string who = "camdb serve: " + name_;
    if (number_ != 0) who += (role_ == Role::Event ? " event #" : " #") + std::to_string(number_);
    return who + ": ";
}

// Copies without consuming: until wrote() reports progress, a second call returns the same bytes
// again. `skip` applies to the front block only, the one that may be partly written.
std::size_t Connection::handOver(Bytes& into, std::size_t most) {
    const std::size_t start = into.size();
    std::size_t skip = frontWritten_;
    for (const Bytes& packets : output_) {
        if (into.size() - start >= most) break;
        const std::size_t n = std::min(packets.size() - skip, most - (into.size() - start));
        into.insert(into.end(), packets.begin() + static_cast<std::ptrdiff_t>(skip),
                    packets.begin() + static_cast<std::ptrdiff_t>(skip + n));
        skip = 0;
    }
    // Counts in total stream bytes. With the ack ending at byte 80 and 50 bytes taken per call,
    // the first call reaches 50 and does nothing; after wrote(50) the next reaches 80 and marks
    // the number as joinable.
    if (ackEnd_ != 0 && writtenTotal_ + (into.size() - start) >= ackEnd_) {
        // The initiator may have the number from now: its event connection can
        // come before this side hears that the write is done.
        pairings_.acked(number_);
        ackEnd_ = 0;
    }
    return into.size() - start;
}

std::size_t Connection::heldBytes() const {
    return input_.size() - handled_ + pendingBytes() + transactions_.dataBytes();
}

bool Connection::underWay() const {
    return input_.size() > handled_ || transactions_.midTransaction() || pendingBytes() != 0;
}

// Once closed, only the write deadline counts, since the last answer may still be waiting. The
// idle deadline is worked out afresh from lastActivity_ on each call, so it needs no resetting.
std::optional<TimePoint> Connection::deadline() const {
    std::optional<TimePoint> soonest;
    auto consider = [&](const std::optional<TimePoint>& t) {
        if (t && (!soonest || *t < *soonest)) soonest = t;
    };
    consider(writeDeadline_);
    if (closed_) return soonest;
    if (role_ == Role::Unknown) consider(initDeadline_);
    consider(packetDeadline_);
    consider(dataPhaseDeadline_);
    if (role_ != Role::Unknown && !underWay()) consider(after(lastActivity_, limits_.idleTimeout));
    return soonest;
}

Actions Connection::received(std::span<const uint8_t> bytes, TimePoint now) {
    Actions out;
    if (closed_) return out;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    handleInput(out, now);
    return out;
}

void Connection::handleInput(Actions& out, TimePoint now) {
    // Both conditions are tested again for each packet, because handling one may close the
    // connection or push the output over the budget.
    while (!closed_ && reading()) {
        const std::span<const uint8_t> rest = std::span<const uint8_t>(input_).subspan(handled_);
        const std::optional<Header> h = peekHeader(rest);
        if (!h) break;
        // The header is judged before the rest of the packet is awaited, so a bad one is refused
        // without buffering its payload.
        const std::string problem = headerProblem(*h);
        if (!problem.empty()) return close("refused: " + problem, out);
        if (rest.size() < h->length) break;
        // Must come before handlePacket(): that may call close(), which empties input_ and zeroes
        // handled_, and advancing afterwards would leave handled_ beyond the end of the buffer.
        handled_ += h->length;
        packetDeadline_.reset();
        lastActivity_ = now;
        handlePacket(h->type, rest.subspan(packet::kHeaderBytes, h->length - packet::kHeaderBytes), out, now);
    }
    // Handled bytes are removed once, after the loop, since the payload spans point into input_.
    // With 30 bytes held and a first packet of 20, the remaining 10 move to the front.
    if (handled_ == input_.size()) {
        input_.clear();
        handled_ = 0;
    } else if (handled_ != 0) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(handled_));
        handled_ = 0;
    }
    // A packet has begun: it must be whole in time. Input held while reading is
    // paused is this side's doing, not the initiator's, and is not timed.
    if (!closed_ && reading() && !input_.empty() && !packetDeadline_)
        packetDeadline_ = after(now, limits_.packetTimeout);
}

void Connection::handlePacket(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now) {
    // Answered in every role, even before Init. It leaves the role alone, so the Init deadline
    // keeps running, but as a handled packet it does put off the idle timeout.
    if (type == packet::kProbeRequest) {
        queue(packetOf(packet::kProbeResponse), now);
        return;
    }
    switch (role_) {
        case Role::Unknown: return handleInit(type, payload, out, now);
        case Role::Command: return handleCommand(type, payload, out, now);
        case Role::Event: return handleEvent(type, out);
    }
}

void Connection::handleInit(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now) {
    if (type == packet::kInitCommandRequest) {
        const Parsed<InitCommandRequest> r = parseInitCommandRequest(payload);
        if (!r) return refuseAndClose(initFail(packet::kFailRejectedInitiator), "refused: " + r.problem, out, now);
        // The number has to be registered before the ack can carry it; it stays unjoinable until
        // handOver() has given out the ack's last byte.
        number_ = pairings_.add(model_, host_, self_);
        role_ = Role::Command;
        if (limits_.verbose) out.log.push_back(prefix() + "Init Command Request from \"" + r.value->name + "\"");
        queue(initCommandAck(number_, model_.guid(), model_.modelName()), now);
        // Taken after queue(), so it marks the end of the ack and includes any Probe answers
        // queued ahead of it.
        ackEnd_ = queuedTotal_;
        return;
    }
    if (type == packet::kInitEventRequest) {
        const Parsed<uint32_t> r = parseInitEventRequest(payload);
        if (!r) return refuseAndClose(initFail(packet::kFailUnspecified), "refused: " + r.problem, out, now);
        // A successful join uses the number up, so a second event connection naming it is refused.
        std::optional<Pairings::Owner> command = pairings_.join(*r.value, model_, host_);
        if (!command)
            return refuseAndClose(initFail(packet::kFailRejectedInitiator),
                                  "refused: Init Event Request for connection " + std::to_string(*r.value) +
                                      ", which awaits no event connection from this address",
                                  out, now);
        role_ = Role::Event;
        number_ = *r.value;
        out.joined = std::move(command);
        if (limits_.verbose) out.log.push_back(prefix() + "Init Event Request");
        queue(packetOf(packet::kInitEventAck), now);
        return;
    }
    refuseAndClose(initFail(packet::kFailUnspecified),
                   std::string("refused: ") + packetTypeName(type) + " before Init Command Request or Init Event Request",
                   out, now);
}

void Connection::handleCommand(uint32_t type, std::span<const uint8_t> payload, Actions& out, TimePoint now) {
    // The state before the packet is needed to see a data phase begin. The deadline is set only on
    // that change: with a 5 s limit, a data packet at 4 s does not move the end beyond 5 s.
    const bool wasMid = transactions_.midTransaction();
    const Step step = transactions_.handle(type, payload);
    if (limits_.verbose && !step.request.empty()) out.log.push_back(prefix() + "> " + step.request);
    if (!step.refusal.empty()) logRefusal(step.refusal, out, now);
    // The reply is queued before a close that the same step may ask for, so that it can still be
    // written.
    if (step.reply) answer(*step.reply, out, now);
    if (!step.close.empty()) return close(step.close, out);
    if (!transactions_.midTransaction()) dataPhaseDeadline_.reset();
    else if (!wasMid) dataPhaseDeadline_ = after(now, limits_.dataPhaseTimeout);
}

void Connection::handleEvent(uint32_t type, Actions& out) {
    // An initiator's event (CancelTransaction, say) or Cancel: this camera's
    // operations end at once, so there is nothing under way to cancel.
    if (type == packet::kEvent || type == packet::kCancel) {
        if (limits_.verbose) out.log.push_back(prefix() + packetTypeName(type) + " from the initiator: ignored");
        return;
    }
    close(std::string("refused: ") + packetTypeName(type) + " on the event connection", out);
}

void Connection::answer(const Reply& reply, Actions& out, TimePoint now) {
    const Response& r = reply.response;
    if (r.code == rc::kInvalidTransactionId)
        logRefusal("refused: transaction " + std::to_string(r.transaction) + " out of order, " +
                       std::to_string(r.params.empty() ? 0 : r.params[0]) + " expected",
                   out, now);
    if (limits_.verbose)
        out.log.push_back(prefix() + "< " + describeCode(r.code) +
                          (reply.data ? ", " + std::to_string(reply.data->size()) + " data bytes" : std::string()));
    // The data phase and the response go into one block, data first, as PTP orders them.
    Bytes bytes;
    if (reply.data) bytes = dataPhase(r.transaction, *reply.data);
    const Bytes response = operationResponse(r);
    bytes.insert(bytes.end(), response.begin(), response.end());
    queue(bytes, now);
    // Events are only passed out here; the transport delivers them through event() on the joined
    // connection.
    for (const Response& e : reply.events) {
        out.events.push_back(e);
        if (limits_.verbose)
            out.log.push_back(prefix() + "event " + describeCode(e.code) +
                              (e.params.empty() ? "" : " " + describeCode(static_cast<uint16_t>(e.params[0]))));
    }
}

Actions Connection::event(const Response& e, TimePoint now) {
    Actions out;
    if (closed_) return out;
    const Bytes packet = eventPacket(e);
    // An event that would exceed the budget is dropped whole and the connection stays open. With
    // the default 262144 bytes, 262130 waiting and an event of 26 make 262156, so it is dropped.
    if (pendingBytes() + packet.size() > limits_.writeBudget) {
        logRefusal("event dropped: " + std::to_string(pendingBytes()) + " bytes of events wait unread", out, now);
        return out;
    }
    queue(packet, now);
    return out;
}

void Connection::queue(std::span<const uint8_t> bytes, TimePoint now) {
    // Tested before the new bytes are counted. Only a queue that was empty starts the clock, so
    // further answers cannot extend the time of an initiator that reads nothing.
    if (pendingBytes() == 0) writeDeadline_ = after(now, limits_.packetTimeout);
    output_.emplace_back(bytes.begin(), bytes.end());
    pendingBytes_ += bytes.size();
    queuedTotal_ += bytes.size();
}

Actions Connection::wrote(std::size_t bytes, TimePoint now) {
    Actions out;
    // abandonOutput() may have emptied the queue between the handover and this report; without the
    // limit, the loop would read the front of an empty deque.
    bytes = std::min(bytes, pendingBytes());
    writtenTotal_ += bytes;
    pendingBytes_ -= bytes;
    // With blocks of 10 and 20 bytes, a report of 15 removes the first and leaves frontWritten_ at
    // 5 in the second.
    for (std::size_t left = bytes; left != 0;) {
        const std::size_t n = std::min(left, output_.front().size() - frontWritten_);
        frontWritten_ += n;
        left -= n;
        if (frontWritten_ == output_.front().size()) {
            output_.pop_front();
            frontWritten_ = 0;
        }
    }
    if (pendingBytes_ == 0) {
        writeDeadline_.reset();
        lastActivity_ = now;
    } else if (bytes != 0) {
        // Partial progress renews the deadline, so a slow reader is kept as long as it takes
        // something within each period.
        writeDeadline_ = after(now, limits_.packetTimeout);
    }
    if (!closed_) handleInput(out, now);  // requests held while answers waited
    return out;
}

Actions Connection::expire(TimePoint now) {
    Actions out;
    auto passed = [&](const std::optional<TimePoint>& t) { return t && now >= *t; };
    // Comes before the closed_ test because a closed connection may still have a refusal to write.
    // In that case close() does nothing and only the output is discarded.
    if (passed(writeDeadline_) && pendingBytes() != 0) {
        close("refused: the initiator took no answer for " + ms(limits_.packetTimeout) + " (it reads nothing)", out);
        abandonOutput();
        return out;
    }
    if (closed_) return out;
    if (passed(dataPhaseDeadline_)) {
        const Operation& o = transactions_.operation();
        close("refused: the data phase of transaction " + std::to_string(o.transaction) + " (" +
                  describeCode(o.code) + ") did not end within " + ms(limits_.dataPhaseTimeout),
              out);
    } else if (role_ == Role::Unknown && passed(initDeadline_)) {
        close("refused: no Init Command Request or Init Event Request within " + ms(limits_.packetTimeout), out);
    } else if (passed(packetDeadline_)) {
        close("refused: a packet was not whole within " + ms(limits_.packetTimeout) + " of its first byte (" +
                  std::to_string(input_.size() - handled_) + " bytes of it came)",
              out);
    } else if (role_ != Role::Unknown && !underWay() && passed(after(lastActivity_, limits_.idleTimeout))) {
        close("closed: idle for " + ms(limits_.idleTimeout), out);
    } else {
        // Nothing has run out, as when the timer was armed for a deadline that has since moved;
        // the output must stay.
        return out;
    }
    abandonOutput();
    return out;
}

Actions Connection::dropped(const std::string& error, TimePoint) {
    Actions out;
    // The reason was logged when the connection closed, so only the unwritten output is left to
    // discard.
    if (closed_) {
        abandonOutput();
        return out;
    }
    std::string why;
    if (transactions_.midTransaction()) {
        const Operation& o = transactions_.operation();
        why = "refused: the connection dropped within transaction " + std::to_string(o.transaction) + " (" +
              describeCode(o.code) + ", data phase under way)";
    } else if (input_.size() > handled_) {
        why = "refused: the connection dropped within a packet (" + std::to_string(input_.size() - handled_) +
              " bytes of it came)";
    } else if (!error.empty()) {
        why = "closed: " + error;
    } else if (limits_.verbose) {
        // An initiator that goes between transactions, with or without a reset
        // (unread events make one), is no refusal.
        why = "closed by the initiator";
    }
    close(why, out);
    abandonOutput();
    return out;
}

Actions Connection::end(const std::string& why, TimePoint) {
    Actions out;
    close(why, out);
    abandonOutput();
    return out;
}

void Connection::logRefusal(const std::string& line, Actions& out, TimePoint now) {
    // Refusals at 0, 0.3, 0.6 and 1.2 s give two lines: the first at once, and the fourth with
    // "and 2 more"; the middle two are only counted.
    if (lastRefusalLogged_ && now - *lastRefusalLogged_ < std::chrono::seconds(1)) {
        ++refusalsNotLogged_;
        return;
    }
    std::string text = prefix() + line;
    if (refusalsNotLogged_ != 0)
        text += " (and " + std::to_string(refusalsNotLogged_) + " more refusals since the last line)";
    refusalsNotLogged_ = 0;
    lastRefusalLogged_ = now;
    out.log.push_back(std::move(text));
}

void Connection::close(const std::string& why, Actions& out) {
    // Later calls do nothing, so the first reason is the one logged.
    if (closed_) return;
    closed_ = true;
    // Reports the refusals still counted, as no later refusal line will carry them.
    if (refusalsNotLogged_ != 0)
        out.log.push_back(prefix() + std::to_string(refusalsNotLogged_) + " more refusals since the last line");
    refusalsNotLogged_ = 0;
    if (!why.empty()) out.log.push_back(prefix() + why);
    if (role_ == Role::Command) pairings_.remove(number_, self_);
    // What is left unhandled is never served.
    input_.clear();
    handled_ = 0;
    packetDeadline_.reset();
    dataPhaseDeadline_.reset();
}

void Connection::refuseAndClose(Bytes answer, const std::string& why, Actions& out, TimePoint now) {
    // Queued first, to keep the rule that nothing is queued on a closed connection.
    queue(answer, now);
    close(why, out);
}

// Each caller has closed the connection by this point, so it ends up closed with nothing pending.
void Connection::abandonOutput() {
    output_.clear();
    frontWritten_ = 0;
    pendingBytes_ = 0;
    writeDeadline_.reset();
}

std::string escapeLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as more than two
        // hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || byte == '\\') {
            // Room for the backslash, the x, two digits and the terminating null. A newline
            // becomes \x0A, and escaping the backslash itself keeps such text distinct from a
            // literal one.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace serve
