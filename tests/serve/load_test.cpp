// Load: 64 clients at once, each its own session running a few thousand
// GetDevicePropDesc round trips over every property the model answers; every
// answer is compared with the library's bytes for that code. Bounded: every wait
// of a client times out after 2.5 s, and the whole run must end within its budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>

#include "serve_test_support.h"

namespace {

using namespace serve_test;
using namespace serve;

int envOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::atoi(v) : fallback;
}

TEST(ServeLoad, SixtyFourSessionsEachGetTheLibrarysAnswers) {
    const int clients = 64;
    const int rounds = envOr("CAMDB_SERVE_LOAD_ROUNDS", 2000);
    const char* model = "Vela 80, RK W8, Orla 80";  // the family with the most properties
    Served s(model);
    const std::vector<uint16_t> codes = answeredCodes(model);
    std::map<uint16_t, Bytes> expected;
    for (uint16_t code : codes) expected[code] = camdb::describePropertyRaw(model, code).value();

    std::atomic<long> answered{0}, wrong{0};
    std::vector<std::string> failures(clients);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            try {
                Client c = s.client();
                if (c.transact(op::kOpenSession, {static_cast<uint32_t>(i + 1)}).response.code != rc::kOk)
                    throw std::runtime_error("OpenSession refused");
                for (int r = 0; r < rounds; ++r) {
                    const uint16_t code = codes[static_cast<std::size_t>(r + i) % codes.size()];
                    const Transaction t = c.transact(op::kGetDevicePropDesc, {code});
                    if (t.response.code != rc::kOk || t.data != expected[code]) ++wrong;
                    ++answered;
                }
                c.transact(op::kCloseSession);
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(i)] = e.what();
            }
        });
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < clients; ++i) EXPECT_EQ(failures[static_cast<std::size_t>(i)], "") << "client " << i;
    EXPECT_EQ(answered.load(), static_cast<long>(clients) * rounds);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LT(seconds, envOr("CAMDB_SERVE_LOAD_BUDGET_S", 120));
    std::printf("%d clients x %d round trips: %.2f s, %.0f round trips/s\n", clients, rounds, seconds,
                static_cast<double>(answered.load()) / seconds);
}

}  // namespace
