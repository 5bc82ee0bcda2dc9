// camdb serve through its own client and raw packets: the PTP/IP set-up, the
// session rules, the camera's operations against the library's answers, and every
// kind of bad input, each refused, logged, and harmless to the other clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "serve/camera.h"
#include "packets.h"
#include "serve_test_support.h"

namespace {

using namespace serve_test;
using namespace serve;

// The tests talk to a server of their own in two ways: Client does the handshake and numbers its
// transactions, while PacketSocket and rawCommand write bytes that break the rules. Answers about
// properties are compared with what the camdb library returns for the same model and code, so few
// expected bytes are spelled out here. Bad input is mostly a table run through one parameterised
// test, which keeps a second client on the same server to show that a refusal stays with its own
// connection. Log lines are waited for, since the server runs beside the test.
constexpr const char* kModel = "Fennic K6";

// DeviceInfo's fields as PTP lays them out.
struct DeviceInfo {
    uint32_t vendorExtension = 0;
    std::vector<uint16_t> operations, events, properties;
    std::string manufacturer, model, version, serial;
};

// One cursor, at, is shared by the small readers, so the order of the calls is the layout. Fields
// that no test looks at are still read and dropped, because leaving one out would shift all that
// follow.
DeviceInfo parseDeviceInfo(const Bytes& b) {
    std::size_t at = 0;
    // The cursor moves first and the read looks back, which lets the reader return the value in
    // one statement.
    auto u16 = [&] { at += 2; return get16(b, at - 2); };
    auto u32 = [&] { at += 4; return get32(b, at - 4); };
    // A PTP string is a count byte, then that many 16-bit characters, the closing null included:
    // "K6" is 3, then K, 6 and 0. A count of 0 is the empty string with nothing after it. The null
    // is dropped, and the cast to char suits ASCII text only.
    auto text = [&] {
        const uint8_t n = b.at(at++);
        std::string s;
        for (uint8_t i = 0; i < n; ++i) {
            const uint16_t c = u16();
            if (c != 0) s += static_cast<char>(c);
        }
        return s;
    };
    // A PTP array is a 32-bit count followed by its elements, here 16 bits each, so an empty one
    // takes four bytes.
    auto array = [&] {
        std::vector<uint16_t> v(u32());
        for (uint16_t& e : v) e = u16();
        return v;
    };
    DeviceInfo d;
    // PTP writes its version times 100, so 100 stands for 1.00.
    EXPECT_EQ(u16(), 100);
    d.vendorExtension = u32();
    // The vendor extension's version and description and the functional mode are passed over.
    u16();
    text();
    u16();
    d.operations = array();
    d.events = array();
    d.properties = array();
    // The capture and image format lists, both expected to be empty.
    EXPECT_TRUE(array().empty());
    EXPECT_TRUE(array().empty());
    d.manufacturer = text();
    d.model = text();
    d.version = text();
    d.serial = text();
    // Ending exactly at the last byte also shows that no count before it was misread.
    EXPECT_EQ(at, b.size()) << "bytes after SerialNumber";
    return d;
}

Bytes u8Value(uint8_t v) { return Bytes{v}; }

TEST(ServeSession, InitAnswersTheModelAndAConnectionNumberPerClient) {
    Served s(kModel);
    Client a = s.client();
    Client b = s.client();
    EXPECT_EQ(a.responderName(), kModel);
    // The number is what an Init Event Request names to find its command connection, so two
    // clients at once must not share one.
    EXPECT_NE(a.connectionNumber(), b.connectionNumber());
    EXPECT_EQ(a.responderGuid(), s.model->guid());
}

TEST(ServeSession, RulesGetTheirStandardResponseCodes) {
    Served s(kModel);
    Client c = s.client();
    struct Step {
        // Sent just as written through transactAs, which lets a row repeat or skip a number.
        uint32_t transaction;
        uint16_t code;
        std::vector<uint32_t> params;
        uint16_t expected;
    };
    // The rows run in order on one connection, and each depends on the state the earlier ones
    // left. Within a session an answered request takes its number even when it is refused, as 1, 4
    // and 5 show; a request refused for its number takes none, so 3 is still due after the tries
    // with 5 and 2. With no session open, the missing session is reported whatever the number,
    // hence 11 twice. A new OpenSession starts again from 0.
    const Step steps[] = {
        {0, op::kGetDevicePropDesc, {0xD00A}, rc::kSessionNotOpen},  // before OpenSession
        {0, op::kGetDeviceInfo, {}, rc::kOk},                        // needs no session
        {0, op::kOpenSession, {0}, rc::kInvalidParameter},           // session ID 0 is none
        {0, op::kOpenSession, {7}, rc::kOk},
        {1, op::kOpenSession, {8}, rc::kSessionAlreadyOpen},  // refused, and takes transaction 1 as every response does
        {2, op::kGetDeviceInfo, {}, rc::kOk},                     // within the session: takes transaction 2
        {5, op::kGetDevicePropDesc, {0xD00A}, rc::kInvalidTransactionId},
        {2, op::kGetDevicePropDesc, {0xD00A}, rc::kInvalidTransactionId},  // 2 was taken
        {3, op::kGetDevicePropDesc, {0xD00A}, rc::kOk},
        {4, 0x1007, {0xFFFFFFFF}, rc::kOperationNotSupported},  // GetObjectHandles, which gphoto2 sends
        {5, op::kGetDevicePropDesc, {0xD040}, rc::kDevicePropNotSupported},  // answers only in modes 1 and 4
        {6, op::kGetDevicePropDesc, {0x1D00A}, rc::kDevicePropNotSupported},
        {7, op::kGetDevicePropDesc, {}, rc::kParameterNotSupported},
        {8, op::kGetStorageIds, {}, rc::kOk},
        {9, op::kOpenSession, {0}, rc::kSessionAlreadyOpen},
        {10, op::kCloseSession, {}, rc::kOk},
        {11, op::kGetDevicePropDesc, {0xD00A}, rc::kSessionNotOpen},
        {11, op::kCloseSession, {}, rc::kSessionNotOpen},
        {0, op::kOpenSession, {9}, rc::kOk},
        {1, op::kGetDevicePropDesc, {0xD00A}, rc::kOk},
    };
    for (const Step& step : steps) {
        const Transaction t = c.transactAs(step.transaction, step.code, step.params);
        EXPECT_EQ(t.response.code, step.expected)
            << describeCode(step.code) << " transaction " << step.transaction << ": " << describeCode(t.response.code);
        EXPECT_EQ(t.response.transaction, step.transaction);
        // The parameter is the ID of the session already open, 7, not the one asked for. The row
        // asking for session 0 gets this code too, so the open session is looked at before the
        // parameter.
        if (step.expected == rc::kSessionAlreadyOpen) {
            EXPECT_EQ(t.response.params, std::vector<uint32_t>{7});
        }
        // Both such rows come while 3 is due, and the response carries that expected number.
        if (step.expected == rc::kInvalidTransactionId) {
            EXPECT_EQ(t.response.params, std::vector<uint32_t>{3});
        }
    }
    EXPECT_TRUE(s.log->waitFor("refused: transaction 5 out of order, 3 expected"));
    // The last two rows opened session 9 with transaction 0 and used 1, so 2 is next. The four
    // zero bytes are an array with a count of 0: no storage.
    const Transaction storage = c.transactAs(2, op::kGetStorageIds);
    EXPECT_EQ(storage.data, (Bytes{0, 0, 0, 0}));
}

TEST(ServeCamera, DeviceInfoNamesTheModelAndExactlyWhatIsServed) {
    // Run once without a mode and once in mode 4, because the property list depends on it.
    for (const std::optional<int32_t> mode : {std::optional<int32_t>{}, std::optional<int32_t>{4}}) {
        ModelOptions options;
        options.mode = mode;
        Served s(kModel, options);
        Client c = s.client();
        const Transaction t = c.transact(op::kGetDeviceInfo);
        ASSERT_TRUE(t.data);
        const DeviceInfo d = parseDeviceInfo(*t.data);
        EXPECT_EQ(d.vendorExtension, 0u);
        EXPECT_EQ(d.manufacturer, "camdb");
        EXPECT_EQ(d.model, kModel);
        EXPECT_EQ(d.version, "6.0.0.9");
        EXPECT_EQ(d.serial, "7033304B");
        EXPECT_EQ(d.operations, std::vector<uint16_t>(std::begin(kOperationsSupported), std::end(kOperationsSupported)));
        EXPECT_EQ(d.events, std::vector<uint16_t>{event::kDevicePropChanged});
        EXPECT_EQ(d.properties, answeredCodes(kModel, mode));
        // 0xD040 answers in mode 4 only; 0xD01D and 0xD01E never for this model.
        const bool d040 = std::find(d.properties.begin(), d.properties.end(), 0xD040) != d.properties.end();
        // Mode 4 is the only mode tried here, so having a mode at all is the same as expecting
        // 0xD040.
        EXPECT_EQ(d040, mode.has_value());
        // Every operation it names is served: none answers OperationNotSupported.
        c.transact(op::kOpenSession, {1});
        // Opening and closing are left out because they would change the session the loop runs in.
        // The others all get 0xD00A as parameter, whether they use it or not, and the set
        // operation also gets a one-byte value. Only OperationNotSupported fails the check;
        // another refusal would still prove that the operation is known.
        for (uint16_t code : d.operations) {
            if (code == op::kOpenSession || code == op::kCloseSession) continue;
            const Transaction r = c.transact(code, {0xD00A}, code == op::kSetDevicePropValue ? std::optional<Bytes>(u8Value(1)) : std::nullopt);
            EXPECT_NE(r.response.code, rc::kOperationNotSupported) << describeCode(code);
        }
    }
}

TEST(ServeCamera, DescriptionsAndValuesAreTheLibrarysBytesForEveryModel) {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    ASSERT_TRUE(ids);
    for (uint32_t id : *ids) {
        // A name can stand for a family of models, and it is this name that the server and the
        // library calls below are given.
        const std::string name = camdb::Record::byId(id)->modelName().value();
        Served s(name);
        Client c = s.client();
        ASSERT_EQ(c.transact(op::kOpenSession, {1}).response.code, rc::kOk);
        const std::vector<uint16_t> codes = answeredCodes(name);
        // Without this, a model with no codes would pass by running the loop zero times.
        ASSERT_FALSE(codes.empty()) << name;
        for (uint16_t code : codes) {
            const Transaction d = c.transact(op::kGetDevicePropDesc, {code});
            EXPECT_EQ(d.response.code, rc::kOk);
            EXPECT_EQ(d.data, camdb::describePropertyRaw(name, code).value()) << name << " " << code;
            const Transaction v = c.transact(op::kGetDevicePropValue, {code});
            EXPECT_EQ(v.response.code, rc::kOk);
            // The library may have no value for a code that it can describe. The result then tests
            // false, and the expected bytes are encoded from the description instead.
            camdb::Result<std::vector<uint8_t>> value = camdb::propertyValueRaw(name, code);
            const camdb::PropertyDescription desc = camdb::describeProperty(name, code).value();
            // The value function's bytes where it answers, else the description's CurrentValue.
            EXPECT_EQ(v.data, value ? *value : encodeValue(desc.current, false)) << name << " " << code;
        }
    }
}

TEST(ServeCamera, ASetValueIsKeptPerSessionAndRaisesDevicePropChanged) {
    Served s(kModel);
    Client a = s.client();
    Client b = s.client();
    a.transact(op::kOpenSession, {1});
    b.transact(op::kOpenSession, {1});
    // Read straight from the library, so it stays the reference for both sessions whatever the
    // server is told to set.
    const Bytes library = camdb::describePropertyRaw(kModel, 0xD00A).value();  // current 0, values 0 1 2 5 6

    EXPECT_EQ(a.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(5)).response.code, rc::kOk);
    // The event comes on the other connection and has no fixed order with the response, so it is
    // waited for.
    const std::optional<Response> e = a.event(2000ms);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, event::kDevicePropChanged);
    EXPECT_EQ(e->params, std::vector<uint32_t>{0xD00A});

    Bytes expected = library;
    // The head is five bytes: code 2, data type 2, get/set 1. The default is then byte 5 and the
    // current value byte 6.
    expected[6] = 5;  // CurrentValue, after the head and the one-byte default
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).data, expected);
    EXPECT_EQ(a.transact(op::kGetDevicePropValue, {0xD00A}).data, u8Value(5));
    EXPECT_EQ(b.transact(op::kGetDevicePropDesc, {0xD00A}).data, library) << "another session sees its own value";
    // Proving that no event comes costs the whole wait, so it is kept short.
    EXPECT_FALSE(b.event(200ms)) << "the other session got the event";

    struct Refusal {
        uint32_t code;
        Bytes value;
        uint16_t expected;
    };
    // Size is judged apart from value: 5 is in the enumeration, yet as two bytes it is a format
    // error. The get-only property is sent four bytes and the unknown one two, and both are
    // refused for the property itself.
    const Refusal refusals[] = {
        {0xD00A, u8Value(3), rc::kInvalidDevicePropValue},   // not in the enumeration
        {0xD00A, Bytes{5, 0}, rc::kInvalidDevicePropFormat},  // two bytes for a UINT8
        {0xD00A, Bytes{}, rc::kInvalidDevicePropFormat},
        {0xD049, Bytes{1, 0, 0, 0}, rc::kAccessDenied},  // get only
        {0xD01D, Bytes{0, 0}, rc::kDevicePropNotSupported},  // not this model's
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(a.transact(op::kSetDevicePropValue, {r.code}, r.value).response.code, r.expected) << r.code;
    }
    // Checked after all the refusals, so that a change by any one of them shows. The earlier event
    // was already taken, which makes an event here a new one.
    EXPECT_EQ(a.transact(op::kGetDevicePropValue, {0xD00A}).data, u8Value(5)) << "a refused value changed it";
    EXPECT_FALSE(a.event(200ms)) << "a refused value raised an event";

    // A new session starts from the library's values.
    a.transact(op::kCloseSession);
    // The connection is the same as before; closing the session is what dropped the 5.
    a.transact(op::kOpenSession, {2});
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).data, library);
}

