/*
 * Speaks the initiator's side of PTP/IP over two TCP connections, one for commands and one for
 * events. PacketSocket starts an asynchronous asio operation, blocks until it ends or times out,
 * and splits incoming bytes into header and payload. Client performs the handshake while it is
 * being constructed, then sends requests and gathers the data phase and response that follow.
 * Timeouts, socket errors and unexpected packets surface as ClientError, except where a timeout is
 * itself an answer.
 */
#include "serve/client.h"

#include <asio.hpp>

namespace serve {

using asio::ip::tcp;

struct PacketSocket::Impl {
    asio::io_context io;
    // Built from io, so it has to be declared after it; members are destroyed in reverse, which
    // also closes the socket before its context goes.
    tcp::socket socket{io};
    std::chrono::milliseconds timeout;

    // Runs one asynchronous operation to its end or the timeout.
    void await(const char* what) {
        // A context that ran out of work stays stopped, and run_for() would then return at once
        // without running the new operation.
        io.restart();
        io.run_for(timeout);
        // The context stops by itself once the operation's handler has run, so one that is not
        // stopped means the time ran out first.
        if (!io.stopped()) {
            std::error_code ignored;
            socket.cancel(ignored);
            io.restart();
            // Runs the cancelled operation's handler before throwing. The handlers write to local
            // variables of the calling function, which are gone once the exception unwinds it.
            io.run();
            throw ClientError(std::string("timed out: ") + what);
        }
    }

