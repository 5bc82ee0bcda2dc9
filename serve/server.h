// The PTP/IP responder: listeners, connections and their pairing, over standalone
// Asio. Each Init Command Request opens a command connection with its own Camera
// (session state); the Init Event Request naming its connection number joins the
// event connection to it. Both connections may come to the same port.
//
// The protocol of each connection is serve/connection.h's, without a socket; this
// layer moves its bytes and arms its timer. Refused input never reaches another
// connection: a connection that breaks the protocol is answered (Init Fail, or the
// PTP response code) or closed, and each refusal is logged in one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serve/camera.h"
#include "serve/connection.h"

namespace serve {

struct ServerOptions {
    // More connections than this at once (command and event ones together) are
    // answered with Init Fail "busy" and closed.
    std::size_t maxConnections = 256;
    // Every connection's timeouts, write budget and --verbose (serve/connection.h).
    ConnectionLimits limits;
    unsigned threads = 0;  // 0: one per core, at most 16
    // Where log lines go (no newline, control characters escaped); default: stderr.
    std::function<void(const std::string&)> log;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves `model` (which must outlive the server) on host:port, every address a
    // host name has (an address, or a name such as localhost); port 0 takes an
    // ephemeral port. Returns the port bound. Throws std::system_error.
    uint16_t listen(const Model& model, const std::string& host, uint16_t port);
    // Runs the I/O threads; returns at once.
    void start();
    // Until SIGINT or SIGTERM, then stop(); returns the signal number.
    int runUntilSignal();
    // Closes the listeners and every connection, joins the threads.
    void stop();

    std::size_t connections() const;  // open now

    struct Impl;  // the connections reach it too

private:
    std::unique_ptr<Impl> impl_;
};

// host:port as the server prints it, an IPv6 address in brackets ("[::1]:15740").
std::string formatAddress(const std::string& host, uint16_t port);

}  // namespace serve
