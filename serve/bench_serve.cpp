// camdb_bench_serve: camdb serve's round-trip latency (p50, p99) and throughput,
// at 1 client and at 64 (and 4 and 16 between), against a floor: a minimal blocking loopback server in
// the same process, a thread per connection, that answers the same bytes prepared
// in advance (only the transaction ID patched in). Both are driven by the same
// client (serve/client.h), so the client's own cost is in both columns.
// With --cpu N everything (server, floor and clients) runs on that one CPU, and the
// server on one thread: the ratio then compares work, not how the scheduler spreads it.
//   camdb_bench_serve [--markdown FILE] [--rounds N] [--clients N] [--cpu N]
#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camdb/camdb.hpp"
#include "serve/client.h"
#include "serve/server.h"

namespace {

using namespace serve;
using Clock = std::chrono::steady_clock;

constexpr const char* kModel = "Vela 80, RK W8, Orla 80";

// --- The floor -----------------------------------------------------------------

class FloorServer {
public:
    // Returns with the port open and the acceptor running. The answers are complete before that
    // thread starts and are not changed afterwards, so the connection threads read them without a
    // lock. The model is held by reference and must outlive this object.
    explicit FloorServer(const Model& model) : model_(model) {
        for (uint16_t code : model.properties()) {
            const std::optional<Bytes> d = model.descriptionBytes(code, nullptr);
            // The answer is one buffer: the data packets, then an OK response, both built with
            // transaction 0. serve() overwrites the three transaction fields in its own copy.
            Bytes answer = dataPhase(0, *d);
            const Bytes r = operationResponse(Response{rc::kOk, 0, {}});
            answer.insert(answer.end(), r.begin(), r.end());
            answers_[code] = answer;
        }
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Loopback, and port 0 as left by the zeroed address: the system picks a free port, which
        // getsockname reads back below.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 256);
        socklen_t n = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = accept(listener_, nullptr, nullptr);
                // A failed accept ends the thread; this is how the destructor stops it, by
                // shutting the listener down.
                if (fd < 0) return;
                // The descriptor and its thread are recorded under one lock, so the destructor
                // finds both or neither.
                std::lock_guard lock(mutex_);
                fds_.push_back(fd);
                workers_.emplace_back([this, fd] { serve(fd); });
            }
        });
    }
    // The order matters. With the acceptor joined, no connection can be added. Shutting the
    // connections down then makes blocked reads return, so the workers can be joined. The
    // descriptors are closed last, since a number closed earlier could be reused while a worker
    // still reads from it. Workers do not take the mutex, so joining them under it cannot
    // deadlock.
    ~FloorServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int fd : fds_) shutdown(fd, SHUT_RDWR);
        for (std::thread& t : workers_) t.join();
        for (int fd : fds_) close(fd);
    }
    uint16_t port() const { return port_; }

