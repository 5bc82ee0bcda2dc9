// camdb serve end to end, through real sockets, where a client would abuse it: the
// waits it must not hold forever, refusals that serve nothing after them, event
// connections aimed at another client's session, and the project's client against
// a responder that lies about its data phase.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include <asio.hpp>

#include "packets.h"
#include "serve_test_support.h"

namespace {

using namespace serve_test;
using namespace serve;

using std::chrono::milliseconds;

// The tests start a server on loopback, push bytes at it through PacketSocket, or through Client
// where a finished handshake is wanted, and judge it by what comes back: an answer, a close or a
// log line. The wait tests shorten the server's limits and give the client side a longer wait, so
// that a close can be told from the client's own timeout. The last test swaps the roles: a thread
// plays the responder and Client is what is tested.
constexpr const char* kModel = "Fennic K6";

// The two limits differ so that the log line, which quotes its limit, tells which of them ended a
// connection.
ServerOptions shortTimeouts() {
    ServerOptions options;
    options.limits.packetTimeout = 300ms;
    options.limits.dataPhaseTimeout = 400ms;
    return options;
}

// How long the server takes to close `p`, which must happen within `limit`.
milliseconds closedWithin(PacketSocket& p, milliseconds limit) {
    // A connection still open fails the expectation here, and the elapsed time is returned all the
    // same. Callers therefore pass a limit above the time they accept, as 2000 ms against 1000 ms
    // below, to tell a late close from none.
    const auto start = std::chrono::steady_clock::now();
    p.setTimeout(limit);
    EXPECT_TRUE(p.closedByPeer()) << "still open after " << limit.count() << " ms";
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(ServeWaits, ATrickledInitIsClosedAtThePacketTimeoutWhateverTrickles) {
    Served s(kModel, {}, shortTimeouts());
    PacketSocket p("127.0.0.1", s.port, 2500ms);
    const Bytes init = initCommandRequest({1}, "trickle");
    const auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    try {
        // The last byte is held back, so the request never becomes whole. A wait restarted by each
        // byte would never reach 300 ms with bytes 100 ms apart; one counted for the whole request
        // ends after about three. The 1500 ms bound stops the loop if the server never closes, and
        // a send that throws on the closed socket is the usual way out.
        for (; sent < init.size() - 1 && std::chrono::steady_clock::now() - start < 1500ms; ++sent) {
            p.send(Bytes{init[sent]});
            std::this_thread::sleep_for(100ms);
        }
    } catch (const ClientError&) {
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << "a byte every 100 ms kept it open";
    EXPECT_TRUE(p.closedByPeer());
    EXPECT_TRUE(s.log->waitFor("no Init Command Request or Init Event Request within 300 ms")) << s.log->all();
}

TEST(ServeWaits, AStalledDataPhaseIsClosed) {
    struct Stall {
        const char* name;
        Bytes after;  // what follows the Operation Request that announces the data phase
        const char* logged;
    };
    Bytes start;
    put32(start, 1);
    put64(start, 4);
    // With nothing sent, no packet has begun and only the 400 ms limit of the data phase can run
    // out. In the second case the lone byte begins another packet after Start Data, so the shorter
    // 300 ms packet limit comes first.
    const Stall stalls[] = {
        {"nothing sent", {}, "the data phase of transaction 1 (SetDevicePropValue 0x1016) did not end within 400 ms"},
        {"Start Data and one byte", concat({packetOf(packet::kStartData, start), Bytes{13}}),
         "a packet was not whole within 300 ms"},
    };
    Served s(kModel, {}, shortTimeouts());
    for (const Stall& stall : stalls) {
        Client c = s.client();
        c.transact(op::kOpenSession, {1});
        c.command().send(concat({operationRequest(Operation{packet::kDataOut, op::kSetDevicePropValue, 1, {0xD00A}}),
                                 stall.after}));
        EXPECT_LT(closedWithin(c.command(), 2000ms), 1000ms) << stall.name;
        EXPECT_TRUE(s.log->waitFor(stall.logged)) << stall.name << s.log->all();
    }
}

TEST(ServeRefusal, ARefusedInitServesNothingThatCameInTheSameWrite) {
    Served s(kModel);
    PacketSocket p("127.0.0.1", s.port, 2500ms);
    // One write puts the good Init and the two operations right behind the refused one, where a
    // server that went on reading would find them. One Init Fail followed by the close shows that
    // it did not.
    p.send(concat({initCommandRequest({1}, "old", 0x00020000), initCommandRequest({1}, "good"),
                   operationRequest(Operation{1, op::kOpenSession, 0, {1}}),
                   operationRequest(Operation{1, op::kGetDeviceInfo, 1, {}})}));
    EXPECT_EQ(p.receive().first.type, packet::kInitFail);
    EXPECT_TRUE(p.closedByPeer()) << "something more was sent";
}

// Clients that guess connection numbers while real clients pair their two
// connections, all at once: every guess is refused, every real client pairs.
TEST(ServePairing, GuessedNumbersNeverJoinAnotherClientsSession) {
    Served s(kModel);
    constexpr int kClients = 12, kGuessers = 12, kGuesses = 40;
    std::atomic<int> paired{0}, joinedByGuess{0}, failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&] {
            // An exception that left the thread function would end the whole test program, so it
            // is counted and checked after the join.
            try {
                Client c = s.client();
                if (c.transact(op::kOpenSession, {1}).response.code == rc::kOk) ++paired;
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (int i = 0; i < kGuessers; ++i)
        threads.emplace_back([&, i] {
            // Seeding with the thread's index gives each guesser its own sequence, the same in
            // every run. Even turns try 1 to 20 (g = 0 gives 1, g = 38 gives 20), odd turns a
            // random number.
            std::mt19937 random(static_cast<uint32_t>(i));
            for (int g = 0; g < kGuesses; ++g) {
                try {
                    PacketSocket p("127.0.0.1", s.port, 2500ms);
                    // Small numbers, as a counter would give, and random ones.
                    p.send(initEventRequest(g % 2 == 0 ? static_cast<uint32_t>(g / 2 + 1) : random()));
                    if (p.receive().first.type == packet::kInitEventAck) ++joinedByGuess;
                } catch (const ClientError&) {
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(paired.load(), kClients);
    EXPECT_EQ(joinedByGuess.load(), 0);
}

TEST(ServeListen, HostNamesAndBracketedIpv6AddressesArePrintedTheSameWay) {
    EXPECT_EQ(formatAddress("127.0.0.1", 15740), "127.0.0.1:15740");
    EXPECT_EQ(formatAddress("::1", 15741), "[::1]:15741");
    EXPECT_EQ(formatAddress("localhost", 80), "localhost:80");
    ModelOptions options;
    options.deviceVersion = "test";
    const Model model = *Model::load(kModel, options);
    // Declared after the model it serves, so it is destroyed before it.
    Server server(ServerOptions{});
    // Port 0 lets the system choose a free port, and listen returns the one it got.
    const uint16_t port = server.listen(model, "localhost", 0);
    server.start();
    Client c("127.0.0.1", port);
    EXPECT_EQ(c.responderName(), kModel);
    server.stop();
}

// A responder that announces a 16-byte data phase, then sends data without end.
TEST(ServeClient, HoldsAResponderToTheDataPhaseItAnnounced) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    const uint16_t port = acceptor.local_endpoint().port();
    std::atomic<bool> done{false};
    std::thread liar([&] {
        try {
            // The length field counts its own 8-byte header, so the payload is 8 bytes less. Both
            // reads wait until their buffer is full.
            auto packetIn = [](asio::ip::tcp::socket& s) {
                std::array<uint8_t, 8> head{};
                asio::read(s, asio::buffer(head));
                Bytes payload(get32(head, 0) - 8);
                asio::read(s, asio::buffer(payload));
            };
            asio::ip::tcp::socket command = acceptor.accept();
            packetIn(command);
            asio::write(command, asio::buffer(initCommandAck(7, {}, "liar")));
            asio::ip::tcp::socket events = acceptor.accept();
            packetIn(events);
            asio::write(events, asio::buffer(packetOf(packet::kInitEventAck)));
            packetIn(command);
            Bytes start;
            put32(start, 0);
            put64(start, 16);
            asio::write(command, asio::buffer(packetOf(packet::kStartData, start)));
            Bytes data;
            put32(data, 0);
            // Four bytes of transaction ID, then 60000 of data: the first chunk alone is already
            // past the announced 16.
            data.resize(4 + 60000, 0xAB);
            const Bytes chunk = packetOf(packet::kData, data);
            // The loop ends when the client closes and the write throws, when done is set, or
            // after 2000 chunks (120 MB), so the join below cannot wait on an endless sender.
            for (int i = 0; i < 2000 && !done; ++i) asio::write(command, asio::buffer(chunk));
        } catch (const std::exception&) {
        }
    });
    // The client lives inside the try block: when transact throws, it is destroyed before the
    // handler runs, which closes its sockets and frees a responder blocked in a write.
    try {
        Client c("127.0.0.1", port);
        c.transact(op::kGetDeviceInfo);
        ADD_FAILURE() << "the transaction was taken";
    } catch (const ClientError& e) {
        EXPECT_NE(std::string(e.what()).find("more than Start Data's 16 bytes"), std::string::npos) << e.what();
    }
    done = true;
    liar.join();
}

}  // namespace