// --keep-values: a value set lasts while the server runs, for every session of the
// model, open then or later, on any connection; the refusals stay as they are.
TEST(ServeCamera, KeptValuesOutliveTheirSessionAndAreSharedByEverySession) {
    ModelOptions keep;
    keep.keepValues = true;
    Served s(kModel, keep);
    const Bytes library = camdb::describePropertyRaw(kModel, 0xD00A).value();  // current 0, values 0 1 2 5 6
    // Gives the library's description with one byte changed, so the comparisons also show that
    // keeping a value leaves the rest alone.
    auto withCurrent = [&library](uint8_t v) {
        Bytes b = library;
        b[6] = v;  // CurrentValue, after the head and the one-byte default
        return b;
    };
    Client a = s.client();
    Client b = s.client();
    a.transact(op::kOpenSession, {1});
    b.transact(op::kOpenSession, {1});
    // Keeping values must not alter the first answer: until something is set, the library's bytes
    // are served.
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).data, library) << "nothing set yet";

    EXPECT_EQ(a.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(5)).response.code, rc::kOk);
    const std::optional<Response> e = a.event(2000ms);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, event::kDevicePropChanged);
    // This session was opened before the value was set and did not set it, so the value cannot
    // have been copied in when the session opened.
    EXPECT_EQ(b.transact(op::kGetDevicePropDesc, {0xD00A}).data, withCurrent(5)) << "a session open at the time";
    EXPECT_EQ(b.transact(op::kGetDevicePropValue, {0xD00A}).data, u8Value(5));

    a.transact(op::kCloseSession);
    a.transact(op::kOpenSession, {2});
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).data, withCurrent(5)) << "the same initiator's next session";
    {
        Client c = s.client();
        c.transact(op::kOpenSession, {7});
        EXPECT_EQ(c.transact(op::kGetDevicePropDesc, {0xD00A}).data, withCurrent(5)) << "a new connection";
        // The refused 3 comes before the accepted 2: keeping values does not loosen the
        // enumeration check.
        EXPECT_EQ(c.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(3)).response.code, rc::kInvalidDevicePropValue);
        EXPECT_EQ(c.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(2)).response.code, rc::kOk);
    }  // c's connection closes: its value stays
    // Both older sessions now read 2, set by a client that is gone, in place of the 5 set by the
    // first.
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).data, withCurrent(2));
    EXPECT_EQ(b.transact(op::kGetDevicePropValue, {0xD00A}).data, u8Value(2));
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00C}).data, camdb::describePropertyRaw(kModel, 0xD00C).value())
        << "a code no one set";
}

