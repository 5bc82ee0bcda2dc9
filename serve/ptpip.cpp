/*
 * Translates between the bytes of PTP/IP packets and plain structs, and gives packet types and PTP
 * codes readable names. Incoming bytes go through peekHeader, then headerProblem, and only then
 * does the payload, without its 8-byte header, go to the parse function for its type. Outgoing
 * packets collect their fields with the put functions, and packetOf puts the length and type in
 * front. Parsers check the payload size before they call the get functions, which do no bounds
 * check of their own. Nothing here keeps state between calls, so the order of packets in a session
 * is the caller's concern.
 */
#include "serve/ptpip.h"

#include <cstdio>

namespace serve {

// Null marks a number that is no packet type, and headerProblem relies on that to refuse a header.
// A type added to the constants needs a case here too, or its packets are turned away as unknown.
const char* packetTypeName(uint32_t type) {
    switch (type) {
        case packet::kInitCommandRequest: return "Init Command Request";
        case packet::kInitCommandAck: return "Init Command Ack";
        case packet::kInitEventRequest: return "Init Event Request";
        case packet::kInitEventAck: return "Init Event Ack";
        case packet::kInitFail: return "Init Fail";
        case packet::kOperationRequest: return "Operation Request";
        case packet::kOperationResponse: return "Operation Response";
        case packet::kEvent: return "Event";
        case packet::kStartData: return "Start Data";
        case packet::kData: return "Data";
        case packet::kCancel: return "Cancel";
        case packet::kEndData: return "End Data";
        case packet::kProbeRequest: return "Probe Request";
        case packet::kProbeResponse: return "Probe Response";
    }
    return nullptr;
}

namespace {

// Every PTP operation, response and event code of ISO 15740, with the name the log,
// --verbose and camdb-ptpip give it: the codes this camera speaks by their
// constants, the others by number, so that a refused operation is named too.
struct CodeName {
    // Operations, responses and events share this one field because their codes lie in separate
    // ranges: 0x10xx, 0x20xx and 0x40xx.
    uint16_t code;
    const char* name;
};
constexpr CodeName kCodeNames[] = {
    {op::kGetDeviceInfo, "GetDeviceInfo"},
    {op::kOpenSession, "OpenSession"},
    {op::kCloseSession, "CloseSession"},
    {op::kGetStorageIds, "GetStorageIDs"},
    {0x1005, "GetStorageInfo"},
    {0x1006, "GetNumObjects"},
    {0x1007, "GetObjectHandles"},
    {0x1008, "GetObjectInfo"},
    {0x1009, "GetObject"},
    {0x100A, "GetThumb"},
    {0x100B, "DeleteObject"},
    {0x100C, "SendObjectInfo"},
    {0x100D, "SendObject"},
    {0x100E, "InitiateCapture"},
    {0x100F, "FormatStore"},
    {0x1010, "ResetDevice"},
    {0x1011, "SelfTest"},
    {0x1012, "SetObjectProtection"},
    {0x1013, "PowerDown"},
    {op::kGetDevicePropDesc, "GetDevicePropDesc"},
    {op::kGetDevicePropValue, "GetDevicePropValue"},
    {op::kSetDevicePropValue, "SetDevicePropValue"},
    {0x1017, "ResetDevicePropValue"},
    {0x1018, "TerminateOpenCapture"},
    {0x1019, "MoveObject"},
    {0x101A, "CopyObject"},
    {0x101B, "GetPartialObject"},
    {0x101C, "InitiateOpenCapture"},

    {rc::kOk, "OK"},
    {rc::kGeneralError, "GeneralError"},
    {rc::kSessionNotOpen, "SessionNotOpen"},
    {rc::kInvalidTransactionId, "InvalidTransactionID"},
    {rc::kOperationNotSupported, "OperationNotSupported"},
    {rc::kParameterNotSupported, "ParameterNotSupported"},
    {rc::kIncompleteTransfer, "IncompleteTransfer"},
    {0x2008, "InvalidStorageID"},
    {0x2009, "InvalidObjectHandle"},
    {rc::kDevicePropNotSupported, "DevicePropNotSupported"},
    {0x200B, "InvalidObjectFormatCode"},
    {0x200C, "StoreFull"},
    {0x200D, "ObjectWriteProtected"},
    {0x200E, "StoreReadOnly"},
    {rc::kAccessDenied, "AccessDenied"},
    {0x2010, "NoThumbnailPresent"},
    {0x2011, "SelfTestFailed"},
    {0x2012, "PartialDeletion"},
    {0x2013, "StoreNotAvailable"},
    {0x2014, "SpecificationByFormatUnsupported"},
    {0x2015, "NoValidObjectInfo"},
    {0x2016, "InvalidCodeFormat"},
    {0x2017, "UnknownVendorCode"},
    {0x2018, "CaptureAlreadyTerminated"},
    {0x2019, "DeviceBusy"},
    {0x201A, "InvalidParentObject"},
    {rc::kInvalidDevicePropFormat, "InvalidDevicePropFormat"},
    {rc::kInvalidDevicePropValue, "InvalidDevicePropValue"},
    {rc::kInvalidParameter, "InvalidParameter"},
    {rc::kSessionAlreadyOpen, "SessionAlreadyOpen"},
    {rc::kTransactionCancelled, "TransactionCancelled"},
    {0x2020, "SpecificationOfDestinationUnsupported"},

    {0x4001, "CancelTransaction"},
    {0x4002, "ObjectAdded"},
    {0x4003, "ObjectRemoved"},
    {0x4004, "StoreAdded"},
    {0x4005, "StoreRemoved"},
    {event::kDevicePropChanged, "DevicePropChanged"},
    {0x4007, "ObjectInfoChanged"},
    {0x4008, "DeviceInfoChanged"},
    {0x4009, "RequestObjectTransfer"},
    {0x400A, "StoreFull"},
    {0x400B, "DeviceReset"},
    {0x400C, "StorageInfoChanged"},
    {0x400D, "CaptureComplete"},
    {0x400E, "UnreportedStatus"},
};

}  // namespace

// Scans the table from the front. Names do not lead back to one code: StoreFull stands for the
// response 0x200C and for the event 0x400A.
const char* codeName(uint16_t code) {
    for (const CodeName& c : kCodeNames)
        if (c.code == code) return c.name;
    return nullptr;
}

// The digit count is a minimum width, filled with zeros, so a larger value is not cut: with 4
// digits, 0x7 gives "0007" and 0x12345 gives "12345". A 32-bit value needs 8 digits at most, which
// fits the buffer with its null.
std::string hexDigits(uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

std::string describeCode(uint16_t code) {
    const char* name = codeName(code);
    return name != nullptr ? std::string(name) + " " + hex4(code) : hex4(code);
}

// GetDevicePropDesc in transaction 3 with one parameter reads "GetDevicePropDesc 0x1014
// (transaction 3) 0xD00A". Parameters keep their order and follow in hex, whatever they mean to
// the operation.
std::string describeOperation(const Operation& o) {
    std::string text = describeCode(o.code) + " (transaction " + std::to_string(o.transaction) + ")";
    for (uint32_t p : o.params) text += " " + hex4(p);
    return text;
}

void put8(Bytes& out, uint8_t v) { out.push_back(v); }
// The cast keeps the low byte, which goes first: 0x1014 is written as 14 10.
void put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(Bytes& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putPtpString(Bytes& out, std::string_view latin1) {
    if (latin1.empty()) {
        put8(out, 0);
        return;
    }
    // The count byte includes the terminating null and holds 255 at most, which leaves room for
    // 254 characters. A text of 300 is written with count 255, then 254 characters and the null;
    // "AB" becomes 03 41 00 42 00 00 00.
    const std::size_t chars = latin1.size() < 254 ? latin1.size() : 254;
    put8(out, static_cast<uint8_t>(chars + 1));
    // The cast to uint8_t comes before the widening: where char is signed, 0xE9 would otherwise be
    // written as 0xFFE9 instead of 0x00E9.
    for (std::size_t i = 0; i < chars; ++i) put16(out, static_cast<uint8_t>(latin1[i]));
    put16(out, 0);
}

// The leading u32 counts elements, not bytes. The values 0x1001 and 0x1002 give 02 00 00 00 01 10
// 02 10, and an empty array is four zero bytes.
void putU16Array(Bytes& out, std::span<const uint16_t> values) {
    put32(out, static_cast<uint32_t>(values.size()));
    for (uint16_t v : values) put16(out, v);
}

// The caller must make sure that at + 1 lies inside the span; get32 and get64 likewise need 4 and
// 8 bytes from their offset.
uint16_t get16(std::span<const uint8_t> in, std::size_t at) {
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}
uint32_t get32(std::span<const uint8_t> in, std::size_t at) {
    uint32_t v = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow: 78 56 34 12 gives
    // 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[at + i];
    return v;
}
uint64_t get64(std::span<const uint8_t> in, std::size_t at) {
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return get32(in, at) | (static_cast<uint64_t>(get32(in, at + 4)) << 32);
}

// An empty result means that more bytes are needed, not that the header is bad. The fields are
// handed over unchecked, for headerProblem to judge.
std::optional<Header> peekHeader(std::span<const uint8_t> in) {
    if (in.size() < packet::kHeaderBytes) return std::nullopt;
    return Header{get32(in, 0), get32(in, 4)};
}

std::string headerProblem(const Header& h) {
    // Both limits are inclusive: a length of 8 is a packet without payload, and 1048576 is still
    // accepted. Checking this first also means that a caller can subtract the header size from an
    // accepted length without wrapping.
    if (h.length < packet::kHeaderBytes)
        return "length " + std::to_string(h.length) + " is below the 8-byte header";
    if (h.length > packet::kMaxPacketBytes)
        return "length " + std::to_string(h.length) + " is above the limit of " +
               std::to_string(packet::kMaxPacketBytes) + " bytes";
    if (packetTypeName(h.type) == nullptr) return "unknown packet type " + std::to_string(h.type);
    return {};
}

Bytes packetOf(uint32_t type, std::span<const uint8_t> payload) {
    Bytes out;
    out.reserve(packet::kHeaderBytes + payload.size());
    // The length counts the header itself, so a 4-byte payload gives 12 and an empty one gives 8.
    put32(out, static_cast<uint32_t>(packet::kHeaderBytes + payload.size()));
    put32(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

namespace {

template <class T>
Parsed<T> refuse(std::string problem) {
    Parsed<T> p;
    p.problem = std::move(problem);
    return p;
}

template <class T>
Parsed<T> accept(T value) {
    Parsed<T> p;
    p.value = std::move(value);
    return p;
}

// Unlike putPtpString, this writes no count and cuts nothing; the null alone ends the text. An
// empty name is therefore two zero bytes.
void putUcs2(Bytes& out, std::string_view latin1) {
    for (char c : latin1) put16(out, static_cast<uint8_t>(c));
    put16(out, 0);
}

}  // namespace

Parsed<InitCommandRequest> parseInitCommandRequest(std::span<const uint8_t> payload) {
    // GUID, at least the name's terminating null, the version.
    if (payload.size() < 16 + 2 + 4)
        return refuse<InitCommandRequest>("Init Command Request of " + std::to_string(payload.size()) +
                                          " payload bytes is too short");
    InitCommandRequest r;
    std::copy(payload.begin(), payload.begin() + 16, r.guid.begin());
    std::size_t at = 16;
    // The version takes the last 4 bytes, so the name must fill exactly what lies between the GUID
    // and this offset. For the name "A" the payload has 24 bytes: the letter is at 16, the null at
    // 18, and the name ends at 20.
    const std::size_t nameEnd = payload.size() - 4;
    bool terminated = false;
    // Stops before a character that would reach into the version field, so a name without its null
    // cannot take the version's bytes as text.
    for (; at + 2 <= nameEnd; at += 2) {
        const uint16_t c = get16(payload, at);
        if (c == 0) {
            terminated = true;
            at += 2;
            break;
        }
        r.name += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    // The second test refuses anything between the null and the version, such as a second string
    // or one odd byte. With 23 bytes the name should end at 19, but a null at 16 ends it at 18.
    if (!terminated || at != nameEnd)
        return refuse<InitCommandRequest>("Init Command Request's friendly name is not one null-terminated string");
    r.version = get32(payload, nameEnd);
    // Only the major half must match: 0x00010001 (1.1) passes, while 0x00020000 is refused as 2.0.
    if ((r.version >> 16) != (packet::kProtocolVersion >> 16))
        return refuse<InitCommandRequest>("Init Command Request asks for protocol version " +
                                          std::to_string(r.version >> 16) + "." +
                                          std::to_string(r.version & 0xFFFF) + ", not 1.x");
    return accept(std::move(r));
}

// The connection number comes first, which the request does not have; GUID, name and version then
// follow in the request's order.
Bytes initCommandAck(uint32_t connection, const std::array<uint8_t, 16>& guid, std::string_view name) {
    Bytes p;
    put32(p, connection);
    p.insert(p.end(), guid.begin(), guid.end());
    putUcs2(p, name);
    put32(p, packet::kProtocolVersion);
    return packetOf(packet::kInitCommandAck, p);
}

Bytes initCommandRequest(const std::array<uint8_t, 16>& guid, std::string_view name, uint32_t version) {
    Bytes p(guid.begin(), guid.end());
    putUcs2(p, name);
    put32(p, version);
    return packetOf(packet::kInitCommandRequest, p);
}

// The whole payload is the connection number from the Init Command Ack, by which the event
// connection names the command connection it belongs to.
Parsed<uint32_t> parseInitEventRequest(std::span<const uint8_t> payload) {
    if (payload.size() != 4)
        return refuse<uint32_t>("Init Event Request of " + std::to_string(payload.size()) +
                                " payload bytes, not 4");
    return accept(get32(payload, 0));
}

Bytes initEventRequest(uint32_t connection) {
    Bytes p;
    put32(p, connection);
    return packetOf(packet::kInitEventRequest, p);
}

Bytes initFail(uint32_t reason) {
    Bytes p;
    put32(p, reason);
    return packetOf(packet::kInitFail, p);
}

Parsed<Operation> parseOperationRequest(std::span<const uint8_t> payload) {
    // The fixed part is 4 bytes of data phase, 2 of code and 4 of transaction. Accepted sizes are
    // thus 10, 14, 18, 22, 26 and 30. The lower bound is tested first because the subtraction is
    // unsigned and would wrap below 10.
    if (payload.size() < 10 || (payload.size() - 10) % 4 != 0 || payload.size() > 10 + 5 * 4)
        return refuse<Operation>("Operation Request of " + std::to_string(payload.size()) +
                                 " payload bytes (10, then 0 to 5 parameters of 4)");
    Operation o;
    o.dataPhase = get32(payload, 0);
    o.code = get16(payload, 4);
    o.transaction = get32(payload, 6);
    for (std::size_t at = 10; at < payload.size(); at += 4) o.params.push_back(get32(payload, at));
    // An operation code the camera does not know still parses, so that the caller has the
    // transaction number to answer it with.
    if (o.dataPhase != packet::kNoDataOrDataIn && o.dataPhase != packet::kDataOut)
        return refuse<Operation>("Operation Request with data phase " + std::to_string(o.dataPhase) +
                                 " (1 or 2, 3 is no request's)");
    return accept(std::move(o));
}

// The number of parameters is not checked here: a sixth would make a payload of 34 bytes, which
// parseOperationRequest refuses.
Bytes operationRequest(const Operation& o) {
    Bytes p;
    put32(p, o.dataPhase);
    put16(p, o.code);
    put32(p, o.transaction);
    for (uint32_t v : o.params) put32(p, v);
    return packetOf(packet::kOperationRequest, p);
}

Parsed<Response> parseResponse(std::span<const uint8_t> payload) {
    // As for a request, but the fixed part is only a 2-byte code and a 4-byte transaction, so
    // sizes run from 6 to 26 in steps of 4.
    if (payload.size() < 6 || (payload.size() - 6) % 4 != 0 || payload.size() > 6 + 5 * 4)
        return refuse<Response>("response of " + std::to_string(payload.size()) + " payload bytes");
    Response r;
    r.code = get16(payload, 0);
    r.transaction = get32(payload, 2);
    for (std::size_t at = 6; at < payload.size(); at += 4) r.params.push_back(get32(payload, at));
    return accept(std::move(r));
}

namespace {
// Responses and events have the same payload layout and differ only in the packet type, which is
// why parseResponse reads both.
Bytes responseLike(uint32_t type, const Response& r) {
    Bytes p;
    put16(p, r.code);
    put32(p, r.transaction);
    for (uint32_t v : r.params) put32(p, v);
    return packetOf(type, p);
}
}  // namespace

Bytes operationResponse(const Response& r) { return responseLike(packet::kOperationResponse, r); }
Bytes eventPacket(const Response& e) { return responseLike(packet::kEvent, e); }

Parsed<StartData> parseStartData(std::span<const uint8_t> payload) {
    // A 4-byte transaction, then the total as a 64-bit number.
    if (payload.size() != 12)
        return refuse<StartData>("Start Data of " + std::to_string(payload.size()) + " payload bytes, not 12");
    return accept(StartData{get32(payload, 0), get64(payload, 4)});
}

Parsed<DataChunk> parseDataChunk(std::span<const uint8_t> payload) {
    if (payload.size() < 4)
        return refuse<DataChunk>("data packet of " + std::to_string(payload.size()) + " payload bytes");
    // The chunk is a view into the payload, not a copy, so it is valid only as long as the
    // caller's buffer is. Exactly 4 bytes give an empty chunk, which is accepted.
    return accept(DataChunk{get32(payload, 0), payload.subspan(4)});
}

Parsed<uint32_t> parseCancel(std::span<const uint8_t> payload) {
    if (payload.size() != 4)
        return refuse<uint32_t>("Cancel of " + std::to_string(payload.size()) + " payload bytes, not 4");
    return accept(get32(payload, 0));
}

// Three bytes of data make a 20-byte Start Data packet with total 3 and a 15-byte End Data packet,
// 35 bytes in one buffer. Empty data still gives both packets, since End Data is what closes the
// phase.
Bytes dataPhase(uint32_t transaction, std::span<const uint8_t> data) {
    Bytes start;
    put32(start, transaction);
    put64(start, data.size());
    Bytes out = packetOf(packet::kStartData, start);
    Bytes end;
    end.reserve(4 + data.size());
    put32(end, transaction);
    end.insert(end.end(), data.begin(), data.end());
    const Bytes endPacket = packetOf(packet::kEndData, end);
    out.insert(out.end(), endPacket.begin(), endPacket.end());
    return out;
}

}  // namespace serve
