// PTP over USB without a USB stack: the Responder's writes, halts and control
// answers for a host's containers and class requests, good and bad.
#include <gtest/gtest.h>

#include <memory>

#include "serve/transactions.h"
#include "serve/usb_container.h"

namespace {

using namespace serve;
using namespace serve::usb;

constexpr uint16_t kGetObjectHandles = 0x1007;
constexpr uint16_t kSettable = 0xD00A;  // Fennic K6: UINT8 get/set, enumeration 0 2 6
constexpr uint8_t kBulkIn = 0x81, kBulkOut = 0x02, kInterrupt = 0x85;
const Setup kGetStatus{request::kTypeClassInterfaceIn, request::kGetDeviceStatus, 0, 0, 64};
const Setup kReset{request::kTypeClassInterfaceOut, request::kDeviceReset, 0, 0, 0};
const Setup kCancelSetup{request::kTypeClassInterfaceOut, request::kCancel, 0, 0, 6};
const Setup kExtendedEvent{request::kTypeClassInterfaceIn, request::kGetExtendedEventData, 0, 0, 64};

const Model& fennicK6() {
    static const std::unique_ptr<Model> m = [] {
        ModelOptions o;
        o.deviceVersion = "test";
        return std::make_unique<Model>(*Model::load("Fennic K6", o));
    }();
    return *m;
}

Operation op(uint16_t code, uint32_t transaction, std::vector<uint32_t> params = {}) {
    Operation o;
    o.code = code;
    o.transaction = transaction;
    o.params = std::move(params);
    return o;
}

Action written(Endpoint e, Bytes b) { return Action{Action::Kind::Write, e, std::move(b)}; }
Action response(uint16_t code, uint32_t transaction, std::vector<uint32_t> params = {}) {
    return written(Endpoint::BulkIn, responseContainer(Response{code, transaction, std::move(params)}));
}
const std::vector<Action> kHalted = {{Action::Kind::Halt, Endpoint::BulkOut, {}}, {Action::Kind::Halt, Endpoint::BulkIn, {}}};

// A container whose length field says `length`, whatever it holds.
Bytes withLength(Bytes b, uint32_t length) {
    b[0] = uint8_t(length);
    b[1] = uint8_t(length >> 8);
    b[2] = uint8_t(length >> 16);
    b[3] = uint8_t(length >> 24);
    return b;
}

Bytes cancelData(uint32_t transaction, uint16_t code = request::kCancelCode) {
    Bytes b;
    put16(b, code);
    put32(b, transaction);
    return b;
}

class UsbResponder : public ::testing::Test {
protected:
    UsbResponder() : r(fennicK6()) { r.configure(512, {kBulkIn, kBulkOut, kInterrupt}); }

    Output send(const Bytes& b) { return r.bulkOut(b, true); }
    Output command(uint16_t code, uint32_t transaction, std::vector<uint32_t> params = {}) {
        return send(commandContainer(op(code, transaction, std::move(params))));
    }
    void openSession() { ASSERT_EQ(command(op::kOpenSession, 0, {1}).actions, std::vector{response(rc::kOk, 0)}); }
    Output set(uint32_t transaction, uint8_t value) {
        EXPECT_TRUE(command(op::kSetDevicePropValue, transaction, {kSettable}).actions.empty()) << "answered before its data";
        return send(dataContainer(op::kSetDevicePropValue, transaction, Bytes{value}));
    }
    // Get Device Status: its code and the endpoints it names.
    std::pair<uint16_t, std::vector<uint32_t>> status() {
        const ControlAnswer a = r.control(kGetStatus);
        EXPECT_FALSE(a.stall);
        std::vector<uint32_t> eps;
        for (std::size_t at = 4; at < a.data.size(); at += 4) eps.push_back(get32(a.data, at));
        EXPECT_EQ(get16(a.data, 0), a.data.size());
        return {get16(a.data, 2), eps};
    }
    // The camera answers the next transaction as it should.
    void expectServing(uint32_t transaction) {
        const Output out = command(op::kGetDeviceInfo, transaction);
        ASSERT_EQ(out.actions.size(), 2u) << (out.refusals.empty() ? "" : out.refusals[0]);
        EXPECT_EQ(out.actions[0], written(Endpoint::BulkIn, dataContainer(op::kGetDeviceInfo, transaction, fennicK6().deviceInfo())));
        EXPECT_EQ(out.actions[1], response(rc::kOk, transaction));
    }

