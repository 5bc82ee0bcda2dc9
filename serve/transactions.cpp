/*
 * Runs one command connection as a small state machine: Idle, then AwaitStartData and AwaitData
 * for an operation that brings data, and back to Idle. Each packet is parsed, checked against the
 * current phase and the transaction in operation_, and then turned into a Step. An operation
 * without a data phase is answered in the same call; one with data is held in operation_ while
 * data_ fills, and is answered at End Data. Packets that break this order give a Step that ends
 * the connection, while a short data phase, unwanted data or a stray Cancel leaves it open.
 */
#include "serve/transactions.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace serve {

namespace {

// An operation this camera serves that has no data phase from the initiator.
bool servedWithoutDataOut(uint16_t code) {
    // Set Device Prop Value is left out because it does bring data. A code missing from
    // kOperationsSupported also gives false, so its data still reaches camera_.operate() and the
    // camera chooses the answer.
    return code != op::kSetDevicePropValue &&
           std::find(std::begin(kOperationsSupported), std::end(kOperationsSupported), code) !=
               std::end(kOperationsSupported);
}

Step closing(std::string why) {
    Step s;
    s.close = "refused: " + std::move(why);
    return s;
}

}  // namespace

Step Transactions::handle(uint32_t type, std::span<const uint8_t> payload) {
    const std::string within = " within transaction " + std::to_string(operation_.transaction);
    switch (type) {
        case packet::kOperationRequest: {
            if (phase_ != Phase::Idle)
                return closing("Operation Request within the data phase of transaction " +
                               std::to_string(operation_.transaction));
            // operation_ is replaced only once parsing succeeds, because later data packets and
            // Cancels are matched against its transaction number.
            Parsed<Operation> o = parseOperationRequest(payload);
            if (!o) return closing(o.problem);
            operation_ = std::move(*o.value);
            Step s;
            s.request = describeOperation(operation_);
            // No reply is set when data is due, so the initiator hears nothing until End Data or a
            // Cancel settles the transaction.
            if (Camera::takesData(operation_)) phase_ = Phase::AwaitStartData;
            else s.reply = camera_.operate(operation_);
            return s;
        }
        case packet::kStartData: {
            const Parsed<StartData> start = parseStartData(payload);
            if (!start) return closing(start.problem);
            const std::string what = "Start Data for transaction " + std::to_string(start.value->transaction);
            if (phase_ != Phase::AwaitStartData) return closing(what + " that awaits none");
            if (start.value->transaction != operation_.transaction) return closing(what + within);
            // The announced total is checked before any data is stored. With the check on each
            // chunk below, this keeps data_ within kMaxDataPhaseBytes.
            if (start.value->total > packet::kMaxDataPhaseBytes)
                return closing("a data phase of " + std::to_string(start.value->total) + " bytes is above the limit of " +
                               std::to_string(packet::kMaxDataPhaseBytes));
            dataTotal_ = start.value->total;
            // A Cancel during the data phase leaves its bytes in data_, so they must be dropped
            // here or they would count towards the new total.
            data_.clear();
            phase_ = Phase::AwaitData;
            return {};
        }
        case packet::kData:
        case packet::kEndData: {
            const Parsed<DataChunk> chunk = parseDataChunk(payload);
            if (!chunk) return closing(chunk.problem);
            const std::string name = packetTypeName(type);
            if (phase_ != Phase::AwaitData) return closing(name + " without Start Data");
            if (chunk.value->transaction != operation_.transaction)
                return closing(name + " for transaction " + std::to_string(chunk.value->transaction) + within);
            // data_ never grows past dataTotal_, so this unsigned subtraction cannot wrap. With 10
            // bytes announced and 8 held, a chunk of 2 is accepted and a chunk of 3 closes the
            // connection.
            if (chunk.value->bytes.size() > dataTotal_ - data_.size())
                return closing("the data phase of transaction " + std::to_string(operation_.transaction) +
                               " carries more than Start Data's " + std::to_string(dataTotal_) + " bytes");
            data_.insert(data_.end(), chunk.value->bytes.begin(), chunk.value->bytes.end());
            if (type == packet::kData) return {};
            // End Data finishes the phase whichever answer follows, so the next Operation Request
            // is accepted even after a refusal.
            phase_ = Phase::Idle;
            Step s;
            // Only too few bytes can get here, as too many were refused above.
            if (data_.size() != dataTotal_) {
                s.refusal = "refused: the data phase of transaction " + std::to_string(operation_.transaction) +
                            " ended after " + std::to_string(data_.size()) + " of Start Data's " +
                            std::to_string(dataTotal_) + " bytes";
                s.reply = camera_.refuse(operation_, rc::kIncompleteTransfer);
            } else if (servedWithoutDataOut(operation_.code)) {
                // The data is taken, so that the connection stays in step, and refused.
                s.refusal = "refused: " + describeCode(operation_.code) + " takes no data, but transaction " +
                            std::to_string(operation_.transaction) + " sent " + std::to_string(data_.size()) + " bytes";
                s.reply = camera_.refuse(operation_, rc::kParameterNotSupported);
            } else {
                s.reply = camera_.operate(operation_, data_);
            }
            data_.clear();
            return s;
        }
        case packet::kCancel: {
            const Parsed<uint32_t> t = parseCancel(payload);
            if (!t) return closing(t.problem);
            Step s;
            // Operations are answered within handle(), so a Cancel that arrives after the answer
            // finds Idle and gets no reply of its own.
            if (phase_ == Phase::Idle || *t.value != operation_.transaction) {
                s.refusal = "Cancel of transaction " + std::to_string(*t.value) + ", which is not under way: ignored";
                return s;
            }
            phase_ = Phase::Idle;
            s.refusal = "transaction " + std::to_string(*t.value) + " cancelled by the initiator";
            s.reply = camera_.refuse(operation_, rc::kTransactionCancelled);
            return s;
        }
    }
    const char* name = packetTypeName(type);
    return closing(std::string(name != nullptr ? name : "an unknown packet") + " on the command connection");
}

}  // namespace serve
