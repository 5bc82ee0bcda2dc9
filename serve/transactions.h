// The command connection's packets after its Init Command Ack, without a socket:
// operation requests, the initiator's data phases, cancels. The server feeds each
// whole packet in and carries out the Step that comes back; the fuzz target does
// the same on arbitrary bytes.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "serve/camera.h"

namespace serve {

struct Step {
    std::optional<Reply> reply;  // to answer now
    std::string request;         // the request received, in words (for --verbose)
    std::string refusal;         // refused input that leaves the connection open, for the log
    std::string close;           // refused input that ends the connection, for the log
};

class Transactions {
public:
    explicit Transactions(const Model& model) : camera_(model) {}

    Step handle(uint32_t type, std::span<const uint8_t> payload);

    // A data phase is under way (its operation is operation()).
    bool midTransaction() const { return phase_ != Phase::Idle; }
    const Operation& operation() const { return operation_; }
    // Bytes of the initiator's data phase held so far.
    std::size_t dataBytes() const { return data_.size(); }

private:
    enum class Phase { Idle, AwaitStartData, AwaitData };

    Camera camera_;
    Phase phase_ = Phase::Idle;
    Operation operation_;
    uint64_t dataTotal_ = 0;
    Bytes data_;
};

}  // namespace serve
