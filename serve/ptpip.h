// The PTP/IP packets of a responder and its initiator: framing, the fields of each
// packet type, and the PTP datasets the virtual camera writes. Pure functions over
// bytes, so that the fuzz target and the tests reach them without a socket.
//
// Every number is little-endian. A packet is a u32 length (the header included),
// a u32 type, then the payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

using Bytes = std::vector<uint8_t>;

namespace packet {
inline constexpr uint32_t kInitCommandRequest = 1;
inline constexpr uint32_t kInitCommandAck = 2;
inline constexpr uint32_t kInitEventRequest = 3;
inline constexpr uint32_t kInitEventAck = 4;
inline constexpr uint32_t kInitFail = 5;
inline constexpr uint32_t kOperationRequest = 6;
inline constexpr uint32_t kOperationResponse = 7;
inline constexpr uint32_t kEvent = 8;
inline constexpr uint32_t kStartData = 9;
inline constexpr uint32_t kData = 10;
inline constexpr uint32_t kCancel = 11;
inline constexpr uint32_t kEndData = 12;
inline constexpr uint32_t kProbeRequest = 13;
inline constexpr uint32_t kProbeResponse = 14;

inline constexpr std::size_t kHeaderBytes = 8;
// The largest packet either side accepts: a DevicePropDesc of this library is a
// few kilobytes at most, so a megabyte is generous and still bounds a connection.
inline constexpr std::size_t kMaxPacketBytes = 1u << 20;
// The largest data phase an initiator may send (SetDevicePropValue).
inline constexpr std::size_t kMaxDataPhaseBytes = 1u << 20;
inline constexpr uint32_t kProtocolVersion = 0x00010000;  // 1.0: major in the high half

// Init Fail reasons.
inline constexpr uint32_t kFailRejectedInitiator = 1;
inline constexpr uint32_t kFailBusy = 2;
inline constexpr uint32_t kFailUnspecified = 3;

// Operation Request's data phase field.
inline constexpr uint32_t kNoDataOrDataIn = 1;
inline constexpr uint32_t kDataOut = 2;
}  // namespace packet

const char* packetTypeName(uint32_t type);

// PTP codes the camera speaks.
namespace op {
inline constexpr uint16_t kGetDeviceInfo = 0x1001;
inline constexpr uint16_t kOpenSession = 0x1002;
inline constexpr uint16_t kCloseSession = 0x1003;
inline constexpr uint16_t kGetStorageIds = 0x1004;
inline constexpr uint16_t kGetDevicePropDesc = 0x1014;
inline constexpr uint16_t kGetDevicePropValue = 0x1015;
inline constexpr uint16_t kSetDevicePropValue = 0x1016;
}  // namespace op

namespace rc {
inline constexpr uint16_t kOk = 0x2001;
inline constexpr uint16_t kGeneralError = 0x2002;
inline constexpr uint16_t kSessionNotOpen = 0x2003;
inline constexpr uint16_t kInvalidTransactionId = 0x2004;
inline constexpr uint16_t kOperationNotSupported = 0x2005;
inline constexpr uint16_t kParameterNotSupported = 0x2006;
inline constexpr uint16_t kIncompleteTransfer = 0x2007;
inline constexpr uint16_t kDevicePropNotSupported = 0x200A;
inline constexpr uint16_t kAccessDenied = 0x200F;
inline constexpr uint16_t kInvalidDevicePropFormat = 0x201B;
inline constexpr uint16_t kInvalidDevicePropValue = 0x201C;
inline constexpr uint16_t kInvalidParameter = 0x201D;
inline constexpr uint16_t kSessionAlreadyOpen = 0x201E;
inline constexpr uint16_t kTransactionCancelled = 0x201F;
}  // namespace rc

namespace event {
inline constexpr uint16_t kDevicePropChanged = 0x4006;
}

// A number in upper-case hex of at least `digits` digits, without a prefix
// ("7033304B"), and a code as the log writes it ("0x1007").
std::string hexDigits(uint32_t v, int digits);
inline std::string hex4(uint32_t v) { return "0x" + hexDigits(v, 4); }

