#include "serve/server.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "serve/connection.h"

namespace serve {

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kWriteChunk = 16 * 1024;

std::string addressText(const asio::ip::address& a) {
    return a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
}

}  // namespace

struct Listener {
    const Model* model;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    AcceptBackoff backoff;
    Listener(const Model& m, asio::io_context& io) : model(&m), acceptor(io), pause(io) {}
};

class Link;

struct Server::Impl {
    ServerOptions options;
    // One context per I/O thread, each connection on one of them, so that the
    // threads do not contend for one scheduler; the listeners are on the first.
    std::vector<std::unique_ptr<asio::io_context>> pool;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::atomic<std::size_t> nextContext{0};
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<Listener>> listeners;
    Pairings pairings;

    mutable std::mutex mutex;  // guards what follows
    std::set<std::shared_ptr<Link>> open;
    bool stopping = false;

    std::mutex logMutex;
    void log(const std::string& line) {
        const std::string safe = escapeLogLine(line);
        std::lock_guard lock(logMutex);
        if (options.log) {
            options.log(safe);
        } else {
            std::fprintf(stderr, "%s\n", safe.c_str());
            std::fflush(stderr);
        }
    }

    explicit Impl(ServerOptions o) : options(std::move(o)) {
        unsigned n = options.threads;
        if (n == 0) {
            n = std::thread::hardware_concurrency();
            if (n == 0) n = 1;
            if (n > 16) n = 16;
        }
        for (unsigned i = 0; i < n; ++i) pool.push_back(std::make_unique<asio::io_context>(1));
    }
    asio::io_context& listenerContext() { return *pool.front(); }
    asio::io_context& nextConnectionContext() { return *pool[nextContext++ % pool.size()]; }
    void accept(const std::shared_ptr<Listener>& listener);
    void refuseBusy(tcp::socket socket);
};

// One TCP connection: moves bytes between its socket and its Connection, and arms
// the one timer the Connection asks for. Everything of it runs on its strand.
class Link : public std::enable_shared_from_this<Link> {
public:
    Link(Server::Impl& server, const Model& model, tcp::socket socket)
        : server_(server), model_(model), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

    void start() {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            std::error_code ec;
            const tcp::endpoint peer = self->socket_.remote_endpoint(ec);
            const std::string host = ec ? "?" : peer.address().to_string();
            const std::string name = ec ? "?" : addressText(peer.address()) + ":" + std::to_string(peer.port());
            if (self->server_.options.limits.verbose) self->server_.log("camdb serve: " + name + ": connected");
            self->connection_.emplace(self->model_, self->server_.pairings, self->weak_from_this(), name, host,
                                      self->server_.options.limits, Clock::now());
            self->pump();
        });
    }

    // From any thread: the server stops, or the other connection of the session ended.
    void endSoon() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->connection_) self->carry(self->connection_->end("", Clock::now()));
        });
    }

    // From the command connection's strand: an event of its session.
    void eventSoon(Response e) {
        asio::post(socket_.get_executor(), [self = shared_from_this(), e = std::move(e)] {
            if (self->connection_) self->carry(self->connection_->event(e, Clock::now()));
        });
    }

private:
    void carry(Actions actions) {
        for (const std::string& line : actions.log) server_.log(line);
        if (!actions.events.empty()) {
            if (const std::shared_ptr<Link> event = peer_.lock())
                for (Response& e : actions.events) event->eventSoon(std::move(e));
        }
        if (actions.joined) {
            // The command connection hears of its event connection on its own strand.
            if (const std::shared_ptr<Link> command = std::static_pointer_cast<Link>(actions.joined->lock())) {
                peer_ = command;
                asio::post(command->socket_.get_executor(),
                           [command, event = weak_from_this()] { command->peer_ = event; });
            }
        }
        pump();
    }

    // Does what the Connection's state asks: write, read, wait, or close. A closed
    // connection with nothing left to write closes its socket at once, a write
    // under way or not (it writes a copy).
    void pump() {
        if (finished_) return;
        Connection& c = *connection_;
        if (c.closed() && c.pendingBytes() == 0) return finish();
        if (!writing_ && c.pendingBytes() != 0) startWrite();
        if (!reading_ && c.reading()) startRead();
        armTimer(c.deadline());
    }

    void startRead() {
        reading_ = true;
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const std::error_code& ec,
                                                                                  std::size_t n) {
            self->reading_ = false;
            if (self->finished_) return;
            Connection& c = *self->connection_;
            if (!ec) return self->carry(c.received(std::span<const uint8_t>(self->chunk_.data(), n), Clock::now()));
            const bool orderly = ec == asio::error::eof || ec == asio::error::connection_reset;
            self->carry(c.dropped(orderly ? "" : ec.message(), Clock::now()));
        });
    }

    void startWrite() {
        // A copy: the Connection may queue more, or give up its output, while the
        // socket writes.
        writeBuffer_.clear();
        connection_->handOver(writeBuffer_, kWriteChunk);
        writing_ = true;
        asio::async_write(socket_, asio::buffer(writeBuffer_), [self = shared_from_this()](const std::error_code& ec,
                                                                                           std::size_t n) {
            self->writing_ = false;
            if (self->finished_) return;
            Connection& c = *self->connection_;
            if (ec) return self->carry(c.dropped(ec.message(), Clock::now()));
            self->carry(c.wrote(n, Clock::now()));
        });
    }

    // The timer is moved only to an earlier time: one that fires before the
    // Connection's deadline finds nothing due and is armed again, which costs less
    // than re-arming at every packet (a deadline moves with each one).
    void armTimer(std::optional<TimePoint> deadline) {
        if (!deadline || (armed_ && *armed_ <= *deadline)) return;
        armed_ = deadline;
        timer_.expires_at(*deadline);
        timer_.async_wait([self = shared_from_this()](const std::error_code& ec) {
            if (ec || self->finished_) return;
            self->armed_.reset();
            self->carry(self->connection_->expire(Clock::now()));
        });
    }

    void finish() {
        if (finished_) return;
        finished_ = true;
        std::error_code ignored;
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        {
            std::lock_guard lock(server_.mutex);
            server_.open.erase(shared_from_this());
        }
        // A session is its two connections: the other one ends with it.
        if (const std::shared_ptr<Link> peer = peer_.lock()) peer->endSoon();
    }

    Server::Impl& server_;
    const Model& model_;
    tcp::socket socket_;  // on its own strand: every handler of this Link runs there
    asio::steady_timer timer_;
    std::optional<TimePoint> armed_;
    std::optional<Connection> connection_;
    std::weak_ptr<Link> peer_;  // the other connection of the session
    std::array<uint8_t, kReadChunk> chunk_{};
    Bytes writeBuffer_;
    bool reading_ = false;
    bool writing_ = false;
    bool finished_ = false;
};

