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

class SimulatedCamera final : public HostCameraBase {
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

private:
    // What it answers to a call for another connection or with an unusable request.
    static constexpr int32_t kRefused = 0x2002;

    void log(std::string call);

    std::vector<std::string> calls_;
};

}  // namespace inspector
