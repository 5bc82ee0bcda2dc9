// What a host can plausibly get wrong without leaving the contract: a buffer of
// exactly the reported size, a buffer at an odd address, a byte count that is also
// the first word of the buffer, very long model names, item numbers far out of
// range. Each is answered as usual or refused cleanly.
//
// Buffers here are heap blocks that end exactly where the answer ends, so the
// sanitizer build sees a write of one byte too many.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/properties.hpp"
#include "support/fake_camera.h"

namespace {

using camdb_test::FakeCamera;
using camdb_test::kPresent;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCountSentinel = 0x5A5A5A5Au;
constexpr uint8_t kFill = 0xCD;

// A call that fills a buffer: (byte count, buffer) -> status.
using Filler = std::function<int32_t(uint32_t*, void*)>;

// The answer written into a block of exactly `size` bytes at `offset` bytes past
// the start of its allocation.
Bytes answerAt(const Filler& call, uint32_t size, std::size_t offset) {
    Bytes block(offset + size, kFill);
    uint32_t count = kCountSentinel;
    EXPECT_EQ(call(&count, block.data() + offset), StatusOk);
    EXPECT_EQ(count, size);
    return Bytes(block.begin() + std::ptrdiff_t(offset), block.end());
}

// Whether the call answers, with a buffer; its size in `size`. (Some calls
// answer a size query but refuse the same mode with a buffer.)
bool answers(const Filler& call, uint32_t& size) {
    size = kCountSentinel;
    if (call(&size, nullptr) != StatusOk) return false;
    Bytes probe(size);
    uint32_t count = kCountSentinel;
    return call(&count, probe.data()) == StatusOk;
}

// The same answer at an aligned and at two odd addresses.
void expectSameAnswerAtAnyAlignment(const Filler& call, const std::string& label) {
    SCOPED_TRACE(label);
    uint32_t size = kCountSentinel;
    if (!answers(call, size)) return;
    ASSERT_NE(size, kCountSentinel);
    const Bytes aligned = answerAt(call, size, 0);
    EXPECT_EQ(answerAt(call, size, 1), aligned);
    EXPECT_EQ(answerAt(call, size, 3), aligned);
}

// The byte count passed as the buffer's own first word: the count is stored
// before the answer, so the buffer ends up holding the answer.
void expectAnswerOverItsOwnCount(const Filler& call, const std::string& label) {
    SCOPED_TRACE(label);
    uint32_t size = kCountSentinel;
    if (!answers(call, size)) return;
    const Bytes expected = answerAt(call, size, 0);
    std::vector<uint32_t> words((size + 3) / 4 + 1, 0xCDCDCDCDu);  // aligned for the count
    auto* count = words.data();
    ASSERT_EQ(call(count, words.data()), StatusOk);
    Bytes got(size);
    std::memcpy(got.data(), words.data(), size);
    if (size >= 4) {
        EXPECT_EQ(got, expected);
    } else {
        // A shorter answer lies over the low bytes of the stored count.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
    }
}

void scriptLiveCamera(FakeCamera& camera) {
    camera.setDescriptorName("Edge Cam");
    camera.deviceInfo.modelId = 0x7033EEEE;
    camera.deviceInfo.modelName = "Edge Cam L";
    camera.deviceInfo.formats = {{"Large:1", 4000, 3000}, {"Small:1", 640, 480}};
    camera.deviceInfo.left = 3;
    camera.deviceInfo.right = 150;
    camera.deviceInfo.top = 110;
    camera.deviceInfo.bottom = 9;
    camera.deviceInfo.capabilities = {{1, kPresent}, {26, kPresent | camdb_test::bit(29)}};
    camera.estimates = {{1, 0, 5, 3000000}, {1, 2, 2, 100000}};
}

Filler itemOf(CamData* record, uint32_t item) {
    return [=](uint32_t* count, void* buffer) { return RKGetCamData(record, item, count, buffer); };
}

Filler propertyOf(bool describe, std::string name, uint32_t code, const int32_t* mode) {
    return [=](uint32_t* count, void* buffer) {
        return describe ? CDGetDevicePropDesc(name.c_str(), code, count, buffer, mode)
                        : CDGetDevicePropValue(name.c_str(), code, count, buffer, mode);
    };
}

std::vector<std::string> modelNameList() {
    uint32_t count = 0;
    EXPECT_EQ(CDEnumCamModelName(&count, nullptr), StatusOk);
    std::vector<char> buffer(4 + 260 * std::size_t(count));
    EXPECT_EQ(CDEnumCamModelName(&count, buffer.data()), StatusOk);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.emplace_back(buffer.data() + 4 + 260 * std::size_t(i));
    return names;
}

// Null first, then every mode value some property tells apart.
std::vector<const int32_t*> everyMode() {
    std::vector<const int32_t*> modes{nullptr};
    for (const int32_t& mode : camdb::propertyModes) modes.push_back(&mode);
    return modes;
}

struct PropertyCall {
    std::string label;
    Filler call;
    bool fillsBuffer;  // false only for 0xD01E without a mode: its size query is answered, its fill refused
};

// Every description and value of every listed name and of the keys only the
// property tables hold, with and without a mode.
std::vector<PropertyCall> everyPropertyAnswer() {
    std::vector<std::string> names = modelNameList();
    for (const char* key : {"Vela 80", "Vela 80, RK W8, Orla 80", "Tarn40, Wexa60", "ShootingModeM"})
        names.emplace_back(key);
    std::vector<PropertyCall> calls;
    for (const std::string& name : names)
        for (const uint32_t code : camdb::propertyCodes) {
            const std::string label = name + " code " + std::to_string(code);
            calls.push_back({label + " value", propertyOf(false, name, code, nullptr), true});
            calls.push_back({label, propertyOf(true, name, code, nullptr), code != 0xD01E});
            for (const int32_t& mode : camdb::propertyModes)
                calls.push_back({label + " mode " + std::to_string(mode), propertyOf(true, name, code, &mode), true});
        }
    return calls;
}

class ContractEdges : public ::testing::Test {
protected:
    void SetUp() override {
        scriptLiveCamera(camera);
        ASSERT_EQ(RKCamDataResetByConnection(&camera, 0xE0, &live), StatusOk);
        uint32_t modelId = 0;
        for (uint32_t index = 0; RKEnumCamModelID(index, &modelId) == StatusOk; ++index) {
            CamData* record = nullptr;
            ASSERT_EQ(RKCamDataResetByID(modelId, &record), StatusOk);
            catalogue.push_back(record);
        }
        ASSERT_FALSE(catalogue.empty());
    }
    void TearDown() override {
        for (CamData* record : catalogue) RKCamDataRelease(record);
        RKCamDataRelease(live);
    }