void Server::Impl::refuseBusy(tcp::socket socket) {
    std::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    log("camdb serve: " +
        (peerError ? std::string("?") : addressText(peer.address()) + ":" + std::to_string(peer.port())) +
        ": refused: the limit of " + std::to_string(options.maxConnections) + " connections is reached");
    auto fail = std::make_shared<Bytes>(initFail(packet::kFailBusy));
    auto s = std::make_shared<tcp::socket>(std::move(socket));
    asio::async_write(*s, asio::buffer(*fail), [s, fail](const std::error_code&, std::size_t) {
        std::error_code ignored;
        s->shutdown(tcp::socket::shutdown_both, ignored);
        s->close(ignored);
    });
}

void Server::Impl::accept(const std::shared_ptr<Listener>& listener) {
    listener->acceptor.async_accept(
        asio::make_strand(nextConnectionContext()), [this, listener](const std::error_code& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !listener->acceptor.is_open()) return;
            if (ec) {
                // Out of descriptors (or buffers) the next accept fails at once too:
                // pause, while the connections already open are served.
                const milliseconds pause = listener->backoff.failed();
                log("camdb serve: accept failed: " + ec.message() + " (" + std::to_string(listener->backoff.failures()) +
                    " in a row); accepting again in " + std::to_string(pause.count()) + " ms");
                listener->pause.expires_after(pause);
                listener->pause.async_wait([this, listener](const std::error_code& waited) {
                    if (!waited) accept(listener);
                });
                return;
            }
            listener->backoff.succeeded();
            std::shared_ptr<Link> link;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                if (open.size() < options.maxConnections) {
                    link = std::make_shared<Link>(*this, *listener->model, std::move(socket));
                    open.insert(link);
                }
            }
            if (link) link->start();
            else refuseBusy(std::move(socket));
            accept(listener);
        });
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() { stop(); }

uint16_t Server::listen(const Model& model, const std::string& host, uint16_t port) {
    tcp::resolver resolver(impl_->listenerContext());
    const tcp::resolver::results_type found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service);
    // Every address the name has (localhost: 127.0.0.1 and ::1) on the one port;
    // an address this machine cannot bind (no IPv6, say) is left out when another binds.
    std::error_code lastError;
    uint16_t bound = port;
    std::vector<std::shared_ptr<Listener>> added;
    for (const auto& entry : found) {
        tcp::endpoint endpoint = entry.endpoint();
        if (bound != 0) endpoint.port(bound);
        auto listener = std::make_shared<Listener>(model, impl_->listenerContext());
        std::error_code ec;
        listener->acceptor.open(endpoint.protocol(), ec);
        if (!ec) listener->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec && endpoint.address().is_v6()) listener->acceptor.set_option(asio::ip::v6_only(true), ec);
        if (!ec) listener->acceptor.bind(endpoint, ec);
        if (!ec) listener->acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            lastError = ec;
            continue;
        }
        bound = listener->acceptor.local_endpoint().port();
        added.push_back(listener);
    }
    if (added.empty()) throw std::system_error(lastError ? lastError : std::make_error_code(std::errc::invalid_argument));
    for (const std::shared_ptr<Listener>& l : added) {
        impl_->listeners.push_back(l);
        impl_->accept(l);
    }
    return bound;
}

void Server::start() {
    if (!impl_->threads.empty()) return;
    for (const std::unique_ptr<asio::io_context>& io : impl_->pool) {
        impl_->work.push_back(asio::make_work_guard(*io));
        impl_->threads.emplace_back([&context = *io] { context.run(); });
    }
}

int Server::runUntilSignal() {
    // Blocked before the I/O threads start, so that only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    start();
    int received = 0;
    sigwait(&signals, &received);
    stop();
    return received;
}

void Server::stop() {
    if (!impl_) return;
    std::vector<std::shared_ptr<Link>> open;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping && impl_->threads.empty()) return;
        impl_->stopping = true;
        open.assign(impl_->open.begin(), impl_->open.end());
    }
    for (const std::shared_ptr<Listener>& l : impl_->listeners)
        asio::post(impl_->listenerContext(), [l] {
            std::error_code ignored;
            l->acceptor.close(ignored);
            l->pause.cancel();
        });
    for (const std::shared_ptr<Link>& link : open) link->endSoon();
    impl_->work.clear();
    if (impl_->threads.empty()) {
        for (const std::unique_ptr<asio::io_context>& io : impl_->pool) io->run();  // never started: the closes run here
    } else {
        for (std::thread& t : impl_->threads) t.join();
        impl_->threads.clear();
    }
}

std::size_t Server::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open.size();
}

std::string formatAddress(const std::string& host, uint16_t port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace serve
