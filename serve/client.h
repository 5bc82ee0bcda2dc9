// A small blocking PTP/IP initiator over Asio: the project's own client of
// `camdb serve`, for the tests, the load test, the benchmark and the demo. Every
// wait is bounded; a timeout or a broken answer throws ClientError.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "serve/ptpip.h"

namespace serve {

struct ClientError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One raw TCP connection: packets out and in.
class PacketSocket {
public:
    PacketSocket(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    ~PacketSocket();
    PacketSocket(PacketSocket&&) noexcept;
    PacketSocket& operator=(PacketSocket&&) noexcept;

    void send(std::span<const uint8_t> bytes);
    // The next packet: its header and payload. Throws on timeout or a closed connection.
    std::pair<Header, Bytes> receive();
    // True when the responder closed the connection (reads end) within the timeout.
    bool closedByPeer();
    void setTimeout(std::chrono::milliseconds timeout);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct Transaction {
    Response response;
    std::optional<Bytes> data;  // the data-in phase, when there was one
};

class Client {
public:
    // Connects the command connection, then the event connection (to eventPort, or
    // the same port), with the whole PTP/IP initialisation.
    Client(const std::string& host, uint16_t port, std::optional<uint16_t> eventPort = std::nullopt,
           std::chrono::milliseconds timeout = std::chrono::milliseconds(2500));

    uint32_t connectionNumber() const { return connection_; }
    const std::string& responderName() const { return responderName_; }
    const std::array<uint8_t, 16>& responderGuid() const { return guid_; }

    // One operation with the next transaction ID (0 for OpenSession's, as PTP asks),
    // its data-out phase when `dataOut` is given.
    Transaction transact(uint16_t code, std::vector<uint32_t> params = {},
                         const std::optional<Bytes>& dataOut = std::nullopt);
    // The same with a transaction ID of the caller's.
    Transaction transactAs(uint32_t transaction, uint16_t code, std::vector<uint32_t> params = {},
                           const std::optional<Bytes>& dataOut = std::nullopt);
    // The next event, or none within the timeout.
    std::optional<Response> event(std::chrono::milliseconds timeout);

    PacketSocket& command() { return command_; }
    PacketSocket& events() { return events_; }

private:
    // In this order: the event connection's set-up reads what the command
    // connection's wrote.
    PacketSocket command_;
    uint32_t connection_ = 0;
    std::string responderName_;
    std::array<uint8_t, 16> guid_{};
    PacketSocket events_;
    uint32_t nextTransaction_ = 0;
};

}  // namespace serve
