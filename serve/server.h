// The PTP/IP responder: listeners, connections and their pairing, over standalone
// Asio. Each Init Command Request opens a command connection with its own Camera
// (session state); the Init Event Request naming its connection number joins the
// event connection to it. Both connections may come to the same port.
//
// Refused input never reaches another connection: a connection that breaks the
// protocol is answered (Init Fail, or the PTP response code) or closed, and each
// refusal is logged in one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serve/camera.h"

namespace serve {

struct ServerOptions {
    // More connections than this at once (command and event ones together) are
    // answered with Init Fail "busy" and closed.
    std::size_t maxConnections = 256;
    // A packet that has begun must be whole within this time, a new connection
    // must send its first one, and each answer must be taken by the initiator.
    std::chrono::milliseconds packetTimeout{5000};
    // A connection with no packet under way for this long is closed; 0: never.
    std::chrono::milliseconds idleTimeout{0};
    bool verbose = false;  // every request and response, one line each
    unsigned threads = 0;  // 0: one per core, at most 16
    // Where log lines go (no newline); default: stderr.
    std::function<void(const std::string&)> log;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves `model` (which must outlive the server) on address:port; port 0 takes an
    // ephemeral port. Returns the port bound. Throws std::system_error.
    uint16_t listen(const Model& model, const std::string& address, uint16_t port);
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

}  // namespace serve