    void readExactly(uint8_t* into, std::size_t n, const char* what) {
        std::error_code result;
        // Completes only when all n bytes are in or an error occurs, so a connection that ends
        // partway is an error. The timeout covers the whole read, not each piece.
        asio::async_read(socket, asio::buffer(into, n), [&](const std::error_code& ec, std::size_t) { result = ec; });
        await(what);
        if (result) throw ClientError(std::string(what) + ": " + result.message());
    }
};

PacketSocket::PacketSocket(const std::string& host, uint16_t port, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
    impl_->timeout = timeout;
    std::error_code result;
    const tcp::endpoint endpoint(asio::ip::make_address(host), port);
    impl_->socket.async_connect(endpoint, [&](const std::error_code& ec) { result = ec; });
    impl_->await("connect");
    if (result) throw ClientError("connect to " + host + ":" + std::to_string(port) + ": " + result.message());
    // Turns off the delay TCP may put on small writes, which would slow an exchange of short
    // requests and replies.
    impl_->socket.set_option(tcp::no_delay(true));
}

// These are defined here because destroying or moving the unique_ptr's Impl needs the complete
// type, which only this source has.
PacketSocket::~PacketSocket() = default;
PacketSocket::PacketSocket(PacketSocket&&) noexcept = default;
PacketSocket& PacketSocket::operator=(PacketSocket&&) noexcept = default;

void PacketSocket::send(std::span<const uint8_t> bytes) {
    std::error_code result;
    asio::async_write(impl_->socket, asio::buffer(bytes.data(), bytes.size()),
                      [&](const std::error_code& ec, std::size_t) { result = ec; });
    impl_->await("send");
    if (result) throw ClientError("send: " + result.message());
}

std::pair<Header, Bytes> PacketSocket::receive() {
    std::array<uint8_t, packet::kHeaderBytes> head{};
    impl_->readExactly(head.data(), head.size(), "packet header");
    const Header h = *peekHeader(head);
    // The length counts the header itself. The lower bound keeps the subtraction below from
    // wrapping around, and the upper one limits what a peer can make this side allocate; a length
    // of exactly kHeaderBytes is a packet with an empty payload.
    if (h.length < packet::kHeaderBytes || h.length > packet::kMaxPacketBytes)
        throw ClientError("the responder sent a packet of length " + std::to_string(h.length));
    Bytes payload(h.length - packet::kHeaderBytes);
    if (!payload.empty()) impl_->readExactly(payload.data(), payload.size(), "packet payload");
    return {h, std::move(payload)};
}

// Waits up to the timeout for the connection to end. Silence until then, or a byte arriving, gives
// false; an error with nothing read, such as end of file, gives true. A byte that does arrive is
// consumed.
bool PacketSocket::closedByPeer() {
    uint8_t byte = 0;
    std::error_code result;
    std::size_t got = 0;
    impl_->socket.async_read_some(asio::buffer(&byte, 1), [&](const std::error_code& ec, std::size_t n) {
        result = ec;
        got = n;
    });
    try {
        impl_->await("close");
    } catch (const ClientError&) {
        return false;
    }
    return result && got == 0;
}

void PacketSocket::setTimeout(std::chrono::milliseconds timeout) { impl_->timeout = timeout; }

void PacketSocket::close() {
    std::error_code ignored;
    impl_->socket.close(ignored);
}

// The whole handshake runs inside the initialiser of events_, since the event connection needs the
// number from the command connection's ack. Members are initialised in declaration order, so
// command_ and the members filled here must be declared ahead of events_.
Client::Client(const std::string& host, uint16_t port, std::optional<uint16_t> eventPort,
               std::chrono::milliseconds timeout)
    : command_(host, port, timeout), events_([&] {
          std::array<uint8_t, 16> guid{'c', 'a', 'm', 'd', 'b', ' ', 'c', 'l', 'i', 'e', 'n', 't'};
          command_.send(initCommandRequest(guid, "camdb client"));
          auto [h, payload] = command_.receive();
          if (h.type == packet::kInitFail)
              throw ClientError("Init Fail, reason " + std::to_string(payload.size() >= 4 ? get32(payload, 0) : 0));
          // The shortest ack is 26 bytes: connection number 4, GUID 16, an empty name's terminator
          // 2 and the version 4.
          if (h.type != packet::kInitCommandAck || payload.size() < 4 + 16 + 2 + 4)
              throw ClientError("no Init Command Ack");
          connection_ = get32(payload, 0);
          std::copy(payload.begin() + 4, payload.begin() + 20, guid_.begin());
          // The name is a run of 16-bit units between the GUID and the last four bytes. In a
          // 30-byte payload the units at 20, 22 and 24 are read and the loop stops before 26, even
          // without a terminating zero.
          for (std::size_t at = 20; at + 2 <= payload.size() - 4; at += 2) {
              const uint16_t c = get16(payload, at);
              if (c == 0) break;
              responderName_ += static_cast<char>(c <= 0xFF ? c : '?');
          }
          PacketSocket events(host, eventPort.value_or(port), timeout);
          events.send(initEventRequest(connection_));
          auto [eh, ep] = events.receive();
          if (eh.type != packet::kInitEventAck) throw ClientError("no Init Event Ack");
          return events;
      }()) {}

Transaction Client::transact(uint16_t code, std::vector<uint32_t> params, const std::optional<Bytes>& dataOut) {
    // OpenSession goes out with ID 0 and the next operation with 1, which is the number Camera
    // expects after it.
    if (code == op::kOpenSession) nextTransaction_ = 0;
    const uint32_t transaction = nextTransaction_;
    nextTransaction_ = transaction + 1;
    return transactAs(transaction, code, std::move(params), dataOut);
}

// Uses the ID exactly as given and leaves nextTransaction_ alone, so a caller can send one that is
// out of sequence.
Transaction Client::transactAs(uint32_t transaction, uint16_t code, std::vector<uint32_t> params,
                               const std::optional<Bytes>& dataOut) {
    Operation o;
    o.code = code;
    o.transaction = transaction;
    o.params = std::move(params);
    o.dataPhase = dataOut ? packet::kDataOut : packet::kNoDataOrDataIn;
    Bytes out = operationRequest(o);
    if (dataOut) {
        const Bytes data = dataPhase(transaction, *dataOut);
        out.insert(out.end(), data.begin(), data.end());
    }
    command_.send(out);
    Transaction t;
    // At most a data phase precedes the response: Start Data is collected and the loop goes round
    // again, and the Operation Response ends it.
    for (;;) {
        auto [h, payload] = command_.receive();
        if (h.type == packet::kStartData) {
            const Parsed<StartData> s = parseStartData(payload);
            if (!s || s.value->transaction != transaction) throw ClientError("bad Start Data");
            // The responder is held to what it announced, and to a cap: a data phase
            // is never taken in beyond either.
            if (s.value->total > packet::kMaxDataPhaseBytes)
                throw ClientError("Start Data announces " + std::to_string(s.value->total) +
                                  " bytes, above the limit of " + std::to_string(packet::kMaxDataPhaseBytes));
            Bytes data;
            for (;;) {
                auto [dh, dp] = command_.receive();
                const Parsed<DataChunk> c = parseDataChunk(dp);
                if ((dh.type != packet::kData && dh.type != packet::kEndData) || !c ||
                    c.value->transaction != transaction)
                    throw ClientError("bad data packet");
                // The subtraction cannot wrap, because this same check kept data.size() within the
                // total for the earlier chunks. With a total of 10 and 8 bytes held, a chunk of 3
                // is refused.
                if (c.value->bytes.size() > s.value->total - data.size())
                    throw ClientError("the data phase carries more than Start Data's " +
                                      std::to_string(s.value->total) + " bytes");
                data.insert(data.end(), c.value->bytes.begin(), c.value->bytes.end());
                // End Data may carry bytes of its own, so it is appended before the loop ends.
                if (dh.type == packet::kEndData) break;
            }
            if (data.size() != s.value->total) throw ClientError("data phase length differs from Start Data's");
            t.data = std::move(data);
            continue;
        }
        if (h.type != packet::kOperationResponse) throw ClientError("expected Operation Response");
        const Parsed<Response> r = parseResponse(payload);
        if (!r) throw ClientError(r.problem);
        t.response = *r.value;
        return t;
    }
}

std::optional<Response> Client::event(std::chrono::milliseconds timeout) {
    // The new timeout stays on the event socket after this call, and it applies to the header and
    // the payload separately.
    events_.setTimeout(timeout);
    try {
        auto [h, payload] = events_.receive();
        if (h.type != packet::kEvent) throw ClientError("expected Event");
        const Parsed<Response> e = parseResponse(payload);
        if (!e) throw ClientError(e.problem);
        return *e.value;
    } catch (const ClientError& e) {
        // Recognises a timeout by the start of the message that await() writes, so the two texts
        // must change together. No event in time gives none; other failures are thrown on.
        if (std::string_view(e.what()).starts_with("timed out")) return std::nullopt;
        throw;
    }
}

}  // namespace serve
