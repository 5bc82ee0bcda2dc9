// A camera the catalogue does not know, simulated in memory for `camdb tour`: it
// answers the host camera interface as a connected camera would and remembers the
// calls the library made, so the tour can show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/host_camera.h"

namespace inspector {

class SimulatedCamera final : public HostCamera {
public:
    static constexpr uint32_t kConnection = 0x5EED0001;
    // The model name the camera reports; the catalogue does not hold it.
    static constexpr std::string_view kModelName = "SimCam 100";

    SimulatedCamera() = default;
    ~SimulatedCamera() = default;
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    // The calls since the last take, one short line each.
    std::vector<std::string> takeCalls();

    int32_t GetCameraDescriptor(uint32_t connection, void* descriptor) override;
    int32_t QueryCamera(uint32_t connection, uint32_t request, void* answer) override;
    int32_t SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                        uint32_t replyBytes, void* reply) override;
    int32_t GetCapabilityCount(uint32_t connection, uint32_t* count) override;

#define CAMDB_SIM_UNUSED(n) \
    int32_t Reserved##n() override { return kUnusedSlot; }
    CAMDB_SIM_UNUSED(01) CAMDB_SIM_UNUSED(02) CAMDB_SIM_UNUSED(03) CAMDB_SIM_UNUSED(04) CAMDB_SIM_UNUSED(05)
    CAMDB_SIM_UNUSED(06) CAMDB_SIM_UNUSED(07) CAMDB_SIM_UNUSED(08) CAMDB_SIM_UNUSED(09) CAMDB_SIM_UNUSED(10)
    CAMDB_SIM_UNUSED(11) CAMDB_SIM_UNUSED(12) CAMDB_SIM_UNUSED(13) CAMDB_SIM_UNUSED(14) CAMDB_SIM_UNUSED(15)
    CAMDB_SIM_UNUSED(16) CAMDB_SIM_UNUSED(17) CAMDB_SIM_UNUSED(18) CAMDB_SIM_UNUSED(20) CAMDB_SIM_UNUSED(21)
    CAMDB_SIM_UNUSED(22) CAMDB_SIM_UNUSED(24) CAMDB_SIM_UNUSED(25) CAMDB_SIM_UNUSED(26) CAMDB_SIM_UNUSED(27)
    CAMDB_SIM_UNUSED(28) CAMDB_SIM_UNUSED(29) CAMDB_SIM_UNUSED(30) CAMDB_SIM_UNUSED(31) CAMDB_SIM_UNUSED(32)
    CAMDB_SIM_UNUSED(33) CAMDB_SIM_UNUSED(34) CAMDB_SIM_UNUSED(35) CAMDB_SIM_UNUSED(36) CAMDB_SIM_UNUSED(37)
    CAMDB_SIM_UNUSED(38) CAMDB_SIM_UNUSED(39) CAMDB_SIM_UNUSED(40) CAMDB_SIM_UNUSED(41) CAMDB_SIM_UNUSED(42)
    CAMDB_SIM_UNUSED(43) CAMDB_SIM_UNUSED(44) CAMDB_SIM_UNUSED(45) CAMDB_SIM_UNUSED(46)
#undef CAMDB_SIM_UNUSED

private:
    // What a camera answers to an operation it does not offer.
    static constexpr int32_t kUnusedSlot = 0x2005;
    // What it answers to a call for another connection or with an unusable request.
    static constexpr int32_t kRefused = 0x2002;

    void log(std::string call);

    std::vector<std::string> calls_;
};

}  // namespace inspector
