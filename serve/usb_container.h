// PTP over USB (the Still Image class) without a USB stack: containers in, the
// writes, halts and control answers the camera makes out. The FunctionFS layer
// (usb_gadget.h) reads the endpoints, hands each read and each class request in
// and carries out what comes back; the tests and the fuzz target do the same on
// plain bytes. The session and its operations are serve::Camera's, shared with
// PTP/IP.
//
// A container is a u32 length (the 12-byte header included), a u16 type, a u16
// operation, response or event code, a u32 transaction ID, then the payload: up
// to five u32 parameters, or a dataset. Each container is one bulk transfer; a
// transfer ends with a short packet, or a zero-length one when its length is a
// multiple of the endpoint's packet size.
//
// What the camera does with bad input from the host:
// - a data container shorter than its length field says (its transfer ended
//   early): the operation is answered IncompleteTransfer;
// - any other container that cannot be read (shorter than a header, a length
//   outside the type's bounds, a transfer longer than its container, a type or
//   code or transaction the phase does not expect): the transaction under way
//   ends unanswered, bulk IN and bulk OUT are halted, and the next Get Device
//   Status reports TransactionCancelled with the two endpoints, once; the host
//   clears the halts (or sends Device Reset) and goes on;
// - Cancel of the transaction under way ends it unanswered, and so does a
//   Cancel that overtakes its command (endpoint 0 and bulk OUT are read apart):
//   it holds for the next command; Device Reset closes the session and clears
//   both halts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "serve/camera.h"

namespace serve::usb {

namespace container {
inline constexpr uint16_t kCommand = 1;
inline constexpr uint16_t kData = 2;
inline constexpr uint16_t kResponse = 3;
inline constexpr uint16_t kEvent = 4;

inline constexpr std::size_t kHeaderBytes = 12;
inline constexpr std::size_t kMaxParams = 5;
inline constexpr std::size_t kMaxCommandBytes = kHeaderBytes + 4 * kMaxParams;
inline constexpr std::size_t kMaxDataBytes = kHeaderBytes + packet::kMaxDataPhaseBytes;
}  // namespace container

// The class requests on endpoint 0 (bRequest), with bmRequestType class/interface.
namespace request {
inline constexpr uint8_t kCancel = 0x64;
inline constexpr uint8_t kGetExtendedEventData = 0x65;
inline constexpr uint8_t kDeviceReset = 0x66;
inline constexpr uint8_t kGetDeviceStatus = 0x67;
inline constexpr uint8_t kTypeClassInterfaceOut = 0x21;
inline constexpr uint8_t kTypeClassInterfaceIn = 0xA1;
inline constexpr uint16_t kCancelCode = 0x4001;  // the first field of Cancel's data
inline constexpr std::size_t kCancelBytes = 6;
}  // namespace request

struct ContainerHeader {
    uint32_t length = 0;
    uint16_t type = 0;
    uint16_t code = 0;
    uint32_t transaction = 0;
};
std::optional<ContainerHeader> peekContainer(std::span<const uint8_t> in);

Bytes containerOf(uint16_t type, uint16_t code, uint32_t transaction, std::span<const uint8_t> payload = {});
Bytes commandContainer(const Operation& o);
Bytes dataContainer(uint16_t code, uint32_t transaction, std::span<const uint8_t> data);
Bytes responseContainer(const Response& r);
Bytes eventContainer(const Response& e);
// A Response or Event container's code, transaction and parameters.
std::optional<Response> parseResponseContainer(std::span<const uint8_t> in);

// A SETUP packet's fields.
struct Setup {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    bool deviceToHost() const { return (requestType & 0x80) != 0; }
};

enum class Endpoint { BulkIn, BulkOut, Interrupt };

struct Action {
    enum class Kind { Write, Halt, ClearHalt };
    Kind kind = Kind::Write;
    Endpoint endpoint = Endpoint::BulkIn;
    Bytes bytes;  // Write: one transfer; empty, a zero-length packet
    bool operator==(const Action&) const = default;
};

// What one input made the camera do, and its log.
struct Output {
    std::vector<Action> actions;
    std::vector<std::string> trace;     // each request and response, for --verbose
    std::vector<std::string> refusals;  // bad input, always logged
};

// A class request's answer: the data of a device-to-host request, or a stall.
struct ControlAnswer {
    bool stall = false;
    Bytes data;
    Output output;  // what the request made the bulk side do (Device Reset's clears)
};

struct EndpointAddresses {
    uint8_t bulkIn = 0x81;
    uint8_t bulkOut = 0x02;
    uint8_t interrupt = 0x83;
};

class Responder {
public:
    explicit Responder(const Model& model) : model_(&model), camera_(model) {}

    // The endpoints as the controller set them up (after FunctionFS's enable):
    // bulk IN's packet size decides when a transfer needs a zero-length packet.
    void configure(std::size_t bulkInPacketSize, EndpointAddresses addresses);

    // One read of bulk OUT; `ended` when the transfer ended with it (a short read).
    Output bulkOut(std::span<const uint8_t> bytes, bool ended);
    // Whether a host-to-device request's data should be read (otherwise it is stalled).
    bool acceptsSetup(const Setup& s) const;
    ControlAnswer control(const Setup& s, std::span<const uint8_t> data = {});
    // The host left the configuration (disable, unbind, bus reset): the session
    // ends and a half-received container is dropped.
    void reset();

    // Moves on each cancel and reset: writes planned before it are stale.
    uint64_t epoch() const { return epoch_; }
    const Camera& camera() const { return camera_; }
    bool midTransaction() const { return phase_ == Phase::AwaitData; }

private:
    enum class Phase { AwaitCommand, AwaitData };

    Output& protocolError(Output& out, const std::string& why);
    void answer(Output& out, const Reply& reply);
    void write(Output& out, Endpoint endpoint, Bytes bytes);
    void takeContainer(Output& out, std::span<const uint8_t> whole);

    const Model* model_;
    Camera camera_;
    std::size_t packetSize_ = 512;
    EndpointAddresses addresses_;
    Phase phase_ = Phase::AwaitCommand;
    Operation operation_;  // the one whose data phase is awaited
    Bytes pending_;        // a container begun in an earlier read
    std::optional<std::vector<uint8_t>> haltedStatus_;  // endpoints to report once
    std::optional<Response> lastEvent_;
    std::optional<uint32_t> cancelledAhead_;  // a Cancel that came before its command
    uint64_t epoch_ = 0;
};

}  // namespace serve::usb
