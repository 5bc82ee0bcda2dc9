// Many threads at once: every function that takes no record, and records that each
// thread makes, reads item by item and releases on its own (by model ID, by name
// and from its own scripted camera). Every answer must equal the one the same call
// gave on a single thread before the threads started.
//
// It runs for CAMDB_STRESS_SECONDS (default 1) in the ordinary test runs; the
// ThreadSanitizer build (make test-tsan) runs it longer, where any data race in the
// library is a failure of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "support/fake_camera.h"

namespace {

using camdb_test::FakeCamera;
using camdb_test::kPresent;

// The status and bytes of one call (or of a sequence of calls on one record).
struct Answer {
    std::vector<int64_t> statuses;
    std::vector<uint8_t> bytes;
    bool operator==(const Answer&) const = default;
};

struct Work {
    std::string label;
    std::function<Answer()> run;
};

// Every item of a record: the status and count of the size query, then the status,
// count and bytes of a call with a buffer of exactly that size.
void readEveryItem(CamData* record, Answer& answer) {
    for (uint32_t item = 0; item <= 20; ++item) {
        uint32_t size = 0xFFFFFFFFu;
        answer.statuses.push_back(RKGetCamData(record, item, &size, nullptr));
        answer.statuses.push_back(size);
        if (answer.statuses[answer.statuses.size() - 2] != StatusOk) continue;
        std::vector<uint8_t> buffer(size);
        uint32_t count = 0xFFFFFFFFu;
        answer.statuses.push_back(RKGetCamData(record, item, &count, buffer.data()));
        answer.statuses.push_back(count);
        answer.bytes.insert(answer.bytes.end(), buffer.begin(), buffer.end());
    }
}

Answer recordAnswer(int32_t status, CamData* record) {
    Answer answer;
    answer.statuses.push_back(status);
    if (status == StatusOk) {
        readEveryItem(record, answer);
        answer.statuses.push_back(RKCamDataRelease(record));
    }
    return answer;
}

// An unknown camera with image sizes, capabilities and size estimates, one per call
// (so one per thread): the record keeps it and asks it again for items 18 and 19.
void scriptCamera(FakeCamera& camera) {
    camera.setDescriptorName("Stress Cam");
    camera.version = 0x0600;
    camera.capabilityCount = 48;
    camera.deviceInfo.modelId = 0x7033ABCD;
    camera.deviceInfo.modelName = "Stress Cam 2";
    camera.deviceInfo.formats = {{"Large:1", 3000, 2000}, {"Medium 1:1", 1600, 1200}, {"Small:x", 640, 480}};
    camera.deviceInfo.left = 0;
    camera.deviceInfo.right = 160;
    camera.deviceInfo.top = 120;
    camera.deviceInfo.bottom = 0;
    camera.deviceInfo.capabilities = {{1, kPresent | camdb_test::bit(30)}, {33, kPresent | camdb_test::bit(28)},
                                      {40, kPresent | camdb_test::bit(29)}, {41, kPresent | camdb_test::bit(30)}};
    camera.estimates = {{1, 0, 5, 2000000}, {1, 2, 3, 300000}, {2, 0, 0, 9000000}};
}

std::vector<std::string> modelNameList() {
    uint32_t count = 0;
    if (CDEnumCamModelName(&count, nullptr) != StatusOk || count == 0) return {};
    std::vector<char> buffer(4 + 260 * std::size_t(count));
    if (CDEnumCamModelName(&count, buffer.data()) != StatusOk) return {};
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.emplace_back(buffer.data() + 4 + 260 * std::size_t(i));
    return names;
}

// The registered codes and one between two of them that the library refuses.
std::vector<uint32_t> codes() {
    std::vector<uint32_t> all(camdb::propertyCodes.begin(), camdb::propertyCodes.end());
    all.push_back(0xD00B);
    return all;
}

std::vector<Work> everyCall() {
    std::vector<Work> work;
    for (uint32_t index : {0u, 1u, 20u, 40u, 41u, 0xFFFFFFFFu})
        work.push_back({"RKEnumCamModelID " + std::to_string(index), [index] {
                            uint32_t id = 0x5EED;
                            return Answer{{RKEnumCamModelID(index, &id), id}, {}};
                        }});
    work.push_back({"CDEnumCamModelName", [] {
                        uint32_t count = 0;
                        Answer answer{{CDEnumCamModelName(&count, nullptr), count}, {}};
                        std::vector<uint8_t> buffer(4 + 260 * std::size_t(count), 0xCD);
                        answer.statuses.push_back(CDEnumCamModelName(&count, buffer.data()));
                        answer.bytes = buffer;
                        return answer;
                    }});

    uint32_t modelId = 0;
    for (uint32_t index = 0; RKEnumCamModelID(index, &modelId) == StatusOk; ++index)
        work.push_back({"RKCamDataResetByID " + std::to_string(modelId), [modelId] {
                            CamData* record = nullptr;
                            const int32_t status = RKCamDataResetByID(modelId, &record);
                            return recordAnswer(status, record);
                        }});

    // The listed names, keys that only the property tables hold, alias names, and
    // names that find nothing.
    std::vector<std::string> names = modelNameList();
    for (const char* extra : {"Vela 80", "Vela 80, RK W8, Orla 80", "Tarn40, Wexa60", "ShootingModeM", "Open",
                              "W8", "Selen60 MC", "Fennic K1 ", ""})
        names.emplace_back(extra);
    for (const std::string& name : names) {
        work.push_back({"RKCamDataResetByModelName " + name, [name] {
                            CamData* record = nullptr;
                            const int32_t status = RKCamDataResetByModelName(name.c_str(), &record);
                            return recordAnswer(status, record);
                        }});
        for (const uint32_t code : codes())
            work.push_back({"properties " + name + " " + std::to_string(code), [name, code] {
                                Answer answer;
                                auto property = [&](bool describe, const int32_t* mode) {
                                    uint32_t size = 0xFFFFFFFFu;
                                    auto call = [&](uint32_t* count, void* buffer) {
                                        return describe ? CDGetDevicePropDesc(name.c_str(), code, count, buffer, mode)
                                                        : CDGetDevicePropValue(name.c_str(), code, count, buffer, mode);
                                    };
                                    answer.statuses.push_back(call(&size, nullptr));
                                    answer.statuses.push_back(size);
                                    if (answer.statuses[answer.statuses.size() - 2] != StatusOk) return;
                                    std::vector<uint8_t> buffer(size, 0xCD);
                                    answer.statuses.push_back(call(&size, buffer.data()));
                                    answer.bytes.insert(answer.bytes.end(), buffer.begin(), buffer.end());
                                };
                                property(false, nullptr);
                                property(true, nullptr);
                                for (const int32_t& mode : camdb::propertyModes) property(true, &mode);
                                return answer;
                            }});
    }
    work.push_back({"RKCamDataResetByConnection", [] {
                        FakeCamera camera;
                        scriptCamera(camera);
                        CamData* record = nullptr;
                        const int32_t status = RKCamDataResetByConnection(&camera, 0x51, &record);
                        return recordAnswer(status, record);
                    }});
    work.push_back({"RKCamDataRelease null", [] { return Answer{{RKCamDataRelease(nullptr)}, {}}; }});
    return work;
}

double stressSeconds() {
    const char* text = std::getenv("CAMDB_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 1.0;
    return seconds > 0 ? seconds : 1.0;
}

TEST(ConcurrencyStress, EveryAnswerEqualsTheSingleThreadedOne) {
    const std::vector<Work> work = everyCall();
    ASSERT_FALSE(modelNameList().empty());
    std::vector<Answer> expected;
    for (const Work& w : work) expected.push_back(w.run());
    // The two readings of a live record agree with each other before threads start.
    ASSERT_EQ(work.back().run(), expected.back());

    constexpr unsigned kThreads = 8;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::atomic<uint64_t> calls{0}, mismatches{0};
    std::atomic<unsigned> fullPasses{0};
    std::mutex firstMismatchLock;
    std::string firstMismatch;

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the calls in its own order, so different calls overlap.
            const std::size_t n = work.size();
            const std::size_t start = (t * n) / kThreads;
            const bool forward = t % 2 == 0;
            std::size_t done = 0;
            while (done < n || std::chrono::steady_clock::now() < deadline) {
                const std::size_t k = done % n;
                const std::size_t i = forward ? (start + k) % n : (start + n - k) % n;
                const Answer answer = work[i].run();
                ++calls;
                if (!(answer == expected[i])) {
                    ++mismatches;
                    const std::lock_guard<std::mutex> lock(firstMismatchLock);
                    if (firstMismatch.empty()) firstMismatch = work[i].label;
                }
                if (++done == n) ++fullPasses;
            }
        });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(mismatches.load(), 0u) << "first differing call: " << firstMismatch;
    EXPECT_EQ(fullPasses.load(), kThreads);
    EXPECT_GE(calls.load(), uint64_t(kThreads) * work.size());
}

}  // namespace