// Sessions on several threads set and read the one kept value at once: each reads a
// value some session set (ThreadSanitizer, in make test-tsan, watches the store).
TEST(ServeCamera, KeptValuesAreSetAndReadFromManySessionsAtOnce) {
    ModelOptions keep;
    keep.keepValues = true;
    ServerOptions options;
    // Several server threads let requests from different sessions be handled at the same moment,
    // which is what puts the shared store under strain.
    options.threads = 4;
    Served s(kModel, keep, options);
    const std::vector<uint8_t> allowed = {0, 1, 2, 5, 6};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            Client c = s.client();
            c.transact(op::kOpenSession, {static_cast<uint32_t>(t + 1)});
            for (int i = 0; i < 40; ++i) {
                // The start is shifted by client, so neighbours write different values on the same
                // turn: client 3 on turn 4 takes index 7 % 5 = 2, the value 2.
                const uint8_t v = allowed[static_cast<std::size_t>(t + i) % allowed.size()];
                if (c.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(v)).response.code != rc::kOk) ++wrong;
                // Another session may set the value between these two requests, so the answer need
                // not be v. What must hold is that it is one byte and one of the allowed values.
                const std::optional<Bytes> read = c.transact(op::kGetDevicePropValue, {0xD00A}).data;
                if (!read || read->size() != 1 ||
                    std::find(allowed.begin(), allowed.end(), read->front()) == allowed.end())
                    ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// --standard: the three stated layouts re-encoded, every other answer unchanged.
TEST(ServeStandard, ReencodesTheThreeDepartingAnswersAndNoOther) {
    for (const char* model : {"Fennic K6", "Vela 80, RK W8, Orla 80", "Fennic K1"}) {
        ModelOptions options;
        options.standard = true;
        Served s(model, options);
        Client c = s.client();
        c.transact(op::kOpenSession, {1});
        for (uint16_t code : answeredCodes(model)) {
            const Bytes library = camdb::describePropertyRaw(model, code).value();
            const Bytes served = c.transact(op::kGetDevicePropDesc, {code}).data.value();
            // The served bytes go through the strict reader and the library's own through the
            // ordinary decoder, so the two can be compared by meaning where their layouts differ.
            camdb::Result<camdb::StrictPtpDescription> strict = camdb::readStrictPtp(served);
            ASSERT_TRUE(strict) << model << " " << code;
            EXPECT_TRUE(strict->standard()) << model << " " << code << " still departs";
            const camdb::PropertyDescription lib = camdb::decodeDescription(library, code).value();
            const camdb::PropertyDescription& std_ = strict->description;
            // Re-encoding may change the layout but not the content: current value, default and
            // enumeration must come through unchanged.
            EXPECT_EQ(std_.current, lib.current);
            EXPECT_EQ(std_.factoryDefault, lib.factoryDefault);
            EXPECT_EQ(std_.enumeration, lib.enumeration);
            if (code == 0xD02C || code == 0xD01F) {
                // For these two codes the whole difference is the zeros at the end: the served
                // bytes are the library's with that many cut off. The next check makes sure there
                // were some to cut, else the comparison would prove nothing.
                EXPECT_EQ(served, Bytes(library.begin(), library.end() - static_cast<std::ptrdiff_t>(lib.trailingZeros)));
                EXPECT_GT(lib.trailingZeros, 0u);
            } else if (code == 0xD032) {
                EXPECT_EQ(std_.current.text, lib.current.text);
                // The text is the same, so a shorter answer shows that it was laid out anew.
                EXPECT_LT(served.size(), library.size());
                // The bare value too: a PTP string.
                const Bytes value = c.transact(op::kGetDevicePropValue, {code}).data.value();
                camdb::Result<camdb::StrictPtpValue> v = camdb::readStrictPtpValue(value, camdb::DataType::Str);
                ASSERT_TRUE(v);
                EXPECT_TRUE(v->standard());
                EXPECT_EQ(v->value.text, lib.current.text);
            } else {
                // Any other code must match byte for byte, so a re-encoding that spreads to more
                // properties is caught here.
                EXPECT_EQ(served, library) << model << " " << code;
            }
        }
        // A value set is read in the same layout, and shows in CurrentValue.
        if (std::string(model) == "Fennic K6") {
            // Limited to the one model whose enumeration for 0xD00A is known in these tests to
            // hold 6.
            EXPECT_EQ(c.transact(op::kSetDevicePropValue, {0xD00A}, u8Value(6)).response.code, rc::kOk);
            EXPECT_EQ(c.transact(op::kGetDevicePropValue, {0xD00A}).data, u8Value(6));
            const Bytes d = c.transact(op::kGetDevicePropDesc, {0xD00A}).data.value();
            EXPECT_EQ(camdb::readStrictPtp(d)->description.current.number, 6u);
        }
    }
}

// --- Bad input -----------------------------------------------------------

Bytes header(uint32_t length, uint32_t type) {
    // The length is written as given, not worked out, so it can contradict what is sent: header(4,
    // ...) states 4 and is 8 bytes long.
    Bytes b;
    put32(b, length);
    put32(b, type);
    return b;
}

Bytes commandInit() {
    return initCommandRequest({1, 2, 3}, "raw");
}

// A raw command connection past its Init Command Ack.
PacketSocket rawCommand(uint16_t port) {
    // The ack is read here, so the next packet a test receives answers its own bytes. No event
    // connection is made and no session opened.
    PacketSocket p("127.0.0.1", port, 2500ms);
    p.send(commandInit());
    EXPECT_EQ(p.receive().first.type, packet::kInitCommandAck);
    return p;
}

struct BadInput {
    // Becomes the test's name, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char* name;
    bool initFirst;                      // past Init Command first
    // Called inside the test, once the connection is made.
    std::function<Bytes()> bytes;        // what the client sends
    uint32_t answerType;                 // the packet answered before closing, 0: none
    // A piece of the expected log line, enough to tell this refusal from the others.
    const char* logged;
};

// Instances run under the name Cases/ServeBadInput. The plain tests further down share the second
// half of that name but not this fixture.
class ServeBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(ServeBadInput, IsRefusedAndLogged) {
    const BadInput& c = GetParam();
    ServerOptions options;
    // The limit is quoted in the log lines the silent cases expect, so changing it here means
    // changing the table too.
    options.limits.packetTimeout = 300ms;
    Served s(kModel, {}, options);
    // Its session is open before the bad bytes arrive and is used again after them, which is how
    // harm to another client would show.
    Client healthy = s.client();
    ASSERT_EQ(healthy.transact(op::kOpenSession, {1}).response.code, rc::kOk);

    PacketSocket raw = c.initFirst ? rawCommand(s.port) : PacketSocket("127.0.0.1", s.port, 2500ms);
    raw.send(c.bytes());
    // With no answer expected nothing is read here, and closedByPeer then judges the connection.
    if (c.answerType != 0) {
        const auto [h, payload] = raw.receive();
        EXPECT_EQ(h.type, c.answerType);
    }
    EXPECT_TRUE(raw.closedByPeer()) << "the connection stays open";
    EXPECT_TRUE(s.log->waitFor(c.logged)) << "no log line holding: " << c.logged << "; the log:" << s.log->all();

    const Transaction t = healthy.transact(op::kGetDevicePropDesc, {0xD00A});
    EXPECT_EQ(t.response.code, rc::kOk);
    EXPECT_EQ(t.data, camdb::describePropertyRaw(kModel, 0xD00A).value());
}

// Announces total bytes but sends none; the caller adds the data or leaves the phase open. Table
// rows use transaction 0, as their connection has no session.
Bytes operationThenStart(uint32_t transaction, uint64_t total) {
    return concat({request(op::kSetDevicePropValue, transaction, {0xD00A}, packet::kDataOut),
                   startData(transaction, total)});
}

// A request that can be read but is wrong before the set-up gets Init Fail; bad lengths, unknown
// types, silence and whatever comes after the set-up get a close without a packet. The oversized
// rows use 2u << 20 = 2097152, twice the limit. Silence is named by where it falls: five bytes
// sent after the set-up (the length and one byte of the type) are an unfinished packet, while two
// bytes or none before it are a missing Init.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServeBadInput,
    testing::Values(
        BadInput{"LengthBelowHeader", false, [] { return header(4, packet::kInitCommandRequest); }, 0,
                 "refused: length 4 is below the 8-byte header"},
        BadInput{"LengthAboveLimit", true, [] { return header(2u << 20, packet::kOperationRequest); }, 0,
                 "refused: length 2097152 is above the limit of 1048576 bytes"},
        BadInput{"UnknownType", true, [] { return header(8, 99); }, 0, "refused: unknown packet type 99"},
        BadInput{"UnknownTypeFirst", false, [] { return header(12, 0x10000); }, 0, "unknown packet type 65536"},
        BadInput{"OperationBeforeInit", false, [] { return operationRequest(Operation{1, op::kGetDeviceInfo, 0, {}}); },
                 packet::kInitFail, "refused: Operation Request before Init Command Request"},
        BadInput{"MalformedInit", false, [] { return packetOf(packet::kInitCommandRequest, Bytes(8, 0x41)); },
                 packet::kInitFail, "Init Command Request of 8 payload bytes is too short"},
        BadInput{"WrongProtocolVersion", false, [] { return initCommandRequest({}, "x", 0x00020000); },
                 packet::kInitFail, "protocol version 2.0"},
        BadInput{"EventRequestForNoConnection", false, [] { return initEventRequest(999); }, packet::kInitFail,
                 "Init Event Request for connection 999, which awaits no event connection"},
        BadInput{"DataLongerThanStartData", true,
                 [] { return concat({operationThenStart(0, 1), endData(0, {1, 2, 3, 4})}); }, 0,
                 "carries more than Start Data's 1 bytes"},
        BadInput{"DataPhaseAboveLimit", true, [] { return operationThenStart(0, 2u << 20); }, 0,
                 "a data phase of 2097152 bytes is above the limit"},
        BadInput{"DataForAnotherTransaction", true,
                 [] { return concat({operationThenStart(0, 1), endData(7, {1})}); }, 0,
                 "End Data for transaction 7 within transaction 0"},
        BadInput{"DataWithoutOperation", true, [] { return endData(0, {1}); }, 0, "End Data without Start Data"},
        BadInput{"SilentWithinAPacket", true, [] { return Bytes{20, 0, 0, 0, 6}; }, 0,
                 "refused: a packet was not whole within 300 ms of its first byte (5 bytes of it came)"},
        BadInput{"SilentWithinAHeader", false, [] { return Bytes{20, 0}; }, 0,
                 "refused: no Init Command Request or Init Event Request within 300 ms"},
        BadInput{"NothingAfterConnecting", false, [] { return Bytes{}; }, 0,
                 "refused: no Init Command Request or Init Event Request within 300 ms"},
        BadInput{"SecondInit", true, [] { return commandInit(); }, 0,
                 "refused: Init Command Request on the command connection"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(ServeBadInput, ADataPhaseShorterThanStartDataGetsIncompleteTransfer) {
    Served s(kModel);
    Client c = s.client();
    c.transact(op::kOpenSession, {1});
    // Four bytes are announced and one is sent. The packets themselves are well formed, so this is
    // answered with a response code, not a close.
    c.command().send(concat({operationThenStart(1, 4), endData(1, {5})}));
    const auto [h, payload] = c.command().receive();
    ASSERT_EQ(h.type, packet::kOperationResponse);
    EXPECT_EQ(parseResponse(payload).value->code, rc::kIncompleteTransfer);
    EXPECT_TRUE(s.log->waitFor("ended after 1 of Start Data's 4 bytes"));
    // The session goes on, and the value was not taken.
    EXPECT_EQ(c.transactAs(2, op::kGetDevicePropValue, {0xD00A}).data, u8Value(0));
}

TEST(ServeBadInput, AConnectionDroppedWithinATransactionIsLoggedAndItsSessionEnds) {
    Served s(kModel);
    {
        Client c = s.client();
        c.transact(op::kOpenSession, {1});
        // The announced data never comes, so the close on the next line falls inside the
        // transaction and not between two.
        c.command().send(operationThenStart(1, 4));
        c.command().close();
        // Its event connection ends with it.
        EXPECT_TRUE(c.events().closedByPeer());
    }
    EXPECT_TRUE(s.log->waitFor("refused: the connection dropped within transaction 1 (SetDevicePropValue"));
    // The count may fall a little after the log line is written, so it is polled for up to about a
    // second (100 times 10 ms) before it is checked.
    for (int i = 0; i < 100 && s.server->connections() != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(s.server->connections(), 0u);
}

TEST(ServeBadInput, AnInitiatorThatReadsNoAnswerIsClosed) {
    ServerOptions options;
    options.limits.packetTimeout = 300ms;
    Served s(kModel, {}, options);
    Client healthy = s.client();
    healthy.transact(op::kOpenSession, {1});
    Client c = s.client();
    c.transact(op::kOpenSession, {1});
    // Longer than the server's 300 ms, so a stalled send does not make the client give up first.
    c.command().setTimeout(500ms);
    // Requests for the longest answer, never reading one, until the sockets' buffers
    // are full and a send stalls (or the server has closed the connection).
    try {
        // The unread answers fill the buffers towards the client until the server cannot send. The
        // upper bound only stops the loop should that never happen.
        for (uint32_t t = 1; t < 200000; ++t)
            c.command().send(operationRequest(Operation{1, op::kGetDevicePropDesc, t, {0xD032}}));
    } catch (const ClientError&) {
    }
    // Waits longer than usual, since filling the buffers takes its time before the 300 ms can
    // begin.
    EXPECT_TRUE(s.log->waitFor("refused: the initiator took no answer for 300 ms (it reads nothing)", 5000ms));
    EXPECT_EQ(healthy.transact(op::kGetDevicePropDesc, {0xD00A}).response.code, rc::kOk);
}

TEST(ServeBadInput, ConnectionsAboveTheLimitGetInitFailBusy) {
    ServerOptions options;
    options.maxConnections = 4;
    Served s(kModel, {}, options);
    Client a = s.client();  // two connections each
    Client b = s.client();
    PacketSocket extra("127.0.0.1", s.port, 2500ms);
    // Nothing was sent first: the refusal comes on connecting, without waiting for an Init.
    const auto [h, payload] = extra.receive();
    EXPECT_EQ(h.type, packet::kInitFail);
    // The payload of Init Fail begins with the reason, here busy, so a client can tell a full
    // server from a refused request.
    EXPECT_EQ(get32(payload, 0), packet::kFailBusy);
    EXPECT_TRUE(extra.closedByPeer());
    EXPECT_TRUE(s.log->waitFor("refused: the limit of 4 connections is reached"));
    a.transact(op::kOpenSession, {1});
    EXPECT_EQ(a.transact(op::kGetDevicePropDesc, {0xD00A}).response.code, rc::kOk);
    // A closed client's connections are free again.
    {
        // Moving b into a local closes both its connections at the brace; b is not used after
        // this.
        Client gone = std::move(b);
    }
    // A new client needs two of the four places, so the count must fall to 2 before it connects.
    // The server notices a close in its own time, hence the polling.
    for (int i = 0; i < 100 && s.server->connections() > 2; ++i) std::this_thread::sleep_for(10ms);
    Client again = s.client();
    EXPECT_EQ(again.transact(op::kOpenSession, {1}).response.code, rc::kOk);
}

TEST(ServeTransport, AnEventConnectionJoinsOnlyACommandConnectionAwaitingOne) {
    Served s(kModel);
    Client c = s.client();
    // Its event connection is taken already.
    PacketSocket second("127.0.0.1", s.port, 2500ms);
    // The number is a real one and its client is still connected, yet it no longer awaits a
    // partner, so knowing it gains nothing.
    second.send(initEventRequest(c.connectionNumber()));
    EXPECT_EQ(second.receive().first.type, packet::kInitFail);
    EXPECT_TRUE(second.closedByPeer());
    // Serving two models (as --all does), a command connection to one is no partner
    // of an event connection to the other.
    ModelOptions options;
    options.deviceVersion = "6.0.0.9";
    const Model k1 = *Model::load("Fennic K1", options);
    // A second port on the same server, so both models are served by one process and a number from
    // one can be tried on the other.
    const uint16_t k1Port = s.server->listen(k1, "127.0.0.1", 0);
    PacketSocket command("127.0.0.1", k1Port, 2500ms);
    command.send(commandInit());
    const auto [ack, ackPayload] = command.receive();
    ASSERT_EQ(ack.type, packet::kInitCommandAck);
    // Init Command Ack's payload starts with the connection number.
    const uint32_t number = get32(ackPayload, 0);
    PacketSocket wrong("127.0.0.1", s.port, 2500ms);
    wrong.send(initEventRequest(number));
    EXPECT_EQ(wrong.receive().first.type, packet::kInitFail);
    PacketSocket right("127.0.0.1", k1Port, 2500ms);
    // The same number now works on its own port, so the refused try did not use up the waiting
    // command connection.
    right.send(initEventRequest(number));
    EXPECT_EQ(right.receive().first.type, packet::kInitEventAck);
    // Events and Cancel from the initiator on the event connection are no fault.
    Bytes e = eventPacket(Response{0x4001, 5, {}});
    c.events().send(e);
    Bytes cancel;
    put32(cancel, 5);
    c.events().send(packetOf(packet::kCancel, cancel));
    c.transact(op::kOpenSession, {1});
    EXPECT_EQ(c.transact(op::kGetDevicePropDesc, {0xD00A}).response.code, rc::kOk);
    c.events().send(packetOf(packet::kProbeRequest));
    // Had the server answered the event or the Cancel, that packet would be read here first. The
    // Probe Response shows that it did not, and that the connection is still open.
    EXPECT_EQ(c.events().receive().first.type, packet::kProbeResponse);
    s.server->stop();  // before k1 goes
}

TEST(ServeTransport, ProbeRequestIsAnsweredOnEitherConnection) {
    Served s(kModel);
    Client c = s.client();
    for (PacketSocket* p : {&c.command(), &c.events()}) {
        p->send(packetOf(packet::kProbeRequest));
        EXPECT_EQ(p->receive().first.type, packet::kProbeResponse);
    }
    // No Init came before it, so a probe is allowed as the first packet, where an Operation
    // Request would be refused.
    PacketSocket fresh("127.0.0.1", s.port, 2500ms);
    fresh.send(packetOf(packet::kProbeRequest));
    EXPECT_EQ(fresh.receive().first.type, packet::kProbeResponse);
}

TEST(ServeTransport, RequestsSplitAcrossWritesAndSeveralInOneWriteAreAnswered) {
    Served s(kModel);
    Client c = s.client();
    c.transact(op::kOpenSession, {1});
    const Bytes one = request(op::kGetDevicePropDesc, 1, {0xD00A});
    // The server must gather the packet from pieces, some ending inside the 8-byte header.
    for (uint8_t b : one) c.command().send(Bytes{b});  // a byte at a time
    // The second request is already there while the first is being answered, so bytes left over
    // after one packet must be kept for the next.
    Bytes two = concat({request(op::kGetDevicePropDesc, 2, {0xD00C}), request(op::kGetDevicePropDesc, 3, {0xD010})});
    c.command().send(two);
    // Three answers are read for the three requests, each as Start Data, End Data and response.
    // Matching transactions 1, 2 and 3 in turn shows that none was lost, doubled or overtaken.
    for (int i = 0; i < 3; ++i) {
        const auto [h, start] = c.command().receive();
        EXPECT_EQ(h.type, packet::kStartData);
        EXPECT_EQ(c.command().receive().first.type, packet::kEndData);
        const auto [rh, rp] = c.command().receive();
        EXPECT_EQ(parseResponse(rp).value->transaction, static_cast<uint32_t>(i + 1));
    }
}

}  // namespace
