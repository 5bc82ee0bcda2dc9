// The packets an initiator sends, as the serve tests write them.
#pragma once

#include <initializer_list>
#include <vector>

#include "serve/ptpip.h"

namespace serve_test {

using serve::Bytes;

// Builds initiator packets as plain bytes and joins them, so that a test can put several into one
// write or make a series that contradicts itself.
inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes request(uint16_t code, uint32_t transaction, std::vector<uint32_t> params = {},
                     uint32_t dataPhase = serve::packet::kNoDataOrDataIn) {
    return serve::operationRequest(serve::Operation{dataPhase, code, transaction, std::move(params)});
}

// Only announces the total; no data follows unless the caller adds it.
inline Bytes startData(uint32_t transaction, uint64_t total) {
    Bytes p;
    serve::put32(p, transaction);
    serve::put64(p, total);
    return serve::packetOf(serve::packet::kStartData, p);
}

// The size is not compared with what startData announced, so a phase can be made too short or too
// long.
inline Bytes endData(uint32_t transaction, const Bytes& data) {
    Bytes p;
    serve::put32(p, transaction);
    p.insert(p.end(), data.begin(), data.end());
    return serve::packetOf(serve::packet::kEndData, p);
}

inline Bytes cancel(uint32_t transaction) {
    Bytes p;
    serve::put32(p, transaction);
    return serve::packetOf(serve::packet::kCancel, p);
}

}  // namespace serve_test