    Responder r;
};

TEST_F(UsbResponder, AnswersASessionAsGphoto2RunsItWithDataThenResponse) {
    openSession();
    expectServing(1);
    Bytes storage;
    put32(storage, 0);
    EXPECT_EQ(command(op::kGetStorageIds, 2).actions,
              (std::vector{written(Endpoint::BulkIn, dataContainer(op::kGetStorageIds, 2, storage)), response(rc::kOk, 2)}));
    // Not announced: answered all the same, or the host waits for an answer.
    EXPECT_EQ(command(kGetObjectHandles, 3, {0xFFFFFFFF, 0, 0}).actions, std::vector{response(rc::kOperationNotSupported, 3)});
    const Output desc = command(op::kGetDevicePropDesc, 4, {kSettable});
    ASSERT_EQ(desc.actions.size(), 2u);
    EXPECT_EQ(desc.actions[0].bytes, dataContainer(op::kGetDevicePropDesc, 4, *fennicK6().descriptionBytes(kSettable, nullptr)));
    EXPECT_EQ(desc.trace, (std::vector<std::string>{"> GetDevicePropDesc 0x1014 (transaction 4) 0xD00A",
                                                    "< OK 0x2001, " + std::to_string(desc.actions[0].bytes.size() - 12) +
                                                        " data bytes"}));
    EXPECT_EQ(command(op::kCloseSession, 5).actions, std::vector{response(rc::kOk, 5)});
    EXPECT_EQ(command(op::kGetStorageIds, 6).actions, std::vector{response(rc::kSessionNotOpen, 6)});
}

TEST_F(UsbResponder, EndsADataPhaseWithAZeroLengthPacketWhenItFillsItsLastPacket) {
    const std::size_t size = container::kHeaderBytes + fennicK6().deviceInfo().size();
    for (const std::size_t packet : {size, size / 2 * 2 == size ? size / 2 : size, size + 1, std::size_t(512)}) {
        SCOPED_TRACE(packet);
        r.configure(packet, {kBulkIn, kBulkOut, kInterrupt});
        const Output out = command(op::kGetDeviceInfo, 0);
        const bool zlp = size % packet == 0;
        ASSERT_EQ(out.actions.size(), zlp ? 3u : 2u);
        EXPECT_EQ(out.actions[0].bytes.size(), size);
        if (zlp) {
            EXPECT_EQ(out.actions[1], written(Endpoint::BulkIn, {}));
        }
        EXPECT_EQ(out.actions.back(), response(rc::kOk, 0));
    }
}

TEST_F(UsbResponder, JoinsAContainerReadInPiecesAndIgnoresAZeroLengthPacket) {
    const Bytes open = commandContainer(op(op::kOpenSession, 0, {1}));
    EXPECT_TRUE(r.bulkOut(std::span(open).first(5), false).actions.empty());
    EXPECT_TRUE(r.bulkOut(std::span(open).subspan(5, 4), false).actions.empty());
    EXPECT_EQ(r.bulkOut(std::span(open).subspan(9), true).actions, std::vector{response(rc::kOk, 0)});
    EXPECT_TRUE(r.bulkOut({}, true).actions.empty());
    EXPECT_TRUE(command(op::kSetDevicePropValue, 1, {kSettable}).actions.empty());
    const Bytes data = dataContainer(op::kSetDevicePropValue, 1, Bytes{2});
    EXPECT_TRUE(r.bulkOut(std::span(data).first(12), false).actions.empty());
    EXPECT_EQ(r.bulkOut(std::span(data).subspan(12), true).actions.front(), response(rc::kOk, 1));
}

TEST_F(UsbResponder, HaltsBothBulkEndpointsOnAContainerItCannotReadAndReportsItOnce) {
    struct Case {
        const char* name;
        bool inDataPhase;  // after OpenSession and a SetDevicePropValue command (transaction 1)
        Bytes bytes;
        bool ended;
    };
    Bytes longer = commandContainer(op(op::kGetDeviceInfo, 1));
    longer.resize(20);
    Bytes cut = commandContainer(op(op::kGetDevicePropDesc, 1, {kSettable}));
    cut.resize(cut.size() - 2);
    const Case cases[] = {
        {"shorter than a header", false, Bytes{8, 0, 0, 0, 1, 0}, true},
        {"length below the header", false, withLength(commandContainer(op(op::kGetDeviceInfo, 1, {1})), 8), true},
        {"six parameters", false, commandContainer(op(op::kGetDeviceInfo, 1, {1, 2, 3, 4, 5, 6})), true},
        {"a command cut short", false, cut, true},
        {"a transfer longer than its container", false, longer, true},
        {"a response from the host", false, responseContainer(Response{rc::kOk, 1, {}}), true},
        {"an event from the host", false, eventContainer(Response{event::kDevicePropChanged, 1, {kSettable}}), true},
        {"data without a command", false, dataContainer(op::kSetDevicePropValue, 1, Bytes{2}), true},
        {"a command where data was due", true, commandContainer(op(op::kGetDeviceInfo, 2)), true},
        {"data of another transaction", true, dataContainer(op::kSetDevicePropValue, 9, Bytes{2}), true},
        {"data of another operation", true, dataContainer(op::kGetDevicePropValue, 1, Bytes{2}), true},
        {"data above the limit, refused at its header", true,
         withLength(dataContainer(op::kSetDevicePropValue, 1, Bytes{2}), 0xFFFFFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.reset();
        openSession();
        if (c.inDataPhase) {
            ASSERT_TRUE(command(op::kSetDevicePropValue, 1, {kSettable}).actions.empty());
        }
        const Output out = r.bulkOut(c.bytes, c.ended);
        EXPECT_EQ(out.actions, kHalted);
        ASSERT_EQ(out.refusals.size(), 1u);
        EXPECT_NE(out.refusals[0].find("halted"), std::string::npos) << out.refusals[0];
        EXPECT_EQ(status(), (std::pair{rc::kTransactionCancelled, std::vector<uint32_t>{kBulkIn, kBulkOut}}));
        EXPECT_EQ(status(), (std::pair{rc::kOk, std::vector<uint32_t>{}})) << "reported once";
        EXPECT_FALSE(r.midTransaction());
        // A transaction under way counts as taken; a container never read took none.
        expectServing(c.inDataPhase ? 2 : 1);
    }
}

TEST_F(UsbResponder, AnswersADataPhaseShorterThanAnnouncedWithIncompleteTransfer) {
    openSession();
    ASSERT_TRUE(command(op::kSetDevicePropValue, 1, {kSettable}).actions.empty());
    const Output out = send(withLength(dataContainer(op::kSetDevicePropValue, 1, Bytes{2}), 20));  // 8 announced, 1 sent
    EXPECT_EQ(out.actions, std::vector{response(rc::kIncompleteTransfer, 1)});
    EXPECT_EQ(out.refusals, std::vector<std::string>{"refused: the data phase of transaction 1 ended after 1 of its 8 bytes"});
    expectServing(2);
}

TEST_F(UsbResponder, RaisesTheEventOfAnAllowedSetOnTheInterruptEndpointOnly) {
    openSession();
    const Output allowed = set(1, 2);
    EXPECT_EQ(allowed.actions,
              (std::vector{response(rc::kOk, 1),
                           written(Endpoint::Interrupt, eventContainer(Response{event::kDevicePropChanged, 1, {kSettable}}))}));
    const ControlAnswer x = r.control(kExtendedEvent);
    Bytes expected;
    put16(expected, event::kDevicePropChanged);
    put32(expected, 1);
    put16(expected, 1);
    put16(expected, 4);
    put32(expected, kSettable);
    EXPECT_EQ(x.data, expected);
    EXPECT_EQ(set(2, 3).actions, std::vector{response(rc::kInvalidDevicePropValue, 2)});
    const Output value = command(op::kGetDevicePropValue, 3, {kSettable});
    ASSERT_EQ(value.actions.size(), 2u);
    EXPECT_EQ(value.actions[0].bytes, dataContainer(op::kGetDevicePropValue, 3, Bytes{2}));
}

TEST_F(UsbResponder, StallsGetExtendedEventDataBeforeAnyEvent) { EXPECT_TRUE(r.control(kExtendedEvent).stall); }

TEST_F(UsbResponder, CancelEndsTheDataPhaseUnansweredAndDropsWhatIsStillToBeWritten) {
    openSession();
    ASSERT_TRUE(command(op::kSetDevicePropValue, 1, {kSettable}).actions.empty());
    const uint64_t before = r.epoch();
    ASSERT_TRUE(r.acceptsSetup(kCancelSetup));
    const ControlAnswer a = r.control(kCancelSetup, cancelData(1));
    EXPECT_FALSE(a.stall);
    EXPECT_TRUE(a.output.actions.empty()) << "no response to a cancelled transaction";
    EXPECT_NE(r.epoch(), before);
    EXPECT_FALSE(r.midTransaction());
    EXPECT_EQ(status().first, rc::kOk);
    expectServing(2);

    // Without its code: ignored.
    const uint64_t now = r.epoch();
    ASSERT_TRUE(command(op::kSetDevicePropValue, 3, {kSettable}).actions.empty());
    r.control(kCancelSetup, cancelData(3, 0x1234));
    EXPECT_EQ(r.epoch(), now);
    EXPECT_TRUE(r.midTransaction());
}

TEST_F(UsbResponder, ACancelThatOvertakesItsCommandEndsThatCommandAndNoOther) {
    openSession();
    EXPECT_EQ(r.control(kCancelSetup, cancelData(1)).output.refusals,
              std::vector<std::string>{"Cancel of transaction 1, which is not under way: kept for the next command"});
    const Output late = command(op::kSetDevicePropValue, 1, {kSettable});
    EXPECT_TRUE(late.actions.empty());
    EXPECT_EQ(late.refusals, std::vector<std::string>{"transaction 1 cancelled by the host before it came"});
    EXPECT_FALSE(r.midTransaction());
    expectServing(2);
    // Of a transaction long answered: the next command is not the one, and is served.
    r.control(kCancelSetup, cancelData(1));
    expectServing(3);
    expectServing(4);
}

TEST_F(UsbResponder, DeviceResetClosesTheSessionAndClearsBothHalts) {
    openSession();
    set(1, 2);
    send(Bytes{1, 2, 3});  // halts
    const ControlAnswer a = r.control(kReset);
    EXPECT_FALSE(a.stall);
    EXPECT_EQ(a.output.actions, (std::vector<Action>{{Action::Kind::ClearHalt, Endpoint::BulkIn, {}},
                                                     {Action::Kind::ClearHalt, Endpoint::BulkOut, {}}}));
    EXPECT_EQ(status().first, rc::kOk);
    EXPECT_EQ(command(op::kGetStorageIds, 2).actions, std::vector{response(rc::kSessionNotOpen, 2)});
    openSession();
    const Output value = command(op::kGetDevicePropValue, 1, {kSettable});
    ASSERT_EQ(value.actions.size(), 2u);
    EXPECT_NE(value.actions[0].bytes, dataContainer(op::kGetDevicePropValue, 1, Bytes{2})) << "the value set survived";
}

TEST_F(UsbResponder, StallsRequestsTheClassDoesNotHave) {
    const usb::Setup cases[] = {
        {request::kTypeClassInterfaceIn, 0x70, 0, 0, 4},
        {request::kTypeClassInterfaceOut, request::kGetDeviceStatus, 0, 0, 0},  // the wrong way
        {0xC1, request::kGetDeviceStatus, 0, 0, 4},                              // vendor, not class
    };
    for (const usb::Setup& s : cases) {
        EXPECT_TRUE(r.control(s).stall) << int(s.requestType) << " " << int(s.request);
        EXPECT_FALSE(r.acceptsSetup(s));
    }
    EXPECT_FALSE(r.acceptsSetup(usb::Setup{request::kTypeClassInterfaceOut, request::kCancel, 0, 0, 4})) << "Cancel has 6 bytes";
    EXPECT_TRUE(r.acceptsSetup(kReset));
    EXPECT_EQ(r.control(usb::Setup{request::kTypeClassInterfaceIn, request::kGetDeviceStatus, 0, 0, 2}).data.size(), 2u)
        << "cut to wLength";
}

TEST_F(UsbResponder, ADisableDropsAHalfReceivedContainerAndTheSession) {
    openSession();
    const Bytes c = commandContainer(op(op::kGetDeviceInfo, 1));
    r.bulkOut(std::span(c).first(6), false);
    r.reset();
    EXPECT_FALSE(r.camera().sessionOpen());
    expectServing(0);
}

TEST(UsbContainers, WriteAndReadBackTheirFields) {
    const Bytes c = commandContainer(op(op::kGetDevicePropDesc, 0x01020304, {0xD00A, 7}));
    EXPECT_EQ(c, (Bytes{20, 0, 0, 0, 1, 0, 0x14, 0x10, 4, 3, 2, 1, 0x0A, 0xD0, 0, 0, 7, 0, 0, 0}));
    const std::optional<Response> back = parseResponseContainer(responseContainer(Response{rc::kOk, 9, {1, 2}}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, rc::kOk);
    EXPECT_EQ(back->transaction, 9u);
    EXPECT_EQ(back->params, (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(parseResponseContainer(Bytes{16, 0, 0, 0, 3, 0, 1, 0x20, 9, 0, 0, 0}));  // length says 16, 12 sent
}

}  // namespace