private:
    // Loops because a stream read may return fewer bytes than asked for. End of stream and errors
    // both give false; n of 0 gives true at once, as for a packet that is nothing but its 8-byte
    // head.
    static bool readAll(int fd, uint8_t* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = read(fd, p, n);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
    static void writeAll(int fd, const uint8_t* p, std::size_t n) {
        while (n > 0) {
            const ssize_t put = write(fd, p, n);
            if (put <= 0) return;
            p += put;
            n -= static_cast<std::size_t>(put);
        }
    }
    // Writes the low byte first: 0x01020304 becomes 04 03 02 01. The caller ensures that four
    // bytes exist from `at`.
    static void patch32(Bytes& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    // Runs on the connection's own thread until the peer closes, a read fails or a length is out
    // of range. It leaves the descriptor open, for the destructor to close.
    void serve(int fd) {
        const int one = 1;
        // Small packets go out at once instead of waiting for earlier ones to be acknowledged,
        // which would otherwise show up as latency.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        uint8_t head[8];
        Bytes payload;
        while (readAll(fd, head, 8)) {
            const uint32_t length = get32(head, 0), type = get32(head, 4);
            // The length counts the 8 bytes already read, so a smaller one would wrap around in
            // the subtraction below. The upper bound limits what resize allocates.
            if (length < 8 || length > packet::kMaxPacketBytes) return;
            payload.resize(length - 8);
            if (!readAll(fd, payload.data(), payload.size())) return;
            if (type == packet::kInitCommandRequest) {
                const Bytes ack = initCommandAck(1, model_.guid(), model_.modelName());
                writeAll(fd, ack.data(), ack.size());
            } else if (type == packet::kInitEventRequest) {
                const Bytes ack = packetOf(packet::kInitEventAck);
                writeAll(fd, ack.data(), ack.size());
            } else if (type == packet::kOperationRequest && payload.size() >= 10) {
                const uint16_t code = get16(payload, 4);
                // Payload offsets are 8 less than packet offsets: the operation code is at 4, the
                // transaction at 6 and the first parameter at 10, hence the 14 bytes needed before
                // the parameter is read.
                const uint32_t transaction = get32(payload, 6);
                Bytes answer;
                const auto found = payload.size() >= 14 ? answers_.find(static_cast<uint16_t>(get32(payload, 10)))
                                                        : answers_.end();
                if (code == op::kGetDevicePropDesc && found != answers_.end()) {
                    // A copy, because other connections share the prepared answer and patch their
                    // own transaction into theirs.
                    answer = found->second;
                    // Start Data, End Data and the response each carry the transaction.
                    const std::size_t end = 20, response = answer.size() - 14;
                    // Start Data takes 20 bytes with its transaction at 8, so End Data's lies at
                    // 28. The response without parameters is the last 14 bytes: length, type, a
                    // 2-byte code, then the transaction at 10.
                    patch32(answer, 8, transaction);
                    patch32(answer, end + 8, transaction);
                    patch32(answer, response + 10, transaction);
                } else {
                    // Other operations, OpenSession among them, get a bare OK, as does a
                    // description request for a code without a prepared answer.
                    answer = operationResponse(Response{rc::kOk, transaction, {}});
                }
                writeAll(fd, answer.data(), answer.size());
            }
        }
    }

    const Model& model_;
    std::map<uint16_t, Bytes> answers_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> workers_;
};

// --- The run --------------------------------------------------------------------

struct Figures {
    // Latencies in microseconds; perSecond counts the round trips of all clients together.
    double p50us = 0, p99us = 0, perSecond = 0;
};

// Runs `clients` threads of `rounds` requests each and merges their latencies. `codes` must not be
// empty, and `expected` needs an entry for each code in it.
Figures measure(uint16_t port, int clients, int rounds, const std::vector<uint16_t>& codes,
                const std::map<uint16_t, Bytes>& expected) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<long> wrong{0};
    std::vector<std::thread> threads;
    Clock::time_point start, stop;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            Client c("127.0.0.1", port);
            // Connecting and opening the session happen before the thread reports ready, so
            // neither is in the figures.
            c.transact(op::kOpenSession, {1});
            auto& mine = latencies[static_cast<std::size_t>(i)];
            // Reserved up front so that the vector does not reallocate between timed requests.
            mine.reserve(static_cast<std::size_t>(rounds));
            ++ready;
            while (!go) std::this_thread::yield();
            for (int r = 0; r < rounds; ++r) {
                // Clients start at different properties: client 3 begins with codes[3], wrapping
                // at the end of the list.
                const uint16_t code = codes[static_cast<std::size_t>(r + i) % codes.size()];
                const auto t0 = Clock::now();
                const Transaction t = c.transact(op::kGetDevicePropDesc, {code});
                // The sample is taken before the answer is compared, so the comparison is outside
                // the latency, though it does count in the elapsed time behind the throughput.
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                if (t.data != expected.at(code)) ++wrong;
            }
        });
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken before the threads are released, so no round trip begins ahead of it.
    start = Clock::now();
    go = true;
    for (std::thread& t : threads) t.join();
    stop = Clock::now();
    // One wrong answer ends the program without a table.
    if (wrong != 0) {
        std::fprintf(stderr, "camdb_bench_serve: %ld wrong answers\n", wrong.load());
        std::exit(1);
    }
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Figures f;
    // Percentiles by position in the sorted samples: of 20000, p50 is entry 10000 and p99 entry
    // 19800.
    f.p50us = all[all.size() / 2];
    f.p99us = all[all.size() * 99 / 100];
    f.perSecond = static_cast<double>(all.size()) / std::chrono::duration<double>(stop - start).count();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::string markdown;
    int rounds = 20000, manyRounds = 2000, many = 64, cpu = -1;
    // Options come in pairs of name and value; an unknown name is skipped along with its value,
    // and a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--markdown") markdown = argv[i + 1];
        else if (a == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (a == "--clients") many = std::atoi(argv[i + 1]);
        else if (a == "--cpu") cpu = std::atoi(argv[i + 1]);
    }
    if (cpu >= 0) {
        // Before any thread starts: every thread inherits it.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            std::perror("camdb_bench_serve: sched_setaffinity");
            return 1;
        }
    }
    ModelOptions options;
    options.deviceVersion = "bench";
    const Model model = *Model::load(kModel, options);
    std::map<uint16_t, Bytes> expected;
    // Taken from the library directly, not through the Model that both servers answer from, so the
    // comparison in measure() also covers that path.
    for (uint16_t code : model.properties()) expected[code] = camdb::describePropertyRaw(kModel, code).value();

    ServerOptions serverOptions;
    serverOptions.log = [](const std::string&) {};
    if (cpu >= 0) serverOptions.threads = 1;
    Server server(serverOptions);
    const uint16_t servePort = server.listen(model, "127.0.0.1", 0);
    server.start();
    // Declared after the model it refers to, and so destroyed before it.
    FloorServer floor(model);

    struct Row {
        const char* what;
        // Rounds are per client: by default 1 x 20000, 4 x 8000, 16 x 4000 and 64 x 2000 round
        // trips. --rounds changes the first row alone.
        int clients, rounds;
        Figures serve, floor;
    };
    // 1 client for the latency; 4 and 16 on the way to 64 for how throughput grows.
    std::vector<Row> rows = {{"1 client", 1, rounds, {}, {}},
                             {"4 clients", 4, manyRounds * 4, {}, {}},
                             {"16 clients", 16, manyRounds * 2, {}, {}},
                             {"64 clients", many, manyRounds, {}, {}}};
    for (Row& r : rows) {
        // Interleaved, the floor first, so that neither always gets the warm machine.
        measure(floor.port(), r.clients, r.rounds / 10, model.properties(), expected);
        // The run before this one is a warm-up of a tenth of the rounds; its figures are dropped,
        // but a wrong answer in it still ends the program.
        r.floor = measure(floor.port(), r.clients, r.rounds, model.properties(), expected);
        r.serve = measure(servePort, r.clients, r.rounds, model.properties(), expected);
    }
    server.stop();

    char line[512];
    std::string table =
        "| Clients | Round trips | camdb serve p50 | p99 | throughput | floor p50 | p99 | throughput | p50 ratio | "
        "throughput ratio |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        // Both ratios are serve over floor, so they read in opposite directions: a p50 of 60 us
        // against 40 gives 1.50, slower than the floor, while a throughput ratio below 1 means
        // slower.
        std::snprintf(line, sizeof line,
                      "| %d | %d x %d | %.1f us | %.1f us | %.0f /s | %.1f us | %.1f us | %.0f /s | %.2f | %.2f |\n",
                      r.clients, r.clients, r.rounds, r.serve.p50us, r.serve.p99us, r.serve.perSecond, r.floor.p50us,
                      r.floor.p99us, r.floor.perSecond, r.serve.p50us / r.floor.p50us,
                      r.serve.perSecond / r.floor.perSecond);
        table += line;
    }
    if (cpu >= 0)
        std::snprintf(line, sizeof line,
                      "\nGetDevicePropDesc of every property of \"%s\" in turn, everything on CPU %d, the server on "
                      "one thread.\n",
                      kModel, cpu);
    else
        std::snprintf(line, sizeof line, "\nGetDevicePropDesc of every property of \"%s\" in turn, %u cores.\n",
                      kModel, std::thread::hardware_concurrency());
    table += line;
    std::fputs(table.c_str(), stdout);
    // The temporary stream is closed at the end of the statement, and an existing file is
    // replaced.
    if (!markdown.empty()) std::ofstream(markdown) << table;
    return 0;
}