// The ISO 15740 name of an operation, response or event code (the three ranges do
// not overlap), or null for a code it does not name; and the name with the code in
// hex ("GetObjectHandles 0x1007"), or the code alone.
const char* codeName(uint16_t code);
std::string describeCode(uint16_t code);

// --- Little-endian writing and reading ---

void put8(Bytes& out, uint8_t v);
void put16(Bytes& out, uint16_t v);
void put32(Bytes& out, uint32_t v);
void put64(Bytes& out, uint64_t v);
// A PTP string: a count byte of UCS-2 characters, the terminating null included (0
// for the empty string), then the characters. Text longer than 254 characters is cut.
void putPtpString(Bytes& out, std::string_view latin1);
void putU16Array(Bytes& out, std::span<const uint16_t> values);

uint16_t get16(std::span<const uint8_t> in, std::size_t at);
uint32_t get32(std::span<const uint8_t> in, std::size_t at);
uint64_t get64(std::span<const uint8_t> in, std::size_t at);

// --- Framing ---

struct Header {
    uint32_t length = 0;
    uint32_t type = 0;
};

// The header at the front of `in`, once all 8 bytes are there.
std::optional<Header> peekHeader(std::span<const uint8_t> in);
// Why a header is refused before its payload is read, or empty when it is sound:
// a length below the header or above kMaxPacketBytes, or a type no packet has.
std::string headerProblem(const Header& h);

Bytes packetOf(uint32_t type, std::span<const uint8_t> payload = {});

// --- Payloads (each parse takes the payload alone, after the header) ---

struct InitCommandRequest {
    std::array<uint8_t, 16> guid{};
    std::string name;  // as Latin-1 (characters above 0xFF become '?')
    uint32_t version = 0;
};
// A parse gives the value, or refuses with the reason in words.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string problem;
    explicit operator bool() const { return value.has_value(); }
};

Parsed<InitCommandRequest> parseInitCommandRequest(std::span<const uint8_t> payload);
Bytes initCommandAck(uint32_t connection, const std::array<uint8_t, 16>& guid, std::string_view name);
Bytes initCommandRequest(const std::array<uint8_t, 16>& guid, std::string_view name,
                         uint32_t version = packet::kProtocolVersion);
Parsed<uint32_t> parseInitEventRequest(std::span<const uint8_t> payload);
Bytes initEventRequest(uint32_t connection);
Bytes initFail(uint32_t reason);

struct Operation {
    uint32_t dataPhase = packet::kNoDataOrDataIn;
    uint16_t code = 0;
    uint32_t transaction = 0;
    std::vector<uint32_t> params;  // 0 to 5
};
Parsed<Operation> parseOperationRequest(std::span<const uint8_t> payload);
// An operation in words, for --verbose: its name, code, transaction and parameters.
std::string describeOperation(const Operation& o);
Bytes operationRequest(const Operation& o);

struct Response {
    uint16_t code = 0;
    uint32_t transaction = 0;
    std::vector<uint32_t> params;
};
Parsed<Response> parseResponse(std::span<const uint8_t> payload);  // Operation Response or Event
Bytes operationResponse(const Response& r);
Bytes eventPacket(const Response& e);

struct StartData {
    uint32_t transaction = 0;
    uint64_t total = 0;
};
Parsed<StartData> parseStartData(std::span<const uint8_t> payload);
// Data and End Data: the transaction, then the bytes.
struct DataChunk {
    uint32_t transaction = 0;
    std::span<const uint8_t> bytes;
};
Parsed<DataChunk> parseDataChunk(std::span<const uint8_t> payload);
Parsed<uint32_t> parseCancel(std::span<const uint8_t> payload);

// The packets of a whole data phase: Start Data, then End Data holding every byte
// (the camera's datasets are small enough for one packet).
Bytes dataPhase(uint32_t transaction, std::span<const uint8_t> data);

}  // namespace serve
