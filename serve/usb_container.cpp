/*
 * Speaks PTP over USB: builds and reads containers, and answers what the host sends on the bulk
 * and control pipes. Bulk bytes gather in pending_ until the length in their header is reached;
 * the container then runs on camera_, and the answer is returned as a list of actions for the
 * caller to carry out. The phase tells whether a command or the data of operation_ is due next.
 * Control requests act on the same state: they can cancel the transaction, report halted endpoints
 * or the last event, and reset everything. Framing errors halt both bulk endpoints, whereas a data
 * phase cut short gets an ordinary response.
 */
#include "serve/usb_container.h"

#include <cstdio>
#include <utility>

#include "serve/transactions.h"

namespace serve::usb {

namespace {

const char* typeName(uint16_t type) {
    switch (type) {
        case container::kCommand: return "a command container";
        case container::kData: return "a data container";
        case container::kResponse: return "a response container";
        case container::kEvent: return "an event container";
    }
    return "a container of no known type";
}

Bytes withParams(uint16_t type, uint16_t code, uint32_t transaction, const std::vector<uint32_t>& params) {
    Bytes payload;
    for (uint32_t p : params) put32(payload, p);
    return containerOf(type, code, transaction, payload);
}

}  // namespace

// Needs only the header, so it works on a container that is still arriving. The length is returned
// as sent, and callers must compare it with the bytes they hold.
std::optional<ContainerHeader> peekContainer(std::span<const uint8_t> in) {
    if (in.size() < container::kHeaderBytes) return std::nullopt;
    return ContainerHeader{get32(in, 0), get16(in, 4), get16(in, 6), get32(in, 8)};
}

Bytes containerOf(uint16_t type, uint16_t code, uint32_t transaction, std::span<const uint8_t> payload) {
    Bytes out;
    out.reserve(container::kHeaderBytes + payload.size());
    // The length counts the header too: two parameters make 12 + 8 = 20 bytes.
    put32(out, static_cast<uint32_t>(container::kHeaderBytes + payload.size()));
    put16(out, type);
    put16(out, code);
    put32(out, transaction);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes commandContainer(const Operation& o) { return withParams(container::kCommand, o.code, o.transaction, o.params); }
Bytes dataContainer(uint16_t code, uint32_t transaction, std::span<const uint8_t> data) {
    return containerOf(container::kData, code, transaction, data);
}
Bytes responseContainer(const Response& r) { return withParams(container::kResponse, r.code, r.transaction, r.params); }
Bytes eventContainer(const Response& e) { return withParams(container::kEvent, e.code, e.transaction, e.params); }

std::optional<Response> parseResponseContainer(std::span<const uint8_t> in) {
    const std::optional<ContainerHeader> h = peekContainer(in);
    // Requiring the length to equal the input and be a multiple of 4 lets the loop below read
    // whole parameters up to the end: 20 bytes give two, 18 are rejected.
    if (!h || h->length != in.size() || h->length > container::kMaxCommandBytes || (h->length % 4) != 0) return std::nullopt;
    Response r{h->code, h->transaction, {}};
    for (std::size_t at = container::kHeaderBytes; at < in.size(); at += 4) r.params.push_back(get32(in, at));
    return r;
}

void Responder::configure(std::size_t bulkInPacketSize, EndpointAddresses addresses) {
    // Zero keeps the earlier size, since write() takes a remainder by it.
    if (bulkInPacketSize != 0) packetSize_ = bulkInPacketSize;
    addresses_ = addresses;
}

void Responder::write(Output& out, Endpoint endpoint, Bytes bytes) {
    // A host sees the end of a bulk transfer by a short packet. With 512-byte packets, a container
    // of 1024 bytes needs an empty write after it, while one of 1000 ends in a short packet by
    // itself. This is worked out before bytes is moved from.
    const bool needsZeroLength = endpoint == Endpoint::BulkIn && bytes.size() % packetSize_ == 0;
    out.actions.push_back(Action{Action::Kind::Write, endpoint, std::move(bytes)});
    if (needsZeroLength) out.actions.push_back(Action{Action::Kind::Write, endpoint, {}});
}

// Queues data, then response, then events. The data container takes its code from operation_, so
// that must still be the operation being answered.
void Responder::answer(Output& out, const Reply& reply) {
    const Response& r = reply.response;
    out.trace.push_back("< " + describeCode(r.code) +
                        (reply.data ? ", " + std::to_string(reply.data->size()) + " data bytes" : std::string()));
    if (reply.data) write(out, Endpoint::BulkIn, dataContainer(operation_.code, r.transaction, *reply.data));
    write(out, Endpoint::BulkIn, responseContainer(r));
    for (const Response& e : reply.events) {
        write(out, Endpoint::Interrupt, eventContainer(e));
        // Kept for a later Get Extended Event Data; when a reply has several events, the last one
        // stays.
        lastEvent_ = e;
    }
}

Output& Responder::protocolError(Output& out, const std::string& why) {
    out.refusals.push_back("refused: " + why + ": bulk IN and OUT halted");
    // The reply is dropped on purpose: the halt tells the host of the failure, and no response
    // container is written.
    if (phase_ == Phase::AwaitData) camera_.refuse(operation_, rc::kTransactionCancelled);
    phase_ = Phase::AwaitCommand;
    pending_.clear();
    out.actions.push_back(Action{Action::Kind::Halt, Endpoint::BulkOut, {}});
    out.actions.push_back(Action{Action::Kind::Halt, Endpoint::BulkIn, {}});
    // Held until the host asks for the device status, which then names these two endpoints.
    haltedStatus_ = std::vector<uint8_t>{addresses_.bulkIn, addresses_.bulkOut};
    return out;
}

// Takes bytes in pieces of any size; ended marks the end of the host's transfer. The header is
// checked as soon as it is complete, so a wrong type or an excessive length is refused without
// waiting for the rest.
Output Responder::bulkOut(std::span<const uint8_t> bytes, bool ended) {
    Output out;
    // A zero-length packet ends a container whose length is a multiple of the packet size.
    if (bytes.empty() && pending_.empty()) return out;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    const std::optional<ContainerHeader> h = peekContainer(pending_);
    if (!h) {
        if (ended) protocolError(out, "a transfer of " + std::to_string(pending_.size()) + " bytes, shorter than a container header");
        return out;
    }
    const bool awaitingData = phase_ == Phase::AwaitData;
    const uint16_t due = awaitingData ? container::kData : container::kCommand;
    if (h->type != due)
        return protocolError(out, std::string(typeName(h->type)) + " where " + typeName(due) + " was due");
    const std::size_t least = container::kHeaderBytes;
    const std::size_t most = awaitingData ? container::kMaxDataBytes : container::kMaxCommandBytes;
    // A command must hold whole 4-byte parameters, because takeContainer() reads it in steps of 4.
    // Data may have any length.
    if (h->length < least || h->length > most || (!awaitingData && h->length % 4 != 0))
        return protocolError(out, std::string(typeName(h->type)) + " of length " + std::to_string(h->length));
    if (awaitingData && (h->code != operation_.code || h->transaction != operation_.transaction))
        return protocolError(out, "a data container for " + hex4(h->code) + " transaction " + std::to_string(h->transaction) +
                                      " within " + describeOperation(operation_));
    // A cut command halts the pipes, but cut data belongs to a known operation and so can be
    // answered. A length of 112 with 62 bytes held is logged as 50 of 100 bytes.
    if (pending_.size() < h->length) {
        if (!ended) return out;
        if (!awaitingData)
            return protocolError(out, "a command container of " + std::to_string(h->length) + " bytes cut after " +
                                          std::to_string(pending_.size()));
        out.refusals.push_back("refused: the data phase of transaction " + std::to_string(operation_.transaction) +
                               " ended after " + std::to_string(pending_.size() - container::kHeaderBytes) + " of its " +
                               std::to_string(h->length - container::kHeaderBytes) + " bytes");
        phase_ = Phase::AwaitCommand;
        pending_.clear();
        answer(out, camera_.refuse(operation_, rc::kIncompleteTransfer));
        return out;
    }
    if (pending_.size() > h->length)
        return protocolError(out, "a transfer of " + std::to_string(pending_.size()) + " bytes carries " +
                                      typeName(h->type) + " of " + std::to_string(h->length));
    // The container runs as soon as its length is reached, even if ended is still false. pending_
    // is emptied first, so a zero-length packet that follows is ignored at the top of bulkOut().
    const Bytes whole = std::move(pending_);
    pending_.clear();
    takeContainer(out, whole);
    return out;
}

void Responder::takeContainer(Output& out, std::span<const uint8_t> whole) {
    // Relies on bulkOut() having checked the header, the length, and that the type fits the phase;
    // a data container therefore always belongs to operation_.
    const ContainerHeader h = *peekContainer(whole);
    if (h.type == container::kData) {
        phase_ = Phase::AwaitCommand;
        answer(out, camera_.operate(operation_, whole.subspan(container::kHeaderBytes)));
        return;
    }
    Operation o;
    o.code = h.code;
    o.transaction = h.transaction;
    for (std::size_t at = container::kHeaderBytes; at < whole.size(); at += 4) o.params.push_back(get32(whole, at));
    out.trace.push_back("> " + describeOperation(o));
    // A Cancel kept in advance applies to the next command alone. If 7 was cancelled and 8 comes
    // next, 8 runs and the mark is gone.
    const std::optional<uint32_t> cancelled = std::exchange(cancelledAhead_, std::nullopt);
    operation_ = std::move(o);
    if (cancelled == operation_.transaction) {
        camera_.refuse(operation_, rc::kTransactionCancelled);
        out.refusals.push_back("transaction " + std::to_string(*cancelled) + " cancelled by the host before it came");
        return;
    }
    // The answer waits for the data container, which comes back through the branch above.
    if (Camera::takesData(operation_)) {
        phase_ = Phase::AwaitData;
        return;
    }
    answer(out, camera_.operate(operation_));
}

// Covers just the two class requests that change state from the host's side, each with its exact
// data length; control() relies on it for both.
bool Responder::acceptsSetup(const Setup& s) const {
    if (s.requestType != request::kTypeClassInterfaceOut) return false;
    return (s.request == request::kCancel && s.length == request::kCancelBytes) ||
           (s.request == request::kDeviceReset && s.length == 0);
}

ControlAnswer Responder::control(const Setup& s, std::span<const uint8_t> data) {
    ControlAnswer a;
    if (s.requestType == request::kTypeClassInterfaceIn && s.request == request::kGetDeviceStatus) {
        // Halted endpoints are reported once: a host clears them and asks again.
        const std::vector<uint8_t> halted = haltedStatus_.value_or(std::vector<uint8_t>{});
        // The length counts itself and the code: 4 bytes with nothing halted, 4 + 4 * 2 = 12 after
        // a protocol error.
        put16(a.data, static_cast<uint16_t>(4 + 4 * halted.size()));
        put16(a.data, halted.empty() ? rc::kOk : rc::kTransactionCancelled);
        for (uint8_t address : halted) put32(a.data, address);
        haltedStatus_.reset();
    } else if (s.requestType == request::kTypeClassInterfaceIn && s.request == request::kGetExtendedEventData) {
        if (!lastEvent_) {
            a.stall = true;
            return a;
        }
        // Code, transaction and parameter count take 8 bytes, then each parameter takes 6, its
        // size before its value. An event with one parameter gives 14 bytes.
        put16(a.data, lastEvent_->code);
        put32(a.data, lastEvent_->transaction);
        put16(a.data, static_cast<uint16_t>(lastEvent_->params.size()));
        for (uint32_t p : lastEvent_->params) {
            put16(a.data, 4);
            put32(a.data, p);
        }
    } else if (acceptsSetup(s) && s.request == request::kCancel) {
        // The size is tested first, so the reads of the code and the transaction stay within data.
        if (data.size() != request::kCancelBytes || get16(data, 0) != request::kCancelCode) {
            a.output.refusals.push_back("refused: a Cancel request without its 0x4001 code: ignored");
            return a;
        }
        const uint32_t t = get32(data, 2);
        a.output.trace.push_back("> Cancel of transaction " + std::to_string(t));
        // During the data phase the operation has not run yet, so it is dropped here without a
        // response container. In the next case it has already run, and only output still waiting
        // can be held back.
        if (phase_ == Phase::AwaitData && t == operation_.transaction) {
            camera_.refuse(operation_, rc::kTransactionCancelled);
            phase_ = Phase::AwaitCommand;
            pending_.clear();
            a.output.refusals.push_back("transaction " + std::to_string(t) + " cancelled by the host");
        } else if (t == operation_.transaction) {
            a.output.refusals.push_back("transaction " + std::to_string(t) + " cancelled by the host while answered");
        } else {
            // Its command may still be on its way: the bulk side reads it after this.
            cancelledAhead_ = t;
            a.output.refusals.push_back("Cancel of transaction " + std::to_string(t) +
                                        ", which is not under way: kept for the next command");
            // Returns before the epoch changes, because output still waiting belongs to another
            // transaction.
            return a;
        }
        ++epoch_;  // what is still to be written for it is dropped
    } else if (acceptsSetup(s) && s.request == request::kDeviceReset) {
        a.output.trace.push_back("> Device Reset");
        // Must come before reset(), which replaces the camera and with it the session number to be
        // logged.
        if (camera_.sessionOpen() || phase_ != Phase::AwaitCommand || !pending_.empty())
            a.output.refusals.push_back("Device Reset by the host: session " + std::to_string(camera_.session()) + " closed");
        reset();
        // reset() itself keeps the last event; only a Device Reset from the host forgets it.
        lastEvent_.reset();
        a.output.actions.push_back(Action{Action::Kind::ClearHalt, Endpoint::BulkIn, {}});
        a.output.actions.push_back(Action{Action::Kind::ClearHalt, Endpoint::BulkOut, {}});
    } else {
        a.stall = true;
        return a;
    }
    // The host gets no more than it asked for. A 12-byte status requested with length 4 is cut to
    // its first 4 bytes, whose length field still says 12.
    if (a.data.size() > s.length) a.data.resize(s.length);
    return a;
}

// A new Camera drops the session, and the raised epoch marks earlier output as stale. Packet size
// and endpoint addresses stay, as they come from configure().
void Responder::reset() {
    camera_ = Camera(*model_);
    cancelledAhead_.reset();
    phase_ = Phase::AwaitCommand;
    pending_.clear();
    haltedStatus_.reset();
    ++epoch_;
}

}  // namespace serve::usb