    FakeCamera camera;
    CamData* live = nullptr;
    std::vector<CamData*> catalogue;
};

TEST_F(ContractEdges, ItemsInExactBuffersAtAnyAlignment) {
    for (std::size_t pos = 0; pos < catalogue.size(); ++pos)
        for (uint32_t item = 1; item <= 19; ++item)
            expectSameAnswerAtAnyAlignment(itemOf(catalogue[pos], item),
                                           "position " + std::to_string(pos) + " item " + std::to_string(item));
    for (uint32_t item = 1; item <= 19; ++item)
        expectSameAnswerAtAnyAlignment(itemOf(live, item), "live item " + std::to_string(item));
}

TEST_F(ContractEdges, PropertiesInExactBuffersAtAnyAlignment) {
    for (const PropertyCall& p : everyPropertyAnswer()) expectSameAnswerAtAnyAlignment(p.call, p.label);
}

TEST_F(ContractEdges, ModelNameListInAnExactBufferAtAnyAlignment) {
    uint32_t names = 0;
    ASSERT_EQ(CDEnumCamModelName(&names, nullptr), StatusOk);
    const std::size_t size = 4 + 260 * std::size_t(names);
    Bytes aligned;
    for (const std::size_t offset : {0, 1, 3}) {
        SCOPED_TRACE(offset);
        Bytes block(offset + size, kFill);
        uint32_t count = names;
        ASSERT_EQ(CDEnumCamModelName(&count, block.data() + offset), StatusOk);
        EXPECT_EQ(count, names);
        const Bytes answer(block.begin() + std::ptrdiff_t(offset), block.end());
        if (offset == 0) aligned = answer;
        EXPECT_EQ(answer, aligned);
    }
}

TEST_F(ContractEdges, ByteCountThatIsTheBuffersFirstWord) {
    for (uint32_t item = 1; item <= 19; ++item) {
        expectAnswerOverItsOwnCount(itemOf(catalogue.front(), item), "catalogue item " + std::to_string(item));
        expectAnswerOverItsOwnCount(itemOf(live, item), "live item " + std::to_string(item));
    }
    for (const PropertyCall& p : everyPropertyAnswer())
        if (p.fillsBuffer) expectAnswerOverItsOwnCount(p.call, p.label);

    // The name count is read as the capacity and written back as the count.
    uint32_t names = 0;
    ASSERT_EQ(CDEnumCamModelName(&names, nullptr), StatusOk);
    std::vector<uint32_t> expected((4 + 260 * std::size_t(names)) / 4, 0);
    uint32_t capacity = names;
    ASSERT_EQ(CDEnumCamModelName(&capacity, expected.data()), StatusOk);
    std::vector<uint32_t> words(expected.size(), 0);
    words[0] = names;
    ASSERT_EQ(CDEnumCamModelName(words.data(), words.data()), StatusOk);
    EXPECT_EQ(words, expected);
}

// Names far longer than any key or any field a name is copied into.
TEST_F(ContractEdges, VeryLongModelNamesFindNothing) {
    const std::string longNames[] = {
        std::string(100000, 'x'),
        "Fennic K1" + std::string(100000 - 9, ' '),
        [] {
            std::string s;
            while (s.size() < 100000) s += "W8";
            return s;
        }(),
        std::string(259, 'A'),
        std::string(260, 'A'),
        std::string(261, 'A'),
    };
    for (const std::string& name : longNames) {
        SCOPED_TRACE(name.size());
        CamData* const held = catalogue.front();
        CamData* record = held;
        EXPECT_EQ(RKCamDataResetByModelName(name.c_str(), &record), StatusNotAvailable);
        EXPECT_EQ(record, held);
        for (const uint32_t code : camdb::propertyCodes) {
            SCOPED_TRACE(code);
            Bytes buffer(600, kFill);
            uint32_t count = kCountSentinel;
            EXPECT_EQ(CDGetDevicePropValue(name.c_str(), code, &count, buffer.data(), nullptr), StatusNotAvailable);
            for (const int32_t* mode : everyMode()) {
                EXPECT_EQ(CDGetDevicePropDesc(name.c_str(), code, &count, nullptr, mode), StatusNotAvailable);
                EXPECT_EQ(CDGetDevicePropDesc(name.c_str(), code, &count, buffer.data(), mode), StatusNotAvailable);
            }
            EXPECT_EQ(count, kCountSentinel);
            EXPECT_EQ(buffer, Bytes(600, kFill));
        }
    }
}

TEST_F(ContractEdges, LiveRecordRefusesItemsOutOfRangeWithoutAskingTheCamera) {
    camera.calls.clear();
    for (const uint32_t item : {0u, 20u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(item);
        uint32_t count = kCountSentinel;
        Bytes buffer(64, kFill);
        EXPECT_EQ(RKGetCamData(live, item, &count, nullptr), StatusNotAvailable);
        EXPECT_EQ(RKGetCamData(live, item, &count, buffer.data()), StatusNotAvailable);
        EXPECT_EQ(count, kCountSentinel);
        EXPECT_EQ(buffer, Bytes(64, kFill));
    }
    EXPECT_TRUE(camera.calls.empty());
}

}  // namespace
