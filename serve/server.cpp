#include "serve/server.h"

#include "serve/transactions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace serve {

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Events waiting for a slow reader of the event connection beyond this are dropped
// (and logged), so that a client that never reads cannot grow the queue.
constexpr std::size_t kMaxQueuedEvents = 256;
constexpr std::size_t kReadChunk = 64 * 1024;

std::string hex4(uint32_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

}  // namespace

struct Listener;
class Connection;

struct Server::Impl {
    ServerOptions options;
    // One context per I/O thread, each connection on one of them, so that the
    // threads do not contend for one scheduler; the listeners are on the first.
    std::vector<std::unique_ptr<asio::io_context>> pool;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::atomic<std::size_t> nextContext{0};
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<Listener>> listeners;

    mutable std::mutex mutex;  // guards what follows
    std::set<std::shared_ptr<Connection>> open;
    std::map<uint32_t, std::weak_ptr<Connection>> awaitingEvents;  // connection number -> command connection
    uint32_t nextConnectionNumber = 1;
    bool stopping = false;

    std::mutex logMutex;
    void log(const std::string& line) {
        std::lock_guard lock(logMutex);
        if (options.log) {
            options.log(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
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
};

struct Listener {
    const Model* model;
    tcp::acceptor acceptor;
    Listener(const Model& m, asio::io_context& io) : model(&m), acceptor(io) {}
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Server::Impl& server, const Model& model, tcp::socket socket)
        : server_(server),
          model_(model),
          socket_(std::move(socket)),
          strand_(socket_.get_executor()),
          timer_(strand_),
          writeTimer_(strand_),
          transactions_(model) {
        std::error_code ec;
        const tcp::endpoint peer = socket_.remote_endpoint(ec);
        name_ = ec ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port());
        input_.reserve(kReadChunk);
    }

    void start() {
        asio::dispatch(strand_, [self = shared_from_this()] { self->readMore(); });
    }

    // From any thread.
    void closeSoon(std::string why) {
        asio::post(strand_, [self = shared_from_this(), why = std::move(why)] { self->close(why); });
    }

    // An event for the initiator, from the command connection's strand.
    void sendEvent(Bytes packet) {
        asio::post(strand_, [self = shared_from_this(), packet = std::move(packet)]() mutable {
            if (self->closed_) return;
            if (self->queuedEvents_ >= kMaxQueuedEvents) {
                self->log("event dropped: " + std::to_string(kMaxQueuedEvents) + " events wait unread");
                return;
            }
            ++self->queuedEvents_;
            self->send(std::move(packet), true);
        });
    }

    // The command connection this event connection joins, on the event strand.
    void joinCommand(std::weak_ptr<Connection> command) { peer_ = std::move(command); }

    bool isAwaitingEvents(const Model& model) const { return role_ == Role::Command && &model == &model_; }
    // Joins an event connection: on the command connection's strand.
    void joinEvent(std::weak_ptr<Connection> event) {
        asio::post(strand_, [self = shared_from_this(), event = std::move(event)] { self->peer_ = event; });
    }
    const std::string& name() const { return name_; }
    uint32_t number() const { return number_; }

private:
    enum class Role { Unknown, Command, Event };

    void log(const std::string& what) {
        std::string who = name_;
        if (number_ != 0) who += (role_ == Role::Event ? " event #" : " #") + std::to_string(number_);
        server_.log("camdb serve: " + who + ": " + what);
    }

    void armTimer() {
        // A connection that has not yet said what it is holds a slot for nothing:
        // it gets the packet's time for its first packet.
        const bool midPacket = !input_.empty() || role_ == Role::Unknown;
        const std::chrono::milliseconds limit = midPacket ? server_.options.packetTimeout : server_.options.idleTimeout;
        if (limit.count() <= 0) {
            timer_.cancel();
            return;
        }
        timer_.expires_after(limit);
        timer_.async_wait([self = shared_from_this(), midPacket, limit, generation = ++timerGeneration_](
                              const std::error_code& ec) {
            if (ec || self->closed_ || generation != self->timerGeneration_) return;
            const std::string ms = std::to_string(limit.count()) + " ms";
            if (!self->input_.empty())
                self->close("refused: silent for " + ms + " within a packet (" + std::to_string(self->input_.size()) +
                            " bytes of it came)");
            else if (midPacket)
                self->close("refused: no Init Command Request or Init Event Request within " + ms);
            else
                self->close("closed: idle for " + ms);
        });
    }

    void readMore() {
        if (closed_) return;
        if (writing_) {  // answers first: an initiator that does not read stops being read
            readAfterWrite_ = true;
            return;
        }
        armTimer();
        socket_.async_read_some(asio::buffer(chunk_), asio::bind_executor(strand_, [self = shared_from_this()](
                                                                                     const std::error_code& ec,
                                                                                     std::size_t n) {
                                    self->onRead(ec, n);
                                }));
    }

    void onRead(const std::error_code& ec, std::size_t n) {
        ++timerGeneration_;
        timer_.cancel();
        if (closed_) return;
        if (ec) {
            if (transactions_.midTransaction())
                close("refused: the connection dropped within transaction " +
                      std::to_string(transactions_.operation().transaction) + " (" +
                      operationName(transactions_.operation().code) + ", data phase under way)");
            else if (!input_.empty())
                close("refused: the connection dropped within a packet (" + std::to_string(input_.size()) +
                      " bytes of it came)");
            else
                // An initiator that goes between transactions, with or without a reset
                // (unread events make one), is no refusal.
                close(ec == asio::error::eof || ec == asio::error::connection_reset ? "" : "closed: " + ec.message());
            return;
        }
        input_.insert(input_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
        std::size_t used = 0;
        while (!closed_) {
            const std::span<const uint8_t> rest(input_.data() + used, input_.size() - used);
            const std::optional<Header> h = peekHeader(rest);
            if (!h) break;
            const std::string problem = headerProblem(*h);
            if (!problem.empty()) {
                close("refused: " + problem);
                return;
            }
            if (rest.size() < h->length) break;
            handle(h->type, rest.subspan(packet::kHeaderBytes, h->length - packet::kHeaderBytes));
            used += h->length;
        }
        if (closed_) return;
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(used));
        readMore();
    }

    void send(Bytes bytes, bool isEvent = false) {
        outbox_.push_back({std::move(bytes), isEvent});
        if (!writing_) writeNext();
    }

    void writeNext() {
        if (outbox_.empty() || closed_) {
            writing_ = false;
            if (closeAfterWrite_) {
                close(closeReason_);
                return;
            }
            if (readAfterWrite_) {
                readAfterWrite_ = false;
                readMore();
            }
            return;
        }
        writing_ = true;
        // An initiator that reads nothing would keep the write, and its slot, for
        // ever: it gets the packet's time to take each answer.
        const std::chrono::milliseconds limit = server_.options.packetTimeout;
        if (limit.count() > 0) {
            writeTimer_.expires_after(limit);
            writeTimer_.async_wait([self = shared_from_this(), limit, generation = ++writeGeneration_](
                                       const std::error_code& ec) {
                if (ec || self->closed_ || generation != self->writeGeneration_) return;
                self->close("refused: the initiator took no answer for " + std::to_string(limit.count()) +
                            " ms (it reads nothing)");
            });
        }
        asio::async_write(socket_, asio::buffer(outbox_.front().bytes),
                          asio::bind_executor(strand_, [self = shared_from_this()](const std::error_code& ec,
                                                                                    std::size_t) {
                              ++self->writeGeneration_;
                              self->writeTimer_.cancel();
                              if (self->outbox_.front().event) --self->queuedEvents_;
                              self->outbox_.pop_front();
                              if (ec) {
                                  self->writing_ = false;
                                  self->close(self->transactions_.midTransaction()
                                                  ? "refused: the connection dropped within a transaction"
                                                  : "closed: " + ec.message());
                                  return;
                              }
                              self->writeNext();
                          }));
    }

    // Answers with `packet`, then closes; the reason is logged then.
    void refuseAndClose(Bytes packet, std::string why) {
        closeAfterWrite_ = true;
        closeReason_ = std::move(why);
        send(std::move(packet));
    }

    void handle(uint32_t type, std::span<const uint8_t> payload) {
        if (type == packet::kProbeRequest) {
            send(packetOf(packet::kProbeResponse));
            return;
        }
        switch (role_) {
            case Role::Unknown: return handleInit(type, payload);
            case Role::Command: return handleCommand(type, payload);
            case Role::Event:
                // An initiator's event (CancelTransaction, say) or Cancel: this camera's
                // operations end at once, so there is nothing under way to cancel.
                if (type == packet::kEvent || type == packet::kCancel) {
                    if (server_.options.verbose) log(std::string(packetTypeName(type)) + " from the initiator: ignored");
                    return;
                }
                close(std::string("refused: ") + packetTypeName(type) + " on the event connection");
                return;
        }
    }

    void handleInit(uint32_t type, std::span<const uint8_t> payload) {
        if (type == packet::kInitCommandRequest) {
            const Parsed<InitCommandRequest> r = parseInitCommandRequest(payload);
            if (!r) return refuseAndClose(initFail(packet::kFailRejectedInitiator), "refused: " + r.problem);
            {
                std::lock_guard lock(server_.mutex);
                number_ = server_.nextConnectionNumber++;
                if (server_.nextConnectionNumber == 0) server_.nextConnectionNumber = 1;
                server_.awaitingEvents[number_] = weak_from_this();
            }
            role_ = Role::Command;
            if (server_.options.verbose) log("Init Command Request from \"" + r.value->name + "\"");
            send(initCommandAck(number_, model_.guid(), model_.modelName()));
            return;
        }
        if (type == packet::kInitEventRequest) {
            const Parsed<uint32_t> r = parseInitEventRequest(payload);
            if (!r) return refuseAndClose(initFail(packet::kFailUnspecified), "refused: " + r.problem);
            std::shared_ptr<Connection> command;
            {
                std::lock_guard lock(server_.mutex);
                const auto found = server_.awaitingEvents.find(*r.value);
                if (found != server_.awaitingEvents.end()) {
                    command = found->second.lock();
                    if (command && command->isAwaitingEvents(model_)) server_.awaitingEvents.erase(found);
                    else command.reset();
                }
            }
            if (!command)
                return refuseAndClose(initFail(packet::kFailRejectedInitiator),
                                      "refused: Init Event Request for connection " + std::to_string(*r.value) +
                                          ", which awaits no event connection here");
            role_ = Role::Event;
            number_ = *r.value;
            peer_ = command;
            command->joinEvent(weak_from_this());
            if (server_.options.verbose) log("Init Event Request");
            send(packetOf(packet::kInitEventAck));
            return;
        }
        refuseAndClose(initFail(packet::kFailUnspecified),
                       std::string("refused: ") + packetTypeName(type) +
                           " before Init Command Request or Init Event Request");
    }

    void handleCommand(uint32_t type, std::span<const uint8_t> payload) {
        Step step = transactions_.handle(type, payload);
        if (server_.options.verbose && !step.request.empty()) log("> " + step.request);
        if (!step.refusal.empty()) log(step.refusal);
        if (step.reply) answer(std::move(*step.reply));
        if (!step.close.empty()) close(step.close);
    }

    void answer(Reply reply) {
        const Response& r = reply.response;
        if (r.code == rc::kInvalidTransactionId)
            log("refused: transaction " + std::to_string(r.transaction) + " out of order, " +
                std::to_string(r.params.empty() ? 0 : r.params[0]) + " expected");
        if (server_.options.verbose)
            log("< " + std::string(responseName(r.code)) + " " + hex4(r.code) +
                (reply.data ? ", " + std::to_string(reply.data->size()) + " data bytes" : std::string()));
        Bytes out;
        if (reply.data) out = dataPhase(r.transaction, *reply.data);
        const Bytes response = operationResponse(r);
        out.insert(out.end(), response.begin(), response.end());
        send(std::move(out));
        if (!reply.events.empty()) {
            const std::shared_ptr<Connection> event = peer_.lock();
            for (const Response& e : reply.events) {
                if (event) event->sendEvent(eventPacket(e));
                if (server_.options.verbose)
                    log(std::string("event ") + hex4(e.code) + (e.params.empty() ? "" : " " + hex4(e.params[0])) +
                        (event ? "" : " (no event connection)"));
            }
        }
    }

public:
    void close(const std::string& why) {
        if (closed_) return;
        closed_ = true;
        if (!why.empty()) log(why);
        else if (server_.options.verbose) log("closed by the initiator");
        std::error_code ignored;
        timer_.cancel();
        writeTimer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        std::shared_ptr<Connection> self = shared_from_this();
        {
            std::lock_guard lock(server_.mutex);
            if (role_ == Role::Command) {
                const auto found = server_.awaitingEvents.find(number_);
                if (found != server_.awaitingEvents.end() && found->second.lock() == self)
                    server_.awaitingEvents.erase(found);
            }
            server_.open.erase(self);
        }
        // A session is its two connections: the other one ends with it.
        if (const std::shared_ptr<Connection> peer = peer_.lock()) peer->closeSoon("");
    }

private:
    Server::Impl& server_;
    const Model& model_;
    tcp::socket socket_;
    asio::any_io_executor strand_;  // the socket's own strand
    asio::steady_timer timer_;
    uint64_t timerGeneration_ = 0;
    asio::steady_timer writeTimer_;
    uint64_t writeGeneration_ = 0;
    std::string name_;
    Role role_ = Role::Unknown;
    uint32_t number_ = 0;
    std::weak_ptr<Connection> peer_;
    Transactions transactions_;

    std::array<uint8_t, kReadChunk> chunk_{};
    Bytes input_;

    struct Outgoing {
        Bytes bytes;
        bool event;
    };
    std::deque<Outgoing> outbox_;
    std::size_t queuedEvents_ = 0;
    bool writing_ = false;
    bool readAfterWrite_ = false;
    bool closeAfterWrite_ = false;
    std::string closeReason_;
    bool closed_ = false;
};

void Server::Impl::accept(const std::shared_ptr<Listener>& listener) {
    listener->acceptor.async_accept(asio::make_strand(nextConnectionContext()), [this, listener](const std::error_code& ec,
                                                                             tcp::socket socket) {
        if (ec) {
            if (ec == asio::error::operation_aborted || !listener->acceptor.is_open()) return;
            log("camdb serve: accept failed: " + ec.message());
            accept(listener);
            return;
        }
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            if (open.size() < options.maxConnections) {
                connection = std::make_shared<Connection>(*this, *listener->model, std::move(socket));
                open.insert(connection);
            }
        }
        const bool busy = connection == nullptr;
        if (busy) {
            std::error_code peerError;
            const tcp::endpoint peer = socket.remote_endpoint(peerError);
            log("camdb serve: " + (peerError ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port())) +
                ": refused: the limit of " +
                std::to_string(options.maxConnections) + " connections is reached");
            auto fail = std::make_shared<Bytes>(initFail(packet::kFailBusy));
            auto s = std::make_shared<tcp::socket>(std::move(socket));
            asio::async_write(*s, asio::buffer(*fail), [s, fail](const std::error_code&, std::size_t) {
                std::error_code ignored;
                s->shutdown(tcp::socket::shutdown_both, ignored);
                s->close(ignored);
            });
        } else {
            if (options.verbose) log("camdb serve: " + connection->name() + ": connected");
            connection->start();
        }
        accept(listener);
    });
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() { stop(); }

uint16_t Server::listen(const Model& model, const std::string& address, uint16_t port) {
    auto listener = std::make_shared<Listener>(model, impl_->listenerContext());
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    listener->acceptor.open(endpoint.protocol());
    listener->acceptor.set_option(tcp::acceptor::reuse_address(true));
    listener->acceptor.bind(endpoint);
    listener->acceptor.listen();
    impl_->listeners.push_back(listener);
    impl_->accept(listener);
    return listener->acceptor.local_endpoint().port();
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
    std::vector<std::shared_ptr<Connection>> open;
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
        });
    for (const std::shared_ptr<Connection>& c : open) c->closeSoon("");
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

}  // namespace serve
